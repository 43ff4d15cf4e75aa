/*
 * Sends user/create and user/register/records requests to a running back end and checks both the
 * reply and what was stored. SetUp puts shop b1 and three users of enterprise E1 in place, and the
 * tests sign tokens for them as callers. Requests go over HTTP through post, while records are
 * read straight from the database by stored and accounts through admin, so a good reply cannot
 * hide a wrong write. An account's address is the phone digits at the sign-in domain, and its user
 * record is found under utilisateurs by the account's uid.
 */
#include "backend_fixture.h"

#include <QRegularExpression>

using docdb::Map;
using docdb::Value;

namespace {
// Without root the is_root key is left out rather than set to false, so such a record has no trace
// of it.
Map rights(const QString& code, const QString& role, bool root = false) {
    Map m{{"code", code}, {"role", role}};
    if (root) m.insert("is_root", true);
    return m;
}
// The shop goes in as a bare id and no enterprise is named; the stored record is expected to hold
// both as maps.
Map newUser(const QString& phone, const QString& role, const QString& shop = "b1") {
    return Map{{"nom", "Awa"}, {"telephone", phone}, {"role", role}, {"password", "typed-1"}, {"boutique", shop}};
}
}  // namespace

// The records the back end writes for a device: a new user of the users page, and a new
// account's enterprise, shop and root user.
class AccountRecordsTest : public BackendTest {
protected:
    // The base SetUp must come first: it creates the admin that makeUser needs. Shop b1 names E1
    // as its enterprise, the same id the three users get, so their requests on b1 stay within one
    // enterprise.
    void SetUp() override {
        BackendTest::SetUp();
        await(docdb::Database(db).doc("boutiques/b1").set(Map{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}}}}));
        owner = makeUser("224620000200@dorvik.test", "pw1234", "E1", rights("", "", true));
        manager = makeUser("224620000201@dorvik.test", "pw1234", "E1", rights("000201", "Administrateur"));
        cashier = makeUser("224620000202@dorvik.test", "pw1234", "E1", rights("000202", "Caissier"));
    }
    Map stored(const QString& path) { return await(docdb::Database(db).doc(path).get()).data(); }
    platform::AuthUser owner, manager, cashier;
};

TEST_F(AccountRecordsTest, CreateUser_AManagerGivesNoMoreThanHisOwnRightsInHisEnterprise) {
    // A root user whose status is false: the first case table expects 403 for him, so being root
    // does not outweigh being deactivated.
    Map inactive = rights("", "", true);
    inactive.insert("status", false);
    const auto deactivated = makeUser("224620000203@dorvik.test", "pw1234", "E1", inactive);
    const auto otherOwner = makeUser("224620000204@dorvik.test", "pw1234", "E2", rights("", "", true));
    // A role of the enterprise's own that may manage users but holds few other rights.
    const docdb::Array few{Value("gererLesUtilisateurs"), Value("vendreDesProduits")};
    // The user's record refers to this role by its nom, "Superviseur", not by the document id r1;
    // the two texts must stay equal.
    await(docdb::Database(db).doc("roles/r1").set(Map{{"nom", "Superviseur"}, {"permissions", few}, {"entreprise", Map{{"id", "E1"}}}}));
    const auto storedRole = makeUser("224620000205@dorvik.test", "pw1234", "E1", rights("000205", "Superviseur"));
    struct Case {
        const char* name;
        platform::AuthUser caller;
        QString role;
        int status;
    };
    // The refusals have separate reasons: no right to manage users, a deactivated caller, a shop
    // of another enterprise, and a role with more rights than the caller's. The stored role shows
    // the limit from both sides: Commerciale is refused, its own role is allowed.
    const std::vector<Case> cases = {
        {"cashier", cashier, "Caissier", 403},
        {"deactivated owner", deactivated, "Caissier", 403},
        {"another enterprise's owner on this shop", otherOwner, "Caissier", 403},
        {"manager making an administrator", manager, "Administrateur", 403},
        {"stored role making a Commerciale", storedRole, "Commerciale", 403},
        {"stored role making its own role", storedRole, "Superviseur", 200},
        {"manager making a cashier", manager, "Caissier", 200},
        {"owner making an administrator", owner, "Administrateur", 200},
    };
    // Counting starts at 10 so that the suffix has two digits: the first case gets 11 and the
    // number 224620000311. Each case has a number of its own, so an account made by one cannot
    // cause a conflict in the next.
    int n = 10;
    for (const Case& c : cases) {
        const QString digits = QStringLiteral("2246200003%1").arg(++n);
        const ApiReply out = post("user/create", newUser("+" + digits, c.role), tokenFor(c.caller));
        EXPECT_EQ(out.status, c.status) << c.name << " " << field(out, "error").toStdString();
        const auto account = admin->byEmail(digits + "@dorvik.test");
        // Checked both ways: a 200 must have made the account and a refusal must not have left one
        // behind.
        ASSERT_EQ(account.has_value(), c.status == 200) << c.name;
        if (!account) continue;
        EXPECT_EQ(field(out, "uid"), account->uid);
        EXPECT_TRUE(signsIn(account->email, "typed-1"));
        // List equality also compares order, so an added, missing or moved field fails here. The
        // expected keys include no password; that belongs to the account alone.
        const Map record = stored("utilisateurs/" + account->uid);
        EXPECT_EQ(record.keys(), (QStringList{"boutique", "nom", "entreprise", "code", "telephone", "commission", "role",
                                              "signup_date"}));
        // The request named no enterprise, so E1 has to come from the server's side.
        EXPECT_EQ(record.value("entreprise").toMap().value("id"), Value("E1")) << c.name;
        EXPECT_EQ(record.value("boutique").toMap().value("id"), Value("b1"));
        EXPECT_EQ(record.value("telephone"), Value("+" + digits)) << "the form every record keeps";
        EXPECT_EQ(record.value("role"), Value(c.role));
        EXPECT_TRUE(QRegularExpression("^\\d{6}$").match(record.value("code").toString()).hasMatch());
    }
}

TEST_F(AccountRecordsTest, CreateUser_ATakenNumberOrABadRequestWritesNothing) {
    // An empty enterprise id makes makeUser return before it writes a user document, which leaves
    // an account with no record.
    const auto orphan = makeUser("224620000400@dorvik.test", "pw1234", QString());
    await(docdb::Database(db).doc("boutiques/b2").set(Map{{"nom", "Autre"}, {"entreprise", Map{{"id", "E2"}}}}));
    Map weak = newUser("+224620000402", "Caissier");
    weak.insert("password", "abc");
    struct Case {
        const char* name;
        Map body;
        int status;
    };
    // The caller is the owner throughout, so a missing right to create users is not what refuses
    // these. Each row spoils one thing, and the statuses keep the reasons apart: 409 for a taken
    // number, 422 for the password, 400 for a malformed request, 403 and 404 for the shop.
    const std::vector<Case> cases = {
        {"a user's number", newUser("+224620000202", "Caissier"), 409},
        {"an account left without record", newUser("+224620000400", "Caissier"), 409},
        {"a weak password", weak, 422},
        {"no dial code", newUser("620000403", "Caissier"), 400},
        {"another enterprise's shop", newUser("+224620000404", "Caissier", "b2"), 403},
        {"an unknown shop", newUser("+224620000405", "Caissier", "b9"), 404},
        {"no name", Map{{"telephone", "+224620000406"}, {"role", "Caissier"}, {"password", "typed-1"}, {"boutique", "b1"}}, 400},
    };
    for (const Case& c : cases) {
        const ApiReply out = post("user/create", c.body, tokenFor(owner));
        EXPECT_EQ(out.status, c.status) << c.name << " " << field(out, "error").toStdString();
    }
    // The taken number was sent with the password typed-1; the old password must still work, so
    // the request did not overwrite the account.
    EXPECT_TRUE(signsIn(cashier.email, "pw1234"));
    EXPECT_EQ(admin->byEmail(orphan.email)->uid, orphan.uid);
    // The number sent as 620000403 is looked up here with its dial code, so this also shows that
    // the server did not complete it and create the account anyway.
    for (const char* digits : {"224620000402", "224620000403", "224620000404", "224620000405", "224620000406"})
        EXPECT_FALSE(admin->byEmail(QString(digits) + "@dorvik.test")) << digits;
}

TEST_F(AccountRecordsTest, RegisterRecords_TheAccountsOwnNumberOnceAndAgainWithoutASecondEnterprise) {
    // Only the sign-in account exists at this point; the user document is what the request has to
    // write.
    const auto fresh = admin->createAccount("224620000500@dorvik.test", "secret-1");
    const Map body{{"nom", "Mariama Camara"}, {"entreprise", "Boutique Kaloum"}, {"telephone", "+224620000500"}};
    // The same body succeeds further down with a token, so the missing token alone causes the 401.
    EXPECT_EQ(post("user/register/records", body).status, 401);
    Map otherNumber = body;
    // The token belongs to the account of number 500 while the body says 501: a caller may
    // register only the number he signs in with.
    otherNumber.insert("telephone", "+224620000501");
    EXPECT_EQ(post("user/register/records", otherNumber, tokenFor(fresh)).status, 403);

    const ApiReply out = post("user/register/records", body, tokenFor(fresh));
    ASSERT_EQ(out.status, 200) << field(out, "error").toStdString();
    const Map shop = out.body.toMap().value("boutique").toMap();
    const Map user = stored("utilisateurs/" + fresh.uid);
    EXPECT_EQ(user.value("is_root"), Value(true));
    EXPECT_EQ(user.value("nom"), Value("Mariama Camara"));
    EXPECT_EQ(user.value("boutique").toMap().value("id"), shop.value("id"));
    // Follows the ids from user to enterprise and from shop to enterprise, so the three new
    // records must point at each other and not merely exist.
    const QString entrepriseId = user.value("entreprise").toMap().value("id").toString();
    EXPECT_EQ(stored("entreprises/" + entrepriseId).value("nom"), Value("Boutique Kaloum"));
    const Map shopDoc = stored("boutiques/" + shop.value("id").toString());
    EXPECT_EQ(shopDoc.value("entreprise").toMap().value("id"), Value(entrepriseId));
    // The account's address is its sign-in name, not the shop's: the owner gives one later.
    EXPECT_EQ(shopDoc.value("email"), Value(QString()));
    EXPECT_EQ(shop.value("email"), Value(QString()));

    // Already registered: the same shop, nothing written again, and a user of another
    // enterprise gets no second one through it.
    const ApiReply again = post("user/register/records", body, tokenFor(fresh));
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(again.body.toMap().value("boutique").toMap().value("id"), shop.value("id"));
    // SetUp writes E1 only inside other records, never as a document of entreprises, so the one
    // counted here is the one the first registration made.
    EXPECT_EQ(await(docdb::Database(db).collection("entreprises").get()).size(), 1);
    // The cashier sends his own number, so the number check does not stop him; the reply simply
    // holds no shop, and his record must not gain is_root.
    const Map cashierBody{{"nom", "X"}, {"entreprise", "Y"}, {"telephone", "+224620000202"}};
    EXPECT_EQ(post("user/register/records", cashierBody, tokenFor(cashier)).body.toMap().value("boutique"), Value());
    EXPECT_EQ(stored("utilisateurs/" + cashier.uid).value("is_root"), Value());
}
