/*
 * Checks how a phone number is proven and what that proof allows, by posting to the server and
 * reading the codes it prints on the console. A code is requested with send-code and exchanged at
 * verify-code for a token, which then pays for one registration or one password reset. Accounts
 * are found by an e-mail built from the number's digits, in a full form or an older nine-digit
 * form. Time comes from a fake clock, so waits, expiry and locks are reached by advancing it.
 */
#include "backend_fixture.h"

#include "backend/verification_codes.h"
#include "backend/verification_limits.h"
#include "clock/clock.h"

using backend::VerificationLimits;
using docdb::Map;

namespace {
const QString kPhone = QStringLiteral("+224620000000");
// Two addresses for the same number: this one takes all the digits with the dial code, the next
// only the last nine, as older accounts have it.
const QString kEmail = QStringLiteral("224620000000@dorvik.test");
const QString kEmail2 = QStringLiteral("620000000@dorvik.test");

// A null token leaves the field out altogether, so a missing token can be tested apart from a
// made-up one.
Map registerBody(const QString& phone, const QString& password, const QString& token) {
    Map m;
    m.insert("phone_number", phone);
    m.insert("password", password);
    m.insert("password_confirmation", password);
    if (!token.isNull()) m.insert("verification_token", token);
    return m;
}

// The extra record field for makeUser that ties an account to a number, which matters for accounts
// named by nine digits only.
Map telephone(const QString& phone) {
    Map m;
    m.insert("telephone", phone);
    return m;
}

// Both e-mails are those of kPhone whatever number is passed. A test that resets another number
// and wants matching addresses has to replace them.
Map resetBody(const QString& phone, const QString& password, const QString& token) {
    Map m;
    m.insert("password", password);
    m.insert("password_confirmation", password);
    m.insert("phone_number", phone);
    m.insert("email", kEmail);
    m.insert("email_2", kEmail2);
    if (!token.isNull()) m.insert("verification_token", token);
    return m;
}
}  // namespace

// Follows the whole path once: code, wrong guess, right guess, token, account, sign-in. The wrong
// guess comes first to show that it does not use up the code.
TEST_F(BackendTest, Registration_CodeOnConsoleThenTokenCreatesAccountThatSignsIn) {
    Map body;
    body.insert("phone_number", kPhone);
    const ApiReply sent = post("send-code", body);
    ASSERT_EQ(sent.status, 200);
    EXPECT_EQ(sent.body.toMap().value("user").toMap().value("phone_number").toString(), kPhone);
    EXPECT_EQ(field(sent, "delivery"), "console");
    ASSERT_EQ(console.size(), 1);
    EXPECT_TRUE(console[0].startsWith(QStringLiteral("Code de vérification pour +224620000000: ")));
    // The code is the last six characters of the console line.
    const QString code = console[0].right(6);

    Map wrong;
    wrong.insert("phone_number", kPhone);
    // Picks a value that cannot equal the code by chance: if the code is 000000, 111111 is sent
    // instead.
    wrong.insert("verification_code", code == "000000" ? "111111" : "000000");
    const ApiReply refused = post("verify-code", wrong);
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(field(refused, "error"), "invalid_phone_code");

    Map right;
    right.insert("phone_number", kPhone);
    right.insert("verification_code", code);
    const ApiReply verified = post("verify-code", right);
    ASSERT_EQ(verified.status, 200);
    EXPECT_TRUE(verified.body.toMap().value("verified").toBool());
    const QString token = field(verified, "verification_token");
    ASSERT_FALSE(token.isEmpty());
    // The code itself is never in a reply.
    EXPECT_FALSE(docdb::json::write(sent.body).contains(code.toUtf8()));

    const ApiReply made = post("user/register", registerBody(kPhone, "secret1", token));
    ASSERT_EQ(made.status, 200);
    EXPECT_EQ(field(made, "email"), kEmail);
    // The account is looked up by its address to confirm that the uid in the reply is the one
    // stored.
    EXPECT_EQ(admin->byEmail(kEmail)->uid, field(made, "uid"));
    EXPECT_TRUE(signsIn(kEmail, "secret1"));

    // Spent: the same token creates nothing more.
    EXPECT_EQ(post("user/register", registerBody(kPhone, "secret2", token)).status, 401);
}

TEST_F(BackendTest, Registration_RefusedWithoutValidToken) {
    struct Case {
        const char* name;
        QString token;
    };
    // A reset code is only sent to a number with an account, so the account is made first. The
    // token is for the very number registered below, which leaves its purpose as the only thing
    // wrong with it. The number being taken, the 401 also shows that the token is judged before
    // that.
    const QString resetToken = [&] {
        makeUser("224620000001@dorvik.test", "oldpass", "E1");
        return verifiedToken("+224620000001", true);
    }();
    const std::vector<Case> cases = {{"absent", QString()}, {"made up", "abc"}, {"reset purpose", resetToken}};
    for (const Case& c : cases) {
        const ApiReply r = post("user/register", registerBody("+224620000001", "secret1", c.token));
        EXPECT_EQ(r.status, 401) << c.name;
        EXPECT_EQ(field(r, "error"), "invalid_verification_token") << c.name;
    }
}

TEST_F(BackendTest, Registration_TakenNumberRefusedButHalfMadeAccountResumes) {
    // Made with an enterprise, "E1", this account counts as complete, and the number is refused
    // before any code is printed.
    makeUser(kEmail, "firstpw", "E1");
    Map body;
    body.insert("phone_number", kPhone);
    const ApiReply taken = post("send-code", body);
    EXPECT_EQ(taken.status, 400);
    EXPECT_EQ(field(taken, "error"), "phone_already_taken");
    EXPECT_TRUE(console.isEmpty());

    // An account whose records were never written: the number may verify and resume.
    const QString other = "+224620000002";
    // The empty enterprise is what makes this account half made.
    makeUser("224620000002@dorvik.test", "halfway", QString());
    const QString token = verifiedToken(other);
    const ApiReply resumed = post("user/register", registerBody(other, "newpass", token));
    // The answer is still a refusal, but it is marked resumable and the password has been
    // replaced: "newpass" signs in and "halfway" no longer does.
    EXPECT_EQ(resumed.status, 409);
    EXPECT_EQ(field(resumed, "error"), "phone_already_taken");
    EXPECT_TRUE(resumed.body.toMap().value("resumable").toBool());
    EXPECT_TRUE(signsIn("224620000002@dorvik.test", "newpass"));
    EXPECT_FALSE(signsIn("224620000002@dorvik.test", "halfway"));
}

TEST_F(BackendTest, SendCode_RecoveryFindsTheAccountOfTheFullNumberOnly) {
    // No account exists yet, so recovery has nothing to find.
    EXPECT_EQ(field(sendCode(kPhone, true), "error"), "account_not_found");

    // An older account named by the last nine digits is found when its record holds the number.
    makeUser(kEmail2, "oldpass", "E1", telephone("+224 620 00 00 00"));
    // The record's spaces do not matter: "+224 620 00 00 00" is matched with +224620000000.
    EXPECT_EQ(requestCode(kPhone, true).size(), 6);
    // The same nine digits behind another dial code are another person's number.
    const ApiReply other = sendCode("+33620000000", true);
    EXPECT_EQ(other.status, 400);
    EXPECT_EQ(field(other, "error"), "account_not_found");

    // A short-form account whose record has no dial code, or no record, is no one's to recover.
    makeUser("620000001@dorvik.test", "oldpass", "E1", telephone("620000001"));
    makeUser("620000002@dorvik.test", "oldpass", QString());
    EXPECT_EQ(field(sendCode("+224620000001", true), "error"), "account_not_found");
    EXPECT_EQ(field(sendCode("+224620000002", true), "error"), "account_not_found");
}

TEST_F(BackendTest, ResetPassword_OtherCountrysOwnerOfTheSameDigitsCannotReset) {
    // "+224 612345678" registered when accounts were named by the last nine digits.
    makeUser("612345678@dorvik.test", "victim1", "E1", telephone("+224612345678"));
    // Another country's number that ends in the same nine digits, 612345678, as the older account.
    const QString attacker = "+33612345678";
    EXPECT_EQ(field(sendCode(attacker, true), "error"), "account_not_found");
    EXPECT_TRUE(console.isEmpty()) << "no code is sent for another person's account";
    // A registration token for his own number resets nothing either.
    const QString token = verifiedToken(attacker);
    // A second code is asked for this number further down, and that is refused until the first
    // wait has passed.
    fake.advance(qint64(VerificationLimits::kFirstWaitSecs) * 1000);
    Map body = resetBody(attacker, "taken12", token);
    // Both addresses are made to fit this number, so the reset is turned down for its token, with
    // 401, and not for its e-mails, which would give 422.
    body.insert("email", "33612345678@dorvik.test");
    body.insert("email_2", "612345678@dorvik.test");
    EXPECT_EQ(post("user/reset-password", body).status, 401);
    EXPECT_TRUE(signsIn("612345678@dorvik.test", "victim1"));

    // He may register his own number: a new account under all its digits.
    const ApiReply made = post("user/register", registerBody(attacker, "mine123", verifiedToken(attacker)));
    ASSERT_EQ(made.status, 200) << docdb::json::write(made.body).toStdString();
    EXPECT_EQ(field(made, "email"), "33612345678@dorvik.test");
    EXPECT_TRUE(signsIn("612345678@dorvik.test", "victim1"));

    // The rightful owner still recovers his older account, which keeps its e-mail.
    const QString owner = "+224612345678";
    Map own = resetBody(owner, "newpass", verifiedToken(owner, true));
    // No account has the full-number address; the reset reaches the older account through email_2.
    own.insert("email", "224612345678@dorvik.test");
    own.insert("email_2", "612345678@dorvik.test");
    ASSERT_EQ(post("user/reset-password", own).status, 200);
    EXPECT_TRUE(signsIn("612345678@dorvik.test", "newpass"));
    // The reset changed the password in place and made no second account under the longer address.
    EXPECT_FALSE(admin->byEmail("224612345678@dorvik.test"));
}

TEST_F(BackendTest, Numbers_WithoutDialCodeAreRefused) {
    makeUser(kEmail, "oldpass", "E1", telephone(kPhone));
    const QString bare = "224620000000";
    // Both flows, registration and recovery, refuse the number even though its digits match an
    // existing account.
    for (bool forgot : {false, true}) EXPECT_EQ(sendCode(bare, forgot).status, 400) << forgot;
    EXPECT_EQ(sendCode("620000000", true).status, 400);
    EXPECT_TRUE(console.isEmpty());
    // A token of the full number does not stand for its bare digits.
    const QString token = verifiedToken(kPhone, true);
    // The answer is 400 and not 401: the number's form is refused, whatever token comes with it.
    EXPECT_EQ(post("user/reset-password", resetBody(bare, "newpass", token)).status, 400);
    EXPECT_EQ(post("user/register", registerBody(bare, "newpass", token)).status, 400);
    EXPECT_TRUE(signsIn(kEmail, "oldpass"));
}

// Goes from no token to a forged one, then a real one used for the wrong number, for the right one
// and once more.
TEST_F(BackendTest, ResetPassword_NeedsResetTokenAndSetsNewPasswordOnce) {
    makeUser(kEmail, "oldpass", "E1");
    EXPECT_EQ(post("user/reset-password", resetBody(kPhone, "newpass", QString())).status, 401);
    EXPECT_EQ(post("user/reset-password", resetBody(kPhone, "newpass", "forged")).status, 401);
    EXPECT_TRUE(signsIn(kEmail, "oldpass"));

    const QString token = verifiedToken(kPhone, true);
    // A token proves one number only.
    EXPECT_EQ(post("user/reset-password", resetBody("+224620000009", "newpass", token)).status, 422);
    // The 422 just above did not spend the token, so it still works here for its own number.
    const ApiReply ok = post("user/reset-password", resetBody(kPhone, "newpass", token));
    ASSERT_EQ(ok.status, 200);
    EXPECT_FALSE(signsIn(kEmail, "oldpass"));
    EXPECT_TRUE(signsIn(kEmail, "newpass"));
    // A successful reset spends the token: the same one is now answered like a forged one, with
    // 401.
    EXPECT_EQ(post("user/reset-password", resetBody(kPhone, "thirdpw", token)).status, 401);
}

TEST_F(BackendTest, ResetPassword_ChecksBodyBeforeSpendingToken) {
    makeUser(kEmail2, "oldpass", "E1", telephone(kPhone));  // found through "email_2"
    // This single token goes through all the refusals below. The reset that succeeds at the end
    // shows that none of them spent it.
    const QString token = verifiedToken(kPhone, true);
    struct Case {
        const char* name;
        QString key;
        docdb::Value value;
        QString message;
    };
    // Each row spoils one field of an otherwise good body, so the message can only be about that
    // field. "other12" is long enough, which leaves the mismatch as its only fault.
    const std::vector<Case> cases = {
        {"confirmation differs", "password_confirmation", "other12", "The password confirmation does not match."},
        {"email not the number's", "email", "999@dorvik.test", "The e-mail does not belong to the phone number."},
        {"email_2 not the number's", "email_2", "999@dorvik.test", "The e-mail does not belong to the phone number."},
    };
    for (const Case& c : cases) {
        Map body = resetBody(kPhone, "newpass", token);
        body.insert(c.key, c.value);
        const ApiReply r = post("user/reset-password", body);
        EXPECT_EQ(r.status, 422) << c.name;
        EXPECT_EQ(field(r, "message"), c.message) << c.name;
    }
    // Five characters, one short of the minimum, in both password fields, so that the confirmation
    // matches and the length is what gets refused.
    Map shortBoth = resetBody(kPhone, "12345", token);
    EXPECT_EQ(field(post("user/reset-password", shortBoth), "message"), "The password must be at least 6 characters.");

    EXPECT_EQ(post("user/reset-password", resetBody(kPhone, "newpass", token)).status, 200);
    EXPECT_TRUE(signsIn(kEmail2, "newpass"));
}

TEST_F(BackendTest, VerifyCode_ExpiredAndTooManyAttemptsSayWhy) {
    const QString code = requestCode(kPhone);
    // One millisecond past the code's lifetime.
    fake.advance(qint64(backend::VerificationCodes::kCodeLifetimeSecs) * 1000 + 1);
    Map body;
    body.insert("phone_number", kPhone);
    body.insert("verification_code", code);
    const ApiReply expired = post("verify-code", body);
    EXPECT_EQ(expired.status, 422);
    EXPECT_EQ(field(expired, "error"), "code_expired");
    // The page shows the server's own words for it, not "invalid code".
    EXPECT_EQ(ApiService::friendlyApiError(expired.body), field(expired, "message"));

    // A new code for the same number is accepted here because the time advanced above also covers
    // the wait between codes.
    const QString fresh = requestCode(kPhone);
    body.insert("verification_code", fresh == "000000" ? "111111" : "000000");
    // These wrong guesses use up the code's attempts, so the right code sent next is refused as
    // well.
    for (int i = 0; i < backend::VerificationCodes::kMaxAttempts; ++i) post("verify-code", body);
    body.insert("verification_code", fresh);
    const ApiReply locked = post("verify-code", body);
    EXPECT_EQ(locked.status, 422);
    EXPECT_NE(field(locked, "error"), "");
}

// A number is checked against its country's numbering plan before any code goes out: a dial
// code that names no country, or a number too short or too long for its country, gets none.
TEST_F(BackendTest, Numbers_NoCountryGivesOutAreRefusedAndRealOnesPass) {
    struct Case {
        const char* phone;
        bool valid;
    };
    // The numbers are all different, so no row is held up by the wait that another one started.
    // The refused +224 rows have eight and ten digits after the dial code, where the accepted ones
    // have nine.
    const std::vector<Case> cases = {
        {"+22 620001234", false},     {"+224 62000123", false},   {"+224 6200012345", false}, {"+999 620001234", false},
        {"+224 620 00 12 34", true},  {"+224620001235", true},    {"+33 6 12 34 56 78", true}, {"+221 77 123 45 67", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phone);
        const ApiReply r = sendCode(c.phone);
        EXPECT_EQ(r.status, c.valid ? 200 : 400);
        // Only a refusal carries an error and a message to check.
        if (c.valid) continue;
        EXPECT_EQ(field(r, "error"), "invalid_phone_number");
        EXPECT_FALSE(field(r, "message").isEmpty());
    }
    // One line for each of the four valid rows; the refused ones printed nothing.
    EXPECT_EQ(console.size(), 4) << "a code for each real number only";
}

// Each body has one defect and must be refused before a code is printed. An oversized body gets
// 413, the rest 400.
TEST_F(BackendTest, Requests_IllFormedBodiesAreRefused) {
    struct Case {
        const char* name;
        QString path;
        Map body;
        int status;
    };
    Map numberPhone;
    // The right digits, but sent as an integer where text is expected.
    numberPhone.insert("phone_number", 224620000000LL);
    Map textFlag;
    textFlag.insert("phone_number", kPhone);
    textFlag.insert("forgot-password", "yes");
    Map noDigits;
    noDigits.insert("phone_number", "abc");
    Map doubledDialCode;
    doubledDialCode.insert("phone_number", "+224+224622123456");
    Map tooShort;
    tooShort.insert("phone_number", "+224 62");
    Map noCode;
    noCode.insert("phone_number", kPhone);
    Map huge;
    // The phone number alone fills the size limit, so the JSON around it takes the body over.
    huge.insert("phone_number", QString(backend::BackendServer::kMaxBodyBytes, QLatin1Char('1')));
    const std::vector<Case> cases = {
        {"empty body", "send-code", Map(), 400},       {"phone as a number", "send-code", numberPhone, 400},
        {"flag as text", "send-code", textFlag, 400},  {"no digit", "send-code", noDigits, 400},
        {"no code", "verify-code", noCode, 400},       {"oversized", "send-code", huge, 413},
        {"dial code twice", "send-code", doubledDialCode, 400}, {"too few digits", "send-code", tooShort, 400},
    };
    for (const Case& c : cases) EXPECT_EQ(post(c.path, c.body).status, c.status) << c.name;
    EXPECT_TRUE(console.isEmpty());
}

TEST_F(BackendTest, SendCode_EachFurtherCodeWaitsLongerAndFewArePerWindow) {
    EXPECT_EQ(sendCode(kPhone).status, 200);
    qint64 elapsed = 0;
    // The first code is already sent, so the loop asks for the rest of the window's share, each
    // time once too early and once on time.
    for (int n = 1; n < VerificationLimits::kCodesPerWindow; ++n) {
        // The wait doubles with each code: the first wait before the second code, twice that
        // before the third, four times before the fourth.
        const int wait = VerificationLimits::kFirstWaitSecs << (n - 1);
        const ApiReply early = sendCode(kPhone);
        ASSERT_EQ(early.status, 429) << n;
        EXPECT_EQ(field(early, "error"), "too_many_requests");
        EXPECT_EQ(early.body.toMap().value("retry_after").toInt(), wait) << n;
        EXPECT_FALSE(field(early, "message").isEmpty());
        // Advancing by exactly the announced wait is enough, so the early request did not lengthen
        // it.
        fake.advance(qint64(wait) * 1000);
        elapsed += wait;
        EXPECT_EQ(sendCode(kPhone).status, 200) << n;
    }
    EXPECT_EQ(console.size(), VerificationLimits::kCodesPerWindow);
    // The window's share is spent, whatever the wait; it comes back as the window moves on.
    fake.advance(qint64(VerificationLimits::kFirstWaitSecs) * 1000 << VerificationLimits::kCodesPerWindow);
    // The clock has just moved by the first wait doubled kCodesPerWindow times, which is twice
    // what the next code would need. The refusal therefore comes from the window's count and not
    // from the wait.
    const ApiReply capped = sendCode(kPhone);
    EXPECT_EQ(capped.status, 429);
    EXPECT_EQ(console.size(), VerificationLimits::kCodesPerWindow);
    // A whole window later the earlier codes no longer count.
    fake.advance(qint64(VerificationLimits::kWindowSecs) * 1000);
    EXPECT_EQ(sendCode(kPhone).status, 200);
    // Another number has its own share.
    EXPECT_EQ(sendCode("+224620000001").status, 200);
}

TEST_F(BackendTest, VerifyCode_WrongCodesAcrossCodesLockTheNumber) {
    int wrong = 0;
    QString code;
    // Fresh codes do not give fresh guesses: the failures of the number add up.
    while (wrong < VerificationLimits::kFailuresBeforeLock) {
        // Each round asks for a new code, and wrong is counted across the rounds and not started
        // again.
        code = requestCode(kPhone);
        ASSERT_EQ(code.size(), 6);
        for (int i = 0; i < 3 && wrong < VerificationLimits::kFailuresBeforeLock; ++i, ++wrong)
            EXPECT_EQ(verifyCode(kPhone, code == "000000" ? "111111" : "000000").status, 422);
        // Eight times the first wait, which covers the doubling up to the wait before a fifth
        // code.
        fake.advance(qint64(VerificationLimits::kFirstWaitSecs) * 1000 * 8);
    }
    // The code is the right one, yet it is refused: the lock is on the number, not on the code.
    const ApiReply locked = verifyCode(kPhone, code);
    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(field(locked, "error"), "phone_locked");
    EXPECT_GT(locked.body.toMap().value("retry_after").toInt(), 0);
    EXPECT_EQ(field(sendCode(kPhone), "error"), "phone_locked") << "no new code while locked";
    EXPECT_EQ(sendCode("+224620000001").status, 200) << "other numbers are not locked";

    // Once the lock time has passed, the number can get a code and verify it again.
    fake.advance(qint64(VerificationLimits::kLockSecs) * 1000);
    const QString fresh = requestCode(kPhone);
    EXPECT_EQ(verifyCode(kPhone, fresh).status, 200);
}

TEST_F(BackendTest, SendCode_LimitedPerClientAddress) {
    // Each send uses a new number, such as +224620000107 for i = 7, so the limits of a single
    // number never come into play and only the address's count grows.
    for (int i = 0; i < VerificationLimits::kSendsPerAddress; ++i)
        ASSERT_EQ(sendCode(QStringLiteral("+2246200001%1").arg(i, 2, 10, QLatin1Char('0'))).status, 200) << i;
    // This number has never been used, so the refusal can only be due to the address.
    const ApiReply refused = sendCode("+224620000199");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(field(refused, "error"), "too_many_requests");
    EXPECT_EQ(console.size(), VerificationLimits::kSendsPerAddress);
    fake.advance(qint64(VerificationLimits::kWindowSecs) * 1000);
    EXPECT_EQ(sendCode("+224620000199").status, 200);
}

TEST_F(BackendTest, VerifyCode_WrongGuessesLimitedPerClientAddress) {
    // Guessing over many numbers, none of which has a code, still spends the address's budget.
    for (int i = 0; i < VerificationLimits::kFailuresPerAddress; ++i)
        ASSERT_EQ(verifyCode(QStringLiteral("+2246200002%1").arg(i, 2, 10, QLatin1Char('0')), "123456").status, 422) << i;
    // The failures were all on other numbers, so kPhone is refused here for the address alone.
    EXPECT_EQ(verifyCode(kPhone, "123456").status, 429);
    // Spent guesses also stop the address from asking for new codes, until the window has passed.
    EXPECT_EQ(sendCode(kPhone).status, 429);
    fake.advance(qint64(VerificationLimits::kWindowSecs) * 1000);
    EXPECT_EQ(sendCode(kPhone).status, 200);
}
