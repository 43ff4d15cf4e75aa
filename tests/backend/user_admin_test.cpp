/*
 * Drives the back end's user/logout, user/reset-password and user deletion routes over requests
 * and checks who may act on whom. A test makes users with a record in utilisateurs, takes a token
 * for the caller, sends the request, then looks at the answer and at what is left: the account,
 * the record, the password and the revoked sessions. Rights come from the caller's record: root,
 * an empty personal code, or the role. The clock is a fake one that tests move by hand, so a token
 * can be older than a revocation.
 */
#include "backend_fixture.h"

#include "clock/clock.h"

using docdb::Map;

namespace {
// A status of false deactivates the user and true reactivates him, so the one route serves both
// ways.
Map logoutBody(const QString& uid, bool status) {
    Map m;
    m.insert("user", uid);
    m.insert("status", status);
    return m;
}
// An empty code gives every right whatever the role, so a test about a role's rights must pass a
// code. The is_root field is left out unless asked for, rather than stored as false.
Map rights(const QString& code, const QString& role, bool root = false) {
    Map m;
    m.insert("code", code);
    m.insert("role", role);
    if (root) m.insert("is_root", true);
    return m;
}
}  // namespace

// Every test starts with a plain cashier of enterprise E1, whose password is "target1", as the
// user to be acted on.
class UserAdminTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        target = makeUser("224620000010@dorvik.test", "target1", "E1", rights("000123", "Caissier"));
    }
    platform::AuthUser target;
};

TEST_F(UserAdminTest, ManagerChecks_RefuseWhoMayNotManageThisEnterprise) {
    const auto rootOther = makeUser("224620000020@dorvik.test", "pw1234", "E2", rights("000001", "", true));
    const auto cashier = makeUser("224620000021@dorvik.test", "pw1234", "E1", rights("000002", "Caissier"));
    // With a null enterprise the account gets no record in utilisateurs, so nothing says which
    // enterprise or rights it has.
    const auto noRecord = makeUser("224620000022@dorvik.test", "pw1234", QString());
    struct Case {
        const char* name;
        QString bearer;
        int status;
    };
    // The 401 cases have no valid identity; the 403 ones are known callers who lack the standing
    // to manage a user of E1.
    const std::vector<Case> cases = {
        {"no bearer", QString(), 401},
        {"forged token", "eyJ1aWQiOiJ4In0.AAAA", 401},
        {"root of another enterprise", tokenFor(rootOther), 403},
        {"role without the right", tokenFor(cashier), 403},
        {"account without a record", tokenFor(noRecord), 403},
    };
    // Deletion is tried by e-mail and by uid, since the route takes either and both must be
    // guarded alike.
    for (const Case& c : cases) {
        const ApiReply out = post("user/logout", logoutBody(target.uid, false), c.bearer);
        EXPECT_EQ(out.status, c.status) << c.name;
        EXPECT_FALSE(field(out, "error").isEmpty()) << c.name;
        EXPECT_EQ(del("user/" + target.email, c.bearer).status, c.status) << c.name;
        EXPECT_EQ(del("user/" + target.uid, c.bearer).status, c.status) << c.name;
    }
    // Checked once after the loop, which is enough: had a single refused request gone through, the
    // account, the record or the sessions would show it.
    EXPECT_TRUE(admin->byEmail(target.email).has_value());
    EXPECT_TRUE(await(docdb::Database(db).doc("utilisateurs/" + target.uid).get()).exists());
    EXPECT_FALSE(admin->sessionsRevokedAtMs(target.uid).has_value());
}

TEST_F(UserAdminTest, Logout_RootOfSameEnterpriseDeactivatesAndRevokesSessions) {
    const auto root = makeUser("224620000030@dorvik.test", "pw1234", "E1", rights("000003", "", true));
    // Taken before the deactivation, and the clock then moves one second, so that the revocation
    // is plainly later than this token.
    const QString targetToken = tokenFor(target);
    fake.advance(1000);

    const ApiReply out = post("user/logout", logoutBody(target.uid, false), tokenFor(root));
    ASSERT_EQ(out.status, 200);
    EXPECT_FALSE(field(out, "message").isEmpty());
    const auto doc = await(docdb::Database(db).doc("utilisateurs/" + target.uid).get());
    EXPECT_FALSE(doc.get("status").toBool());
    // The generation rises above zero when sessions are revoked, which is what makes the older
    // token count for nothing.
    EXPECT_GT(admin->sessionGeneration(target.uid), 0);

    // Made a manager meanwhile, the revoked token still counts for nothing; a fresh one does.
    await(docdb::Database(db).doc("utilisateurs/" + target.uid).update(rights("", "")));
    // The update just above emptied the target's code, which gives every right, so this 401 can
    // only come from the revoked session and not from a missing right.
    EXPECT_EQ(post("user/logout", logoutBody(root.uid, true), targetToken).status, 401);
    fake.advance(2000);
    EXPECT_EQ(post("user/logout", logoutBody(target.uid, true), tokenFor(root)).status, 200);
    EXPECT_TRUE(await(docdb::Database(db).doc("utilisateurs/" + target.uid).get()).get("status").toBool());
}

TEST_F(UserAdminTest, Logout_UnknownOrIllFormedTarget) {
    const auto root = makeUser("224620000031@dorvik.test", "pw1234", "E1", rights("", "Caissier"));  // no code: all rights
    const QString bearer = tokenFor(root);
    EXPECT_EQ(post("user/logout", logoutBody("nobody", false), bearer).status, 404);
    // A uid that contains a path must not lead out of utilisateurs to another collection; it is
    // answered like an unknown user.
    EXPECT_EQ(post("user/logout", logoutBody("../roles/x", false), bearer).status, 404);
    Map textStatus;
    textStatus.insert("user", target.uid);
    // The text "false" is refused with 400 and not converted, as a wrong guess would turn a user
    // on or off.
    textStatus.insert("status", "false");
    EXPECT_EQ(post("user/logout", textStatus, bearer).status, 400);
}

TEST_F(UserAdminTest, Delete_StoredRoleGrantsRightAndRecordAndAccountGoTogether) {
    // The enterprise's own "Caissier" may manage users, unlike the built-in one.
    Map entreprise;
    // The role counts for E1 because it carries that enterprise's id, and for the manager because
    // its nom equals the role in his record.
    entreprise.insert("id", "E1");
    Map role;
    role.insert("nom", "Caissier");
    role.insert("permissions", docdb::Array{docdb::Value("gererLesUtilisateurs")});
    role.insert("entreprise", entreprise);
    await(docdb::Database(db).collection("roles").doc("r1").set(role));
    // He has a code and is not root, so the stored role is the only source of his right.
    const auto manager = makeUser("224620000040@dorvik.test", "pw1234", "E1", rights("000004", "Caissier"));
    const QString targetToken = tokenFor(target);
    fake.advance(1000);

    const ApiReply out = del("user/" + target.uid, tokenFor(manager));
    ASSERT_EQ(out.status, 200) << field(out, "error").toStdString();
    EXPECT_FALSE(await(docdb::Database(db).doc("utilisateurs/" + target.uid).get()).exists());
    // Record and account must go together: a record alone would show a user who cannot sign in,
    // and an account alone would be an orphan that no manager can delete.
    EXPECT_FALSE(admin->byEmail(target.email).has_value());
    EXPECT_FALSE(signsIn(target.email, "target1"));
    EXPECT_EQ(post("user/logout", logoutBody(manager.uid, true), targetToken).status, 401);
    // A second deletion finds nothing and answers 404, by uid and by e-mail alike.
    EXPECT_EQ(del("user/" + target.uid, tokenFor(manager)).status, 404);
    EXPECT_EQ(del("user/" + target.email, tokenFor(manager)).status, 404);
}

// An account no record uses belongs to no enterprise that can be shown: no manager deletes it,
// whatever his rights; it is resumed by its own number.
TEST_F(UserAdminTest, Delete_AnOrphanAccountStaysWhoeverAsks) {
    // Root but deactivated: the status outweighs the strongest right.
    Map inactive = rights("000009", "", true);
    inactive.insert("status", false);
    const auto root = makeUser("224620000042@dorvik.test", "pw1234", "E1", rights("000007", "", true));
    const auto deactivated = makeUser("224620000044@dorvik.test", "pw1234", "E1", inactive);
    const auto otherRoot = makeUser("224620000045@dorvik.test", "pw1234", "E2", rights("000010", "", true));
    // Another enterprise's user, whose record its manager then deleted.
    const auto orphan = makeUser("224620000041@dorvik.test", "pw1234", "E2", rights("000008", "Caissier"));
    // Only the record is removed; the sign-in account stays, which makes it an orphan. The next
    // account reaches the same state by never having had a record.
    await(docdb::Database(db).doc("utilisateurs/" + orphan.uid).remove());
    const auto halfMade = makeUser("224620000043@dorvik.test", "pw1234", QString());
    // Three callers, two accounts and two ways to name them make twelve refusals. The 403 differs
    // from the 404 given for an account that no longer exists.
    for (const platform::AuthUser& caller : {root, deactivated, otherRoot}) {
        for (const platform::AuthUser& account : {orphan, halfMade}) {
            EXPECT_EQ(del("user/" + account.email, tokenFor(caller)).status, 403) << caller.email.toStdString();
            EXPECT_EQ(del("user/" + account.uid, tokenFor(caller)).status, 403) << caller.email.toStdString();
            EXPECT_TRUE(admin->byEmail(account.email).has_value());
            EXPECT_FALSE(admin->sessionsRevokedAtMs(account.uid).has_value());
        }
    }
}

TEST_F(UserAdminTest, DeactivatedManager_RefusedEvenWithAFreshToken) {
    Map inactive = rights("000009", "", true);
    inactive.insert("status", false);
    const auto root = makeUser("224620000044@dorvik.test", "pw1234", "E1", inactive);
    // The token is fresh and its session is not revoked, so the refusal has to come from the
    // status in the record.
    fake.advance(1000);
    const QString bearer = tokenFor(root);  // signed in again after the deactivation
    const ApiReply out = post("user/logout", logoutBody(target.uid, false), bearer);
    EXPECT_EQ(out.status, 403);
    // The error code sets this apart from the 403 for a missing right.
    EXPECT_EQ(field(out, "error"), "account_disabled");
    EXPECT_EQ(del("user/" + target.email, bearer).status, 403);
    Map reset;
    reset.insert("email_2", target.email);
    reset.insert("password", "reset1");
    reset.insert("password_confirmation", "reset1");
    EXPECT_EQ(post("user/reset-password", reset, bearer).status, 403);
    EXPECT_TRUE(admin->byEmail(target.email).has_value());
    // The old password still works, so the refused reset did not change it before checking the
    // caller.
    EXPECT_TRUE(signsIn(target.email, "target1"));
    EXPECT_FALSE(admin->sessionsRevokedAtMs(target.uid).has_value());
}

TEST_F(UserAdminTest, ManagerReset_SetsPasswordOfSameEnterpriseUserOnly) {
    const auto manager = makeUser("224620000050@dorvik.test", "pw1234", "E1", rights("000005", "Administrateur"));
    const auto stranger = makeUser("224620000051@dorvik.test", "pw1234", "E2", rights("000006", "Caissier"));
    Map body;
    body.insert("email", "000123@dorvik.test");  // the page's "code" form: no account
    // email_2 names the account to reset; the email beside it matches none and must not make the
    // request fail.
    body.insert("email_2", target.email);
    body.insert("password", "reset1");
    body.insert("password_confirmation", "reset1");
    EXPECT_EQ(post("user/reset-password", body).status, 401);
    ASSERT_EQ(post("user/reset-password", body, tokenFor(manager)).status, 200);
    EXPECT_TRUE(signsIn(target.email, "reset1"));

    // Only the target changes, and the same manager goes from 200 to 403, so the enterprise is
    // what decides.
    body.insert("email_2", stranger.email);
    EXPECT_EQ(post("user/reset-password", body, tokenFor(manager)).status, 403);
    EXPECT_TRUE(signsIn(stranger.email, "pw1234"));
}

// One enterprise's cast, and another enterprise's owner and user.
class UserRightsTest : public UserAdminTest {
protected:
    void SetUp() override {
        UserAdminTest::SetUp();
        // The owner is the root user. Unlocked below has every right too but no root mark, which
        // is the difference the cases rely on.
        owner = makeUser("224620000100@dorvik.test", "pw1234", "E1", rights("", "", true));
        manager = makeUser("224620000101@dorvik.test", "pw1234", "E1", rights("000101", "Administrateur"));
        cashier = makeUser("224620000102@dorvik.test", "pw1234", "E1", rights("000102", "Caissier"));
        // A cashier whose personal code was emptied: every right, still not the owner.
        unlocked = makeUser("224620000103@dorvik.test", "pw1234", "E1", rights("", "Caissier"));
        otherOwner = makeUser("224620000104@dorvik.test", "pw1234", "E2", rights("", "", true));
        otherStaff = makeUser("224620000105@dorvik.test", "pw1234", "E2", rights("000105", "Caissier"));
    }
    platform::AuthUser owner, manager, cashier, unlocked, otherOwner, otherStaff;
    // One caller acting on one user, and the status the back end answers.
    struct Case {
        const char* name;
        platform::AuthUser caller;
        platform::AuthUser target;
        int status;
    };
};

TEST_F(UserRightsTest, ResetOfAnothersPassword_OnlyAManagerOfTheEnterpriseAndNeverTheOwner) {
    const std::vector<Case> cases = {
        {"cashier on a colleague", cashier, target, 403},
        {"cashier without code on the owner", unlocked, owner, 403},
        {"manager on the owner", manager, owner, 403},
        {"manager on a user with more rights", manager, unlocked, 403},
        {"other enterprise's owner", otherOwner, target, 403},
        {"owner on another enterprise's user", owner, otherStaff, 403},
        {"manager on a cashier", manager, target, 200},
        {"manager on himself", manager, manager, 200},
        {"owner on a cashier", owner, cashier, 200},
        {"owner on himself", owner, owner, 200},
    };
    // Each case gets its own password, reset-1 to reset-10, so signing in with it proves that this
    // case set it and not an earlier one. For a refused case the same sign-in must fail.
    int n = 0;
    for (const Case& c : cases) {
        const QString password = QStringLiteral("reset-%1").arg(++n);
        Map body;
        body.insert("email_2", c.target.email);
        body.insert("password", password);
        body.insert("password_confirmation", password);
        const ApiReply out = post("user/reset-password", body, tokenFor(c.caller));
        EXPECT_EQ(out.status, c.status) << c.name << " " << field(out, "error").toStdString();
        EXPECT_EQ(signsIn(c.target.email, password), c.status == 200) << c.name;
    }
    EXPECT_TRUE(signsIn(otherStaff.email, "pw1234"));

    // Deactivating is the same rule: nobody stops the owner.
    EXPECT_EQ(post("user/logout", logoutBody(owner.uid, false), tokenFor(manager)).status, 403);
    EXPECT_EQ(post("user/logout", logoutBody(owner.uid, false), tokenFor(unlocked)).status, 403);
    // Compared as not false, so the check holds whether the status is absent or true.
    EXPECT_NE(await(docdb::Database(db).doc("utilisateurs/" + owner.uid).get()).get("status"), docdb::Value(false));
}

TEST_F(UserRightsTest, Delete_OnlyByAManagerOfTheEnterpriseAndNeverTheOwner) {
    // A further cashier is needed because the manager's case deletes target before the owner's
    // turn comes.
    const auto second = makeUser("224620000106@dorvik.test", "pw1234", "E1", rights("000106", "Caissier"));
    // The order matters: the refused cases need target alive, so its deletion comes after them.
    // Unlike a password reset, the owner may not do this to himself.
    const std::vector<Case> cases = {
        {"cashier", cashier, target, 403},
        {"cashier without code on the owner", unlocked, owner, 403},
        {"manager on the owner", manager, owner, 403},
        {"owner on himself", owner, owner, 403},
        {"manager on a user with more rights", manager, unlocked, 403},
        {"other enterprise's owner", otherOwner, target, 403},
        {"owner on another enterprise's user", owner, otherStaff, 403},
        {"manager on a cashier", manager, target, 200},
        {"owner on a cashier", owner, second, 200},
    };
    for (const Case& c : cases) {
        const ApiReply out = del("user/" + c.target.email, tokenFor(c.caller));
        EXPECT_EQ(out.status, c.status) << c.name << " " << field(out, "error").toStdString();
        // The same flag is compared with the account and the record, so a deletion that removed
        // just one of them fails.
        const bool kept = c.status != 200;
        EXPECT_EQ(admin->byEmail(c.target.email).has_value(), kept) << c.name;
        EXPECT_EQ(await(docdb::Database(db).doc("utilisateurs/" + c.target.uid).get()).exists(), kept) << c.name;
    }
}
