/*
 * Drives the page states for sign-in, phone verification, password recovery and registration, most
 * of them through real requests to the loopback back end that the fixture starts. Control passes
 * from page to page as navigation steps: the arguments recorded for one step build the next state,
 * and the code in between is read from the back end's console. The navigator and feedback
 * recorders are shared by all states of one test, so their lists keep growing until a test clears
 * them. Outcomes are checked in the recorded steps and calls, the signed-in account, the local
 * store and the database.
 */
#include "auth_fixture.h"

#include "docdb/json.h"
#include "session/auth_form_rules.h"
#include "session/login_page_state.h"
#include "session/register_page_state.h"
#include "session/reset_password_state.h"
#include "session/validation_page_state.h"
#include "session/verify_phone_state.h"
#include "support/test_world.h"

using docdb::Map;
using docdb::Value;

namespace {

// The two constants must stay in step: the email is the number's digits without the plus, at the
// fixture's domain. An account made under kEmail is then the one a page reaches after
// setPhone("+224", "622123456").
const QString kPhone = QStringLiteral("+224622123456");
const QString kEmail = QStringLiteral("224622123456@dorvik.test");

// Passing false gives the same document for a disabled account, so status is the only difference
// between the sign-in that succeeds and the one that is ended.
Map activeUserDoc(bool status = true) {
    return Map{{"nom", Value("Mariama Camara")},
               {"telephone", Value(kPhone)},
               {"is_root", Value(true)},
               {"status", Value(status)},
               {"entreprise", Value(Map{{"id", Value("e1")}, {"nom", Value("Boutique Kaloum")}})}};
}

// Request bodies are compared as text, which pins the order of their keys as well as their values.
QString json(const Map& m) { return QString::fromUtf8(docdb::json::write(Value(Map(m)))); }

}  // namespace

// ---- Sign-in

TEST(AuthFormRules, SignInEmailIsTheNumbersDigitsAtTheDomain) {
    TestWorld world;  // the session's store and settings
    world.setSetting(platform::Setting::signInEmailDomain, "dorvik.test");
    RecordingNavigator nav;
    RecordingFeedback fb;
    LoginPageState s(world.sessionServices(), nav, fb);
    s.setPhone("+224", "622123456");
    EXPECT_EQ(s.phone(), "+224622123456");
    EXPECT_EQ(s.email(), "224622123456@dorvik.test");
    // Typed in groups: the same account, not an address with blanks in it.
    s.setPhone("+224", "622 12 34 56");
    EXPECT_EQ(s.email(), "224622123456@dorvik.test");
}

// The rules are static and need no store or settings, so this test builds no world.
TEST(AuthFormRules, PasswordAndConfirmationRules) {
    struct Case {
        QString password, confirmation, passwordKey, confirmationKey;
    };
    // An empty field is reported before anything else, so "secret-1" with an empty confirmation
    // gives "required" and not a mismatch. The length rule applies to the confirmation too:
    // "abcde" twice matches, but with five characters both fields report the minimum length. Only
    // "secret-1" against "secret-2" gets as far as the comparison.
    const std::vector<Case> cases = {
        {"", "", "required", "required"},
        {"abcde", "abcde", "error_password_min_length", "error_password_min_length"},
        {"ab cd!", "ab cd!", "", ""},  // six characters of any kind
        {"secret-1", "secret-2", "", "error_password_mismatch"},
        {"secret-1", "", "", "required"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AuthFormRules::password(c.password), c.passwordKey) << c.password.toStdString();
        EXPECT_EQ(AuthFormRules::confirmation(c.password, c.confirmation), c.confirmationKey) << c.confirmation.toStdString();
    }
}

TEST(LoginPageState, FailuresOfTheAuthenticationServiceMapToTheirTexts) {
    struct Case {
        const char* code;
        const char* message;
        const char* title;
    };
    // The first three codes keep their own message under the login title. The last two share the
    // generic message, and their title becomes the generic one as well.
    const std::vector<Case> cases = {
        {platform::AuthCode::UserNotFound, "error_user_not_found", "error_login"},
        {platform::AuthCode::WrongPassword, "error_wrong_password", "error_login"},
        {platform::AuthCode::InvalidCredential, "error_invalid_credentials", "error_login"},
        {platform::AuthCode::InvalidEmail, "error_unknown", "error"},
        {platform::AuthCode::Internal, "error_unknown", "error"},
    };
    for (const Case& c : cases) {
        const AuthFailureText t = signInFailureText(c.code);
        EXPECT_EQ(t.messageKey, c.message) << c.code;
        EXPECT_EQ(t.titleKey, c.title) << c.code;
    }
}

TEST_F(AuthFlowTest, SignIn_EmptyPasswordIsRefusedWithoutARequest) {
    LoginPageState s(world.sessionServices(), nav, feedback);
    s.setPhone("+224", "622123456");
    EXPECT_EQ(await(s.signIn()), LoginPageState::Outcome::Invalid);
    // Not even "wait" was recorded, so the form was refused before any progress was shown.
    EXPECT_TRUE(feedback.calls.isEmpty());
    EXPECT_TRUE(nav.steps.empty());
    EXPECT_FALSE(auth().currentUser());
}

TEST_F(AuthFlowTest, SignIn_WrongPasswordShowsTheLoginErrorAndKeepsTheValues) {
    makeUser(kEmail, "secret-1", activeUserDoc());
    LoginPageState s(world.sessionServices(), nav, feedback);
    s.setPhone("+224", "622123456");
    s.setPassword("wrong-one");
    EXPECT_EQ(await(s.signIn()), LoginPageState::Outcome::Failed);
    // The wait indicator has to be closed before the error appears, and the exact list also rules
    // out a second error.
    EXPECT_EQ(feedback.calls, QStringList({"wait", "close", "error"}));
    // The service may report a bad password as its own failure or as invalid credentials; either
    // text is accepted, while the title is the same for both.
    EXPECT_TRUE(feedback.message == T("error_wrong_password") || feedback.message == T("error_invalid_credentials"));
    EXPECT_EQ(feedback.title, T("error_login"));
    EXPECT_EQ(s.password(), "wrong-one");
    EXPECT_TRUE(nav.steps.empty());
}

// Success must leave three things behind: a replaceAll step, so that back cannot return to the
// login page, the connected flag with the stored user, and a current user whose uid is that of the
// account made here.
TEST_F(AuthFlowTest, SignIn_OpensTheDashboardAsTheOnlyPage) {
    const auto u = makeUser(kEmail, "secret-1", activeUserDoc());
    LoginPageState s(world.sessionServices(), nav, feedback);
    s.setPhone("+224", "622123456");
    s.setPassword("secret-1");
    EXPECT_EQ(await(s.signIn()), LoginPageState::Outcome::SignedIn);
    EXPECT_EQ(feedback.calls, QStringList({"wait", "close"}));
    ASSERT_EQ(nav.steps.size(), 1u);
    EXPECT_EQ(nav.steps[0].kind, "replaceAll");
    EXPECT_EQ(nav.steps[0].page, ShellRoutes::dashboard);
    EXPECT_EQ(kv().read(LocalKeys::connected), Value(true));
    EXPECT_TRUE(kv().hasData(LocalKeys::user));
    EXPECT_EQ(auth().currentUser()->uid, u.uid);
}

TEST_F(AuthFlowTest, SignIn_AccountWithoutUserDocumentIsRefusedAndSignedOut) {
    // With nullopt the account exists but no document is written under its uid, so the password is
    // right and the refusal can only come from the profile lookup.
    makeUser(kEmail, "secret-1", std::nullopt);
    LoginPageState s(world.sessionServices(), nav, feedback);
    s.setPhone("+224", "622123456");
    s.setPassword("secret-1");
    EXPECT_EQ(await(s.signIn()), LoginPageState::Outcome::Refused);
    EXPECT_EQ(feedback.message, T("error_user_profile_missing"));
    EXPECT_EQ(feedback.title, T("error_login"));
    EXPECT_EQ(feedback.calls.last(), "error");
    // The credentials were accepted, so the refusal has to undo the sign-in as well: a user or a
    // local key left here would look like an open session.
    EXPECT_FALSE(auth().currentUser());
    EXPECT_FALSE(kv().hasData(LocalKeys::connected));
    EXPECT_FALSE(kv().hasData(LocalKeys::user));
    EXPECT_TRUE(nav.steps.empty());
}

TEST_F(AuthFlowTest, SignIn_DisabledAccountEndsSignedOutWithoutConnected) {
    makeUser(kEmail, "secret-1", activeUserDoc(false));
    LoginPageState s(world.sessionServices(), nav, feedback);
    s.setPhone("+224", "622123456");
    s.setPassword("secret-1");
    // A disabled account has its own outcome, distinct from Refused: instead of an error, the
    // single navigation step leads to the login page.
    EXPECT_EQ(await(s.signIn()), LoginPageState::Outcome::SessionEnded);
    EXPECT_FALSE(auth().currentUser());
    EXPECT_FALSE(kv().hasData(LocalKeys::connected));
    ASSERT_EQ(nav.steps.size(), 1u);
    EXPECT_EQ(nav.steps[0].page, AuthRoutes::login);
    EXPECT_EQ(feedback.calls.back(), "close");  // closed, nothing else shown
}

// ---- Phone verification

TEST_F(AuthFlowTest, SendCode_CarriesTheNumberWithPlusAndOpensTheCodePage) {
    VerifyPhoneState s(false, nav, feedback, world.http());
    EXPECT_FALSE(await(s.sendCode()));  // no number typed: no request
    EXPECT_TRUE(feedback.calls.isEmpty());

    s.setPhone("+224", "622123456");
    // The body is read before sending because a successful sendCode empties the number, as checked
    // below.
    EXPECT_EQ(json(s.requestBody()), R"({"phone_number":"+224622123456"})");
    int cleared = 0;
    // The lambda runs directly when the signal is emitted, so the counter is already up to date
    // when await returns, and it shows that the form was cleared exactly once.
    QObject::connect(&s, &VerifyPhoneState::cleared, [&] { ++cleared; });
    EXPECT_TRUE(await(s.sendCode()));
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(s.phone().isEmpty());
    ASSERT_EQ(nav.steps.size(), 1u);
    EXPECT_EQ(nav.steps[0].page, AuthRoutes::validation);
    EXPECT_EQ(nav.steps[0].args.value(AuthArgs::recovery), Value(false));
    // The server's reply travels whole in the arguments, and replyPhone takes the number out of
    // it; the next page relies on that because this one has already forgotten what was typed.
    EXPECT_EQ(VerifyApi::replyPhone(nav.steps[0].args.value(AuthArgs::reply)), kPhone);
    EXPECT_FALSE(lastCode().isEmpty());

    // Recovery differs in the body by one added key, "forgot-password". Only the body is built
    // here; nothing is sent.
    VerifyPhoneState recovery(true, nav, feedback, world.http());
    recovery.setPhone("+224", "622123456");
    EXPECT_EQ(json(recovery.requestBody()), R"({"phone_number":"+224622123456","forgot-password":true})");
}

TEST_F(AuthFlowTest, SendCode_RefusalOfTheServerKeepsThePage) {
    makeUser(kEmail, "secret-1", activeUserDoc());  // registration of a number already in use
    VerifyPhoneState s(false, nav, feedback, world.http());
    s.setPhone("+224", "622123456");
    EXPECT_FALSE(await(s.sendCode()));
    EXPECT_EQ(feedback.message, T("error_email_already_in_use"));
    // A refused number stays in the field, whereas a successful request clears it.
    EXPECT_EQ(s.phone(), kPhone);
    EXPECT_TRUE(nav.steps.empty());
}

TEST_F(AuthFlowTest, VerifyCode_WrongCodeLeavesTheCodeTyped) {
    VerifyPhoneState send(false, nav, feedback, world.http());
    send.setPhone("+224", "622123456");
    ASSERT_TRUE(await(send.sendCode()));
    // The reply is copied out before the steps are cleared; clearing lets the size check further
    // down count only what verification adds.
    const Map reply = nav.steps[0].args.value(AuthArgs::reply).toMap();
    nav.steps.clear();

    ValidationPageState s(reply, false, nav, feedback, world.http());
    EXPECT_TRUE(s.codeOnConsole());
    // The code sent is not known in advance, so the wrong one is chosen to differ from it:
    // "000000", unless that is the real code, in which case "111111".
    const QString wrong = lastCode() == "000000" ? "111111" : "000000";
    s.setCode(wrong);
    EXPECT_FALSE(await(s.verify()));
    EXPECT_EQ(s.code(), wrong);
    EXPECT_EQ(feedback.message, T("error_invalid_phone_code"));
    EXPECT_TRUE(nav.steps.empty());

    // The failed attempt did not use up the code: the same one, still last on the console, is
    // accepted now and yields the token that registration needs.
    s.setCode(lastCode());
    EXPECT_TRUE(await(s.verify()));
    ASSERT_EQ(nav.steps.size(), 1u);
    EXPECT_EQ(nav.steps[0].page, AuthRoutes::registration);
    EXPECT_EQ(nav.steps[0].args.value(AuthArgs::phoneNumber), Value(kPhone));
    EXPECT_FALSE(nav.steps[0].args.value(AuthArgs::verificationToken).toString().isEmpty());
}

TEST_F(AuthFlowTest, VerifyCode_UsesTheNumberTheServerAnswered) {
    // The reply is built by hand and no request is made. "+224 622123456 " loses its trailing
    // blank but keeps the inner one, so the server gets its own spelling of the number back. The
    // recovery flag, true here, adds no key to this body.
    const Map reply{{"user", Value(Map{{"phone_number", Value("+224 622123456 ")}})}};
    ValidationPageState s(reply, true, nav, feedback, world.http());
    s.setCode("123456");
    EXPECT_EQ(json(s.requestBody()), R"({"phone_number":"+224 622123456","verification_code":"123456"})");
}

// ---- Password recovery

TEST(ResetPasswordState, BodyCarriesBothSignInEmailsAndTheToken) {
    TestWorld world;  // the session's store and settings
    world.setSetting(platform::Setting::signInEmailDomain, "dorvik.test");
    struct Case {
        QString phone;
        QString expected;
    };
    // In the first case the outer blanks go from phone_number and the inner ones stay, while the
    // emails use digits alone: 224622123456, then 622123456 without the 224 prefix. In the second
    // case the number is short, the prefix is not removed from 22412345, and both emails are the
    // same.
    const std::vector<Case> cases = {
        {" +224 622 12 34 56 ",
         R"({"password":"secret-1","password_confirmation":"secret-1","phone_number":"+224 622 12 34 56",)"
         R"("email":"224622123456@dorvik.test","email_2":"622123456@dorvik.test","verification_token":"tok"})"},
        {"+22412345",
         R"({"password":"secret-1","password_confirmation":"secret-1","phone_number":"+22412345",)"
         R"("email":"22412345@dorvik.test","email_2":"22412345@dorvik.test","verification_token":"tok"})"},
    };
    RecordingNavigator nav;
    RecordingFeedback fb;
    for (const Case& c : cases) {
        ResetPasswordState s(c.phone, "tok", world.sessionServices(), nav, fb);
        s.setPassword("secret-1");
        s.setConfirmation("secret-1");
        EXPECT_EQ(json(s.requestBody()), c.expected);
    }
}

TEST_F(AuthFlowTest, Recovery_ResetsThePasswordThenClearsTheFormBeforeTheDialog) {
    makeUser(kEmail, "old-secret", activeUserDoc());
    VerifyPhoneState send(true, nav, feedback, world.http());
    send.setPhone("+224", "622123456");
    ASSERT_TRUE(await(send.sendCode()));
    ValidationPageState check(nav.steps[0].args.value(AuthArgs::reply).toMap(), true, nav, feedback, world.http());
    check.setCode(lastCode());
    ASSERT_TRUE(await(check.verify()));
    // The first step is still the one from sendCode, so the page opened by verify is read from the
    // back of the list.
    ASSERT_EQ(nav.steps.back().page, AuthRoutes::resetPassword);
    const Map args = nav.steps.back().args;

    ResetPasswordState s(args.value(AuthArgs::phoneNumber).toString(), args.value(AuthArgs::verificationToken).toString(),
                         world.sessionServices(), nav, feedback);
    s.setPassword("new-secret");
    s.setConfirmation("new-secre");
    EXPECT_FALSE(await(s.reset()));  // mismatch: refused before any request
    s.setConfirmation("new-secret");
    QStringList order;
    // The handler notes whether the password was already empty when the signal came. The single
    // entry expected below proves both that order and that the signal was emitted once; a clear
    // done afterwards would record "dialog".
    QObject::connect(&s, &ResetPasswordState::passwordChanged, [&] { order << (s.password().isEmpty() ? "dialog-after-clear" : "dialog"); });
    EXPECT_TRUE(await(s.reset()));
    EXPECT_EQ(order, QStringList({"dialog-after-clear"}));

    // Signing in with the new password shows that the account itself changed, not just the form.
    LoginPageState login(world.sessionServices(), nav, feedback);
    login.setPhone("+224", "622123456");
    login.setPassword("new-secret");
    EXPECT_EQ(await(login.signIn()), LoginPageState::Outcome::SignedIn);
}

// ---- Registration

class RegistrationTest : public AuthFlowTest {
protected:
    // The back end writes the records for the signed-in account: it takes the device's tokens.
    void SetUp() override {
        // The base set-up must come first because it creates the server whose token issuer is
        // installed next. The issuer is set through a static call and would outlive this test,
        // hence the reset to null at the end.
        AuthFlowTest::SetUp();
        platform::LocalAuthService::setEmbeddedIssuer(server->tokenIssuer());
        world.atEnd([] { platform::LocalAuthService::setEmbeddedIssuer(nullptr); });
    }
    // send-code and verify-code through the pages' states: the token the registration gets.
    Map verified() {
        VerifyPhoneState send(false, nav, feedback, world.http());
        send.setPhone("+224", "622123456");
        EXPECT_TRUE(await(send.sendCode()));
        ValidationPageState check(nav.steps.back().args.value(AuthArgs::reply).toMap(), false, nav, feedback, world.http());
        check.setCode(lastCode());
        EXPECT_TRUE(await(check.verify()));
        // The arguments are copied before the steps are cleared. Both recorders are emptied so
        // that a test sees only what its own submit causes.
        Map args = nav.steps.back().args;
        nav.steps.clear();
        feedback.calls.clear();
        return args;
    }
    // Returns a form that would pass as it is, so each test changes only the field it is about.
    std::unique_ptr<RegisterPageState> page(const Map& args) {
        auto s = std::make_unique<RegisterPageState>(args.value(AuthArgs::phoneNumber).toString(),
                                                     args.value(AuthArgs::verificationToken).toString(),
                                                     world.sessionServices(), nav, feedback);
        s->setNom("Mariama Camara");
        s->setEntreprise("Boutique Kaloum");
        s->setPassword("secret-1");
        s->setConfirmation("secret-1");
        return s;
    }
    void expectRegisteredBusiness() {
        const auto user = auth().currentUser();
        ASSERT_TRUE(user);
        EXPECT_EQ(user->email, kEmail);
        // The records are followed by their links: the user document is found by uid, and the ids
        // embedded in it lead to the enterprise and the shop, which must exist as documents of
        // their own.
        const auto doc = await(world.db().doc("utilisateurs/" + user->uid).get());
        ASSERT_TRUE(doc.exists());
        EXPECT_EQ(doc.data().value("is_root"), Value(true));
        EXPECT_EQ(doc.data().value("nom"), Value("Mariama Camara"));
        EXPECT_EQ(doc.data().value("telephone"), Value(kPhone));
        EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}$)")
                        .match(doc.data().value("signup_date").toString())
                        .hasMatch());
        const Map ent = doc.data().value("entreprise").toMap();
        EXPECT_EQ(ent.value("nom"), Value("Boutique Kaloum"));
        const auto entDoc = await(world.db().doc("entreprises/" + ent.value("id").toString()).get());
        EXPECT_TRUE(entDoc.exists());
        const Map shop = doc.data().value("boutique").toMap();
        EXPECT_EQ(shop.value("telephone"), Value(kPhone));
        // The shop inside the user document is a copy without its image; a null or absent logo
        // passes, a string does not.
        EXPECT_FALSE(shop.value("logo").isString());
        const auto shopDoc = await(world.db().doc("boutiques/" + shop.value("id").toString()).get());
        EXPECT_TRUE(shopDoc.exists());
        EXPECT_EQ(kv().read(LocalKeys::connected), Value(true));
        EXPECT_EQ(kv().read(LocalKeys::favoris).toMap().value("id"), shop.value("id"));
        ASSERT_FALSE(nav.steps.empty());
        EXPECT_EQ(nav.steps.back().kind, "replaceAll");
        EXPECT_EQ(nav.steps.back().page, ShellRoutes::dashboard);
    }
};

TEST_F(RegistrationTest, CreatesTheEnterpriseTheShopAndTheRootUser) {
    auto s = page(verified());
    EXPECT_EQ(await(s->submit()), RegisterPageState::Outcome::Registered);
    expectRegisteredBusiness();
    EXPECT_EQ(feedback.calls, QStringList({"wait", "close"}));
}

TEST_F(RegistrationTest, MismatchedConfirmationIsRefusedWithoutARequest) {
    auto s = page(verified());
    s->setConfirmation("secret-2");
    EXPECT_EQ(await(s->submit()), RegisterPageState::Outcome::Invalid);
    // Both fields now hold the same five characters, so this refusal comes from the minimum length
    // and not from a mismatch.
    s->setConfirmation("secre");
    s->setPassword("secre");
    EXPECT_EQ(await(s->submit()), RegisterPageState::Outcome::Invalid);
    EXPECT_TRUE(feedback.calls.isEmpty());
    EXPECT_FALSE(admin->byEmail(kEmail));
}

TEST_F(RegistrationTest, AccountLeftWithoutItsRecordsIsCompletedByTheNextAttempt) {
    // An earlier attempt made the account and stopped before any record was written.
    admin->createAccount(kEmail, "first-try");
    // The leftover account has the password "first-try" while the form carries "secret-1";
    // registration must still end signed in with all records written.
    auto s = page(verified());
    EXPECT_EQ(await(s->submit()), RegisterPageState::Outcome::Registered);
    expectRegisteredBusiness();
}

TEST_F(RegistrationTest, ANumberWithACompleteAccountIsRefused) {
    // The code has to be verified before the account exists, because sendCode refuses a
    // registration number already in use. The refusal tested here is therefore the one submit
    // meets.
    const Map args = verified();
    makeUser(kEmail, "secret-1", activeUserDoc());
    auto s = page(args);
    EXPECT_EQ(await(s->submit()), RegisterPageState::Outcome::Failed);
    EXPECT_EQ(feedback.message, T("error_email_already_in_use"));
    EXPECT_EQ(feedback.title, T("error_register"));
    EXPECT_FALSE(auth().currentUser());
    EXPECT_TRUE(nav.steps.empty());
}
