#include "backend_fixture.h"

#include "clock/clock.h"

using docdb::Map;

namespace {
Map logoutBody(const QString& uid, bool status) {
    Map m;
    m.insert("user", uid);
    m.insert("status", status);
    return m;
}
Map rights(const QString& code, const QString& role, bool root = false) {
    Map m;
    m.insert("code", code);
    m.insert("role", role);
    if (root) m.insert("is_root", true);
    return m;
}
}  // namespace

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
    const auto noRecord = makeUser("224620000022@dorvik.test", "pw1234", QString());
    struct Case {
        const char* name;
        QString bearer;
        int status;
        int deleteStatus;  // a manager's delete is refused for any account a record uses
    };
    const std::vector<Case> cases = {
        {"no bearer", QString(), 401, 401},
        {"forged token", "eyJ1aWQiOiJ4In0.AAAA", 401, 401},
        {"root of another enterprise", tokenFor(rootOther), 403, 409},
        {"role without the right", tokenFor(cashier), 403, 403},
        {"account without a record", tokenFor(noRecord), 403, 403},
    };
    for (const Case& c : cases) {
        const ApiReply out = post("user/logout", logoutBody(target.uid, false), c.bearer);
        EXPECT_EQ(out.status, c.status) << c.name;
        EXPECT_FALSE(field(out, "error").isEmpty()) << c.name;
        EXPECT_EQ(del("user/" + target.email, c.bearer).status, c.deleteStatus) << c.name;
    }
    EXPECT_TRUE(admin->byEmail(target.email).has_value());
    EXPECT_FALSE(admin->sessionsRevokedAtMs(target.uid).has_value());
}

TEST_F(UserAdminTest, Logout_RootOfSameEnterpriseDeactivatesAndRevokesSessions) {
    const auto root = makeUser("224620000030@dorvik.test", "pw1234", "E1", rights("000003", "", true));
    const QString targetToken = tokenFor(target);
    fake.advance(1000);

    const ApiReply out = post("user/logout", logoutBody(target.uid, false), tokenFor(root));
    ASSERT_EQ(out.status, 200);
    EXPECT_FALSE(field(out, "message").isEmpty());
    const auto doc = await(docdb::Database(db).doc("utilisateurs/" + target.uid).get());
    EXPECT_FALSE(doc.get("status").toBool());
    EXPECT_TRUE(admin->isRevoked(target.uid, fake.nowMs() / 1000 - 1));
    EXPECT_FALSE(admin->isRevoked(target.uid, fake.nowMs() / 1000 + 1));

    // Made a manager meanwhile, the revoked token still counts for nothing; a fresh one does.
    await(docdb::Database(db).doc("utilisateurs/" + target.uid).update(rights("", "")));
    EXPECT_EQ(post("user/logout", logoutBody(root.uid, true), targetToken).status, 401);
    fake.advance(2000);
    EXPECT_EQ(post("user/logout", logoutBody(target.uid, true), tokenFor(root)).status, 200);
    EXPECT_TRUE(await(docdb::Database(db).doc("utilisateurs/" + target.uid).get()).get("status").toBool());
}

TEST_F(UserAdminTest, Logout_UnknownOrIllFormedTarget) {
    const auto root = makeUser("224620000031@dorvik.test", "pw1234", "E1", rights("", "Caissier"));  // no code: all rights
    const QString bearer = tokenFor(root);
    EXPECT_EQ(post("user/logout", logoutBody("nobody", false), bearer).status, 404);
    EXPECT_EQ(post("user/logout", logoutBody("../roles/x", false), bearer).status, 404);
    Map textStatus;
    textStatus.insert("user", target.uid);
    textStatus.insert("status", "false");
    EXPECT_EQ(post("user/logout", textStatus, bearer).status, 400);
}

TEST_F(UserAdminTest, Delete_StoredRoleGrantsRightAndAccountGoes) {
    // The enterprise's own "Caissier" may manage users, unlike the built-in one.
    Map entreprise;
    entreprise.insert("id", "E1");
    Map role;
    role.insert("nom", "Caissier");
    role.insert("permissions", docdb::Array{docdb::Value("gererLesUtilisateurs")});
    role.insert("entreprise", entreprise);
    await(docdb::Database(db).collection("roles").doc("r1").set(role));
    const auto manager = makeUser("224620000040@dorvik.test", "pw1234", "E1", rights("000004", "Caissier"));

    // The page deletes the record first; the account left behind is an orphan.
    await(docdb::Database(db).doc("utilisateurs/" + target.uid).remove());
    const ApiReply out = del("user/" + target.email, tokenFor(manager));
    ASSERT_EQ(out.status, 200);
    EXPECT_FALSE(admin->byEmail(target.email).has_value());
    EXPECT_FALSE(signsIn(target.email, "target1"));
    EXPECT_EQ(del("user/" + target.email, tokenFor(manager)).status, 404);
}

TEST_F(UserAdminTest, Delete_OnlyAnAccountNoRecordUses) {
    const auto root = makeUser("224620000042@dorvik.test", "pw1234", "E1", rights("000007", "", true));
    const auto stranger = makeUser("224620000043@dorvik.test", "pw1234", "E2", rights("000008", "Caissier"));
    // A user of the manager's own enterprise and one of another keep their accounts.
    for (const platform::AuthUser& used : {target, stranger}) {
        const ApiReply out = del("user/" + used.email, tokenFor(root));
        EXPECT_EQ(out.status, 409);
        EXPECT_EQ(field(out, "error"), "account_in_use");
        EXPECT_TRUE(admin->byEmail(used.email).has_value());
        EXPECT_FALSE(admin->sessionsRevokedAtMs(used.uid).has_value());
    }
    // An unfinished registration, or an account whose record was deleted: it goes.
    const auto orphan = makeUser("224620000041@dorvik.test", "pw1234", QString());
    EXPECT_EQ(del("user/" + orphan.email, tokenFor(root)).status, 200);
    EXPECT_FALSE(admin->byEmail(orphan.email).has_value());
}

TEST_F(UserAdminTest, DeactivatedManager_RefusedEvenWithAFreshToken) {
    Map inactive = rights("000009", "", true);
    inactive.insert("status", false);
    const auto root = makeUser("224620000044@dorvik.test", "pw1234", "E1", inactive);
    fake.advance(1000);
    const QString bearer = tokenFor(root);  // signed in again after the deactivation
    const ApiReply out = post("user/logout", logoutBody(target.uid, false), bearer);
    EXPECT_EQ(out.status, 403);
    EXPECT_EQ(field(out, "error"), "account_disabled");
    EXPECT_EQ(del("user/" + target.email, bearer).status, 403);
    Map reset;
    reset.insert("email_2", target.email);
    reset.insert("password", "reset1");
    reset.insert("password_confirmation", "reset1");
    EXPECT_EQ(post("user/reset-password", reset, bearer).status, 403);
    EXPECT_TRUE(admin->byEmail(target.email).has_value());
    EXPECT_TRUE(signsIn(target.email, "target1"));
    EXPECT_FALSE(admin->sessionsRevokedAtMs(target.uid).has_value());
}

TEST_F(UserAdminTest, ManagerReset_SetsPasswordOfSameEnterpriseUserOnly) {
    const auto manager = makeUser("224620000050@dorvik.test", "pw1234", "E1", rights("000005", "Administrateur"));
    const auto stranger = makeUser("224620000051@dorvik.test", "pw1234", "E2", rights("000006", "Caissier"));
    Map body;
    body.insert("email", "000123@dorvik.test");  // the page's "code" form: no account
    body.insert("email_2", target.email);
    body.insert("password", "reset1");
    body.insert("password_confirmation", "reset1");
    EXPECT_EQ(post("user/reset-password", body).status, 401);
    ASSERT_EQ(post("user/reset-password", body, tokenFor(manager)).status, 200);
    EXPECT_TRUE(signsIn(target.email, "reset1"));

    body.insert("email_2", stranger.email);
    EXPECT_EQ(post("user/reset-password", body, tokenFor(manager)).status, 403);
    EXPECT_TRUE(signsIn(stranger.email, "pw1234"));
}
