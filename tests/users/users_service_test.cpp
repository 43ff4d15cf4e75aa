/*
 * Exercises the users service against a back end on loopback, together with the small rules it
 * relies on: generated codes, the search term, keypad amounts and the reading of an order. SetUp
 * signs in a root manager; each test then makes accounts, builds a service for a given manager and
 * awaits its calls. The outcome is checked twice, through the keys returned for the page and
 * through what is stored in the database or in the account directory. SMS messages go into a list.
 * The identity token is that of the user signed in on the device, so switching manager takes both
 * a sign-in and a new service.
 */
#include "backend/backend_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/money_keypad.h"
#include "foundation/write_guard_service.h"
#include "session/boutique.h"
#include "users/user_codes.h"
#include "users/users_service.h"

#include <QRegularExpression>

using docdb::Map;
using docdb::Value;

namespace {

// Dates a record read without its date.
const platform::FakeClock kClock;
Map entrepriseE1() { return Map{{"id", "E1"}, {"nom", "Entreprise E1"}}; }

// The document carries no id; the tests give "b1" separately, as the document path and as the
// first argument of Boutique::fromJson.
Map shopDoc(bool commission) { return Map{{"nom", "Kaloum"}, {"entreprise", entrepriseE1()}, {"commission", commission}}; }

// The user is put in shop b0 on purpose. The services work for b1, so a test can tell whether an
// edit moved him there or left him where he was.
Map rights(const QString& code, const QString& role, bool root = false) {
    Map m{{"code", code}, {"role", role}, {"boutique", Map{{"id", "b0"}, {"nom", "Ancienne"}}}};
    if (root) m.insert("is_root", true);
    return m;
}
}  // namespace

// A manager signed in on the device, its back end on loopback, and the SMS recorded.
class UsersServiceTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        platform::LocalAuthService::setEmbeddedIssuer(server->tokenIssuer());
        world.atEnd([] {
            platform::LocalAuthService::setEmbeddedIssuer(nullptr);
            AppTranslations::setLocale(AppTranslations::fallbackLocale);
        });
        // Comes after the issuer is set, as the sign-in and the later calls need tokens that the
        // embedded server accepts.
        root = signInAs("224620000001@dorvik.test", rights("", "Administrateur", true));
    }

    // An account with its record in E1, signed in on the device.
    Utilisateur signInAs(const QString& email, const Map& extra) {
        const auto u = makeUser(email, "secret-1", "E1", extra);
        await(world.auth().signIn(email, "secret-1"));
        return record(u.uid);
    }
    Utilisateur record(const QString& uid) {
        const auto doc = await(docdb::Database(db).doc("utilisateurs/" + uid).get());
        return Utilisateur::fromJson(uid, doc.data());
    }
    Map stored(const QString& uid) { return await(docdb::Database(db).doc("utilisateurs/" + uid).get()).data(); }

    // The token is fetched through a lambda at the moment of a call, so it follows the current
    // sign-in and not the one in force when the service was built.
    UsersSources sources() {
        return UsersSources{docdb::Database(db), world.roles(), [this] { return world.auth().idToken(); }, world.clock, world.http(), world.guard()};
    }
    // Writes boutiques/b1 on every call, so the stored commission flag is that of the latest
    // service built. The SMS sender reads smsAccepted when it runs, so a test may change the
    // answer after building the service.
    UsersService service(const Utilisateur& manager, bool commission = false) {
        UsersService::Deps deps;
        deps.sendSms = [this](QString phone, QString message) -> QCoro::Task<bool> {
            sms.append({phone, message});
            co_return smsAccepted;
        };
        deps.credit = UsersService::CreditWrite{docdb::Database(db), LedgerCommitter(world.guard())};
        // The back end reads the shop a new user joins.
        await(docdb::Database(db).doc("boutiques/b1").set(shopDoc(commission)));
        return UsersService(Boutique::fromJson("b1", shopDoc(commission)), manager, sources(), deps);
    }
    // An empty password asks for a generated one. The commission is passed as typed text, so its
    // parsing is under test too.
    static UserForm form(const QString& nom, const QString& phone, const QString& role, const QString& password = {},
                         const QString& commission = {}) {
        return UserForm{nom, phone, role, password, commission};
    }
    // The uid of the account of a number, if any.
    QString uidOf(const QString& digits) {
        const auto a = admin->byEmail(digits + "@dorvik.test");
        return a ? a->uid : QString();
    }

    Utilisateur root;
    QList<QPair<QString, QString>> sms;
    // The answer of the fake SMS sender; false plays a message that was recorded but not accepted.
    bool smsAccepted = true;
};

TEST(UserCodes, SixDigitsFromTheSecureSource) {
    static const QRegularExpression six(QStringLiteral("^\\d{6}$"));
    QSet<QString> codes;
    for (int i = 0; i < 50; ++i) {
        const QString c = UserCodes::generateUniqueCode();
        EXPECT_TRUE(six.match(c).hasMatch()) << c.toStdString();
        EXPECT_NE(c, "999999");
        EXPECT_TRUE(six.match(UserCodes::generatePassword()).hasMatch());
        codes << c;
    }
    // Fifty draws among a million values hardly ever repeat, while a seed taken from the clock
    // would give runs of equal codes. The margin of ten keeps a chance repeat from failing the
    // test.
    EXPECT_GT(codes.size(), 40);  // not one seed per millisecond
    const QDateTime t(QDate(2024, 7, 30), QTime(14, 5, 9, 123));
    // The microseconds follow the milliseconds directly, 123 then 456, and the part is left out
    // when it is not given.
    EXPECT_EQ(UserCodes::signupDateText(t, 456), "2024-07-30 14:05:09.123456");
    EXPECT_EQ(UserCodes::signupDateText(t), "2024-07-30 14:05:09.123");
}

// onText() returns whether the search has to run again, and term() is the text in force. The steps
// share one object, so each starts from the term left by the one before.
TEST(UserSearch, EmptyClearsShortKeepsThreeFilters) {
    UserRecords::SearchTerm s;
    struct Step {
        const char* text;
        bool changed;
        const char* term;
    };
    // One or two letters leave the previous term in force: after "awa", typing "aw" reports no
    // change and still filters by "awa". Blank text counts as empty and clears, and repeating
    // "Kad" reports nothing new.
    const std::vector<Step> steps = {
        {"aw", false, ""}, {"awa", true, "awa"}, {"aw", false, "awa"}, {"a", false, "awa"},
        {"  ", true, ""},  {"Kad", true, "Kad"}, {"Kad", false, "Kad"}, {"", true, ""},
    };
    for (const Step& st : steps) {
        EXPECT_EQ(s.onText(st.text), st.changed) << st.text;
        EXPECT_EQ(s.term(), st.term) << st.text;
    }
}

TEST(MoneyKeypad, PreviewAndStoredAmount) {
    EXPECT_EQ(MoneyKeypad::formatKeyPadPreview("", "GNF"), "0 FG");
    EXPECT_EQ(MoneyKeypad::formatKeyPadPreview("150000", "GNF"), "150 000 FG");
    EXPECT_EQ(MoneyKeypad::parseKeyPadStoredAmount("150000", "GNF"), 150000);
    // Dollars are stored in cents, so 12 becomes 1200, whereas the franc has no subunit and keeps
    // the typed figure.
    EXPECT_EQ(MoneyKeypad::parseKeyPadStoredAmount("12", "USD"), 1200);
    EXPECT_EQ(MoneyKeypad::parseKeyPadStoredAmount("", "GNF"), 0);
    // Twenty digits do not fit a 64-bit integer. The result is 0, which the payment refuses, and
    // not a wrapped amount.
    EXPECT_EQ(MoneyKeypad::parseKeyPadStoredAmount("99999999999999999999", "GNF"), 0);
}

TEST(CommandeRecord, AmountsAreNeverAbsent) {
    // One record with the four awkward forms: a number held as text is parsed, a real is cut, and
    // both a null and an unreadable text give 0.
    const Commande c = Commande::fromJson("c", Map{{"montant_total", "150000"}, {"montant_payer", 1000.6},
                                                   {"credit", Value()}, {"reduction", "n/a"}}, kClock);
    EXPECT_EQ(c.montantTotal, 150000);
    EXPECT_EQ(c.montantPayer, 1000);  // a real is truncated
    EXPECT_EQ(c.credit, 0);
    EXPECT_EQ(c.reduction, 0);
    EXPECT_TRUE(c.dateCommande.isValid());
    EXPECT_FALSE(c.client);
}

TEST_F(UsersServiceTest, Create_TypedPasswordNoSms_GeneratedOneSentInFull) {
    UsersService users = service(root);
    UserOutcome out = await(users.createUser(form(" Awa ", "+224620000777", "Caissier", "typed-1")));
    ASSERT_TRUE(out.ok) << out.messageKey.toStdString();
    EXPECT_EQ(out.messageKey, "user_added_success");
    EXPECT_TRUE(sms.isEmpty());
    const QString uid = uidOf("224620000777");
    ASSERT_FALSE(uid.isEmpty());
    EXPECT_TRUE(signsIn("224620000777@dorvik.test", "typed-1"));
    const Map rec = stored(uid);
    // The exact list of fields, in order: no password and no root flag may end up in the record of
    // a plain cashier.
    EXPECT_EQ(rec.keys(), QStringList({"boutique", "nom", "entreprise", "code", "telephone", "commission", "role",
                                       "signup_date"}));
    EXPECT_EQ(rec.value("telephone").toString(), "+224620000777") << "the form every record keeps";
    EXPECT_EQ(rec.value("nom").toString(), "Awa");
    EXPECT_EQ(rec.value("commission").toDouble(), 0.0);  // the shop pays none
    EXPECT_EQ(rec.value("boutique").toMap().value("id").toString(), "b1");
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$")
                    .match(rec.value("signup_date").toString()).hasMatch());
    // Made by the back end: the manager stays signed in.
    EXPECT_EQ(world.auth().currentUser()->uid, root.id);

    // The same call without a password: the service makes one itself and must send it.
    out = await(users.createUser(form("Binta", "+224620000778", "Caissier")));
    ASSERT_TRUE(out.ok);
    EXPECT_TRUE(out.warningKey.isEmpty());
    ASSERT_EQ(sms.size(), 1);
    EXPECT_EQ(sms[0].first, "+224620000778");
    // The six digits are captured from the message and used to sign in, which proves that the
    // password sent is the one set on the account.
    const QRegularExpression welcome("^Bonjour Binta, votre mot de passe pour accéder à Dorvik POS est : (\\d{6})$");
    const auto m = welcome.match(sms[0].second);
    ASSERT_TRUE(m.hasMatch()) << sms[0].second.toStdString();
    EXPECT_TRUE(signsIn("224620000778@dorvik.test", m.captured(1)));

    // A message that fails does not undo the account. The creation is still reported as done, with
    // the failure as a warning beside it.
    smsAccepted = false;
    out = await(users.createUser(form("Coumba", "+224620000779", "Caissier")));
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.warningKey, "user_welcome_sms_failed");
}

TEST_F(UsersServiceTest, Create_Failures) {
    UsersService users = service(root);
    // Three letters are too weak, and the refusal must leave no account behind.
    EXPECT_EQ(await(users.createUser(form("Awa", "+224620000780", "Caissier", "abc"))).messageKey, "password_too_weak");
    EXPECT_TRUE(uidOf("224620000780").isEmpty());

    // A number with an account, used or not: nothing is deleted, the page says so.
    ASSERT_TRUE(await(users.createUser(form("Awa", "+224620000781", "Caissier", "new-pw1"))).ok);
    const QString live = uidOf("224620000781");
    // An account with no user record, to show that the directory alone decides whether a number is
    // taken.
    const auto orphan = admin->createAccount("224620000783@dorvik.test", "old-pw1");
    for (const char* phone : {"+224620000781", "+224620000783"}) {
        const UserOutcome out = await(users.createUser(form("Autre", phone, "Caissier", "other-1")));
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.messageKey, "account_already_exists_phone");
        EXPECT_EQ(out.titleKey, "account_creation_error");
    }
    // Both uids are unchanged, so neither account was replaced, and the first still opens with its
    // own password and not with "other-1".
    EXPECT_EQ(uidOf("224620000781"), live);
    EXPECT_EQ(uidOf("224620000783"), orphan.uid);
    EXPECT_TRUE(signsIn("224620000781@dorvik.test", "new-pw1"));

    // The back end's refusal reaches the page as it is: a manager of another enterprise.
    const Utilisateur stranger = record(makeUser("224620000784@dorvik.test", "secret-1", "E2", rights("", "", true)).uid);
    await(world.auth().signIn("224620000784@dorvik.test", "secret-1"));
    EXPECT_EQ(await(service(stranger).createUser(form("Y", "+224620000785", "Caissier", "typed-1"))).messageKey,
              "access_denied");
    EXPECT_TRUE(uidOf("224620000785").isEmpty());
}

TEST_F(UsersServiceTest, CommissionFlag) {
    UsersService paying = service(root, true);
    EXPECT_EQ(await(paying.createUser(form("Awa", "+224620000782", "Caissier", "typed-1", "abc"))).messageKey,
              UsersText::badCommission);
    // The number refused just before now passes, so the bad commission had stopped the creation
    // before any account was made. The decimal comma is accepted: "2,5" is stored as 2.5.
    ASSERT_TRUE(await(paying.createUser(form("Awa", "+224620000782", "Caissier", "typed-1", "2,5"))).ok);
    EXPECT_EQ(stored(uidOf("224620000782")).value("commission").toDouble(), 2.5);
}

// Three managers' powers are compared here: a root manager gives and takes the root flag along
// with the role Administrateur, while an Administrateur without the flag may do neither.
TEST_F(UsersServiceTest, RootFollowsAdministrateurOnlyForRootManagers) {
    const auto cashier = makeUser("224620000790@dorvik.test", "pw1234", "E1", rights("000001", "Caissier"));
    const auto rootUser = makeUser("224620000791@dorvik.test", "pw1234", "E1", rights("000002", "Administrateur", true));
    UsersService byRoot = service(root);
    // The record is read again before each edit, so the service compares with the role stored at
    // that moment.
    ASSERT_TRUE(await(byRoot.editUser(record(cashier.uid), form("Caissier Un", "", "Administrateur"))).ok);
    EXPECT_TRUE(stored(cashier.uid).value("is_root").toBool());
    ASSERT_TRUE(await(byRoot.editUser(record(cashier.uid), form("Caissier Un", "", "Caissier"))).ok);
    EXPECT_FALSE(stored(cashier.uid).value("is_root").toBool());
    // He started in b0; being edited by a manager of b1 moved him there.
    EXPECT_EQ(stored(cashier.uid).value("boutique").toMap().value("id").toString(), "b1");

    const Utilisateur admin2 = signInAs("224620000792@dorvik.test", rights("000003", "Administrateur"));
    UsersService byAdmin = service(admin2);
    // The role name alone does not make a root manager; the flag does. The role is therefore not
    // offered to him in the choices either.
    EXPECT_FALSE(byAdmin.isRootManager());
    EXPECT_FALSE(byAdmin.roleChoices({"Administrateur", "Caissier"}).contains("Administrateur"));
    // The three ways round the rule are refused alike: raising a cashier to Administrateur, taking
    // that role from a root user, and creating a new Administrateur.
    EXPECT_EQ(await(byAdmin.editUser(record(cashier.uid), form("X", "", "Administrateur"))).messageKey, "access_denied");
    EXPECT_EQ(await(byAdmin.editUser(record(rootUser.uid), form("X", "", "Caissier"))).messageKey, "access_denied");
    EXPECT_EQ(await(byAdmin.createUser(form("Y", "+224620000793", "Administrateur", "typed-1"))).messageKey,
              "access_denied");
    EXPECT_TRUE(uidOf("224620000793").isEmpty());
    // His name may change; the root flag is not touched by this manager.
    ASSERT_TRUE(await(byAdmin.editUser(record(rootUser.uid), form("Chef", "", "Administrateur"))).ok);
    EXPECT_EQ(stored(rootUser.uid).value("nom").toString(), "Chef");
    EXPECT_TRUE(stored(rootUser.uid).value("is_root").toBool());
    ASSERT_TRUE(await(byAdmin.editUser(record(cashier.uid), form("Caissier", "", "Manager"))).ok);
    EXPECT_FALSE(stored(cashier.uid).value("is_root").toBool());
    EXPECT_EQ(stored(cashier.uid).value("role").toString(), "Manager");
}

TEST_F(UsersServiceTest, SelfEdit_NameOnlyWithoutTheRight_NeverOwnRole) {
    const Utilisateur cashier = signInAs("224620000794@dorvik.test", rights("000004", "Caissier"));
    const auto other = makeUser("224620000795@dorvik.test", "pw1234", "E1", rights("000005", "Caissier"));
    UsersService self = service(cashier, true);
    // The form asks for a higher role and a commission of 50, in a shop that pays commissions. The
    // edit succeeds but only the name is taken from it, and the rest is dropped without an error.
    ASSERT_TRUE(await(self.editUser(cashier, form("Nouveau Nom", "", "Administrateur", {}, "50"))).ok);
    const Map mine = stored(cashier.id);
    EXPECT_EQ(mine.value("nom").toString(), "Nouveau Nom");
    EXPECT_EQ(mine.value("role").toString(), "Caissier");
    EXPECT_FALSE(mine.has("is_root"));
    EXPECT_FALSE(mine.has("commission"));
    // Still his former shop: an edit of himself without the right does not move him either.
    EXPECT_EQ(mine.value("boutique").toMap().value("id").toString(), "b0");

    // Without the right nothing else is his to change.
    const Utilisateur o = record(other.uid);
    EXPECT_EQ(await(self.editUser(o, form("X", "", "Caissier"))).messageKey, "access_denied");
    EXPECT_EQ(await(self.setStatus(o, false)).messageKey, "access_denied");
    EXPECT_EQ(await(self.resetPassword(o, "newpw1", "newpw1")).messageKey, "access_denied");
    EXPECT_EQ(await(self.deleteUser(o)).messageKey, "access_denied");
    EXPECT_EQ(await(self.createUser(form("Y", "+224620000796", "Caissier", "typed-1"))).messageKey, "access_denied");
    // The name given to the account when it was made is still there, so the refused edit stored
    // nothing.
    EXPECT_EQ(stored(other.uid).value("nom").toString(), "Utilisateur");

    // A root manager editing himself keeps his role and flag, and moves to this shop.
    UsersService byRoot = service(root);
    // The form asks for "Caissier", which would cost him his own rights; the role is ignored for
    // oneself even with the root flag.
    ASSERT_TRUE(await(byRoot.editUser(root, form("Patron", "", "Caissier"))).ok);
    EXPECT_EQ(stored(root.id).value("role").toString(), "Administrateur");
    EXPECT_TRUE(stored(root.id).value("is_root").toBool());
    EXPECT_EQ(stored(root.id).value("boutique").toMap().value("id").toString(), "b1");
}

TEST_F(UsersServiceTest, StatusResetAndDeleteThroughTheBackEnd) {
    Map withPhone = rights("000006", "Caissier");
    // The code 000006 does not match the address of this account, so the reset has to find it
    // through the telephone.
    withPhone.insert("telephone", "224620000797");
    const auto target = makeUser("224620000797@dorvik.test", "pw1234", "E1", withPhone);
    UsersService users = service(root);
    const Utilisateur t = record(target.uid);

    UserOutcome out = await(users.resetPassword(t, "newpw1", "newpw2"));
    EXPECT_EQ(out.messageKey, "error_password_mismatch");
    // Both fields agree here, so it is the length that is refused: five characters are too few,
    // and the six of "newpw1" pass below.
    EXPECT_EQ(await(users.resetPassword(t, "short", "short")).messageKey, "error_password_min_length");
    out = await(users.resetPassword(t, "newpw1", "newpw1"));
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.messageKey, UsersText::resetDone);
    EXPECT_TRUE(signsIn(target.email, "newpw1"));

    fake.advance(1000);
    out = await(users.setStatus(t, false));
    ASSERT_TRUE(out.ok);
    EXPECT_FALSE(out.text.isEmpty());
    EXPECT_FALSE(stored(target.uid).value("status").toBool());
    // Turning a user off also ends the sessions he has open, as the stored status alone would not
    // sign him out.
    EXPECT_TRUE(admin->sessionsRevokedAtMs(target.uid).has_value());

    // The deletion has to take both halves, the record in the database and the account in the
    // directory.
    ASSERT_TRUE(await(users.deleteUser(t)).ok);
    EXPECT_FALSE(await(docdb::Database(db).doc("utilisateurs/" + target.uid).get()).exists());
    EXPECT_FALSE(admin->byEmail(target.email).has_value());  // nothing left behind
    // The owner is nobody's to delete: the back end refuses, the page says so.
    EXPECT_EQ(await(users.deleteUser(root)).messageKey, "access_denied");
    EXPECT_TRUE(await(docdb::Database(db).doc("utilisateurs/" + root.id).get()).exists());
}

// The reset names the account by the user's code, then by his telephone, never by the last
// nine digits of a number.
TEST_F(UsersServiceTest, ResetEmails_FromTheCodeAndTheTelephone) {
    // The emails field is the whole expected map, so an address that should not be there fails the
    // case as much as an absent one.
    struct Case {
        const char* name;
        QString code;
        std::optional<QString> telephone;
        Map emails;
    };
    // The code gives "email" and the telephone "email_2", both without the leading plus:
    // "+33612345678" becomes 33612345678 before the domain. An empty code, a blank telephone or
    // none at all leaves its key out, down to an empty map.
    const std::vector<Case> cases = {
        {"both numbers", "+224620000797", QString("+224620000797"),
         Map{{"email", "224620000797@dorvik.test"}, {"email_2", "224620000797@dorvik.test"}}},
        {"a personal code and a number", "000006", QString("+224622123456"),
         Map{{"email", "000006@dorvik.test"}, {"email_2", "224622123456@dorvik.test"}}},
        {"no code", "", QString("+33612345678"), Map{{"email_2", "33612345678@dorvik.test"}}},
        {"no telephone", "+224622123456", std::nullopt, Map{{"email", "224622123456@dorvik.test"}}},
        {"neither", "", QString(" "), Map{}},
    };
    for (const Case& c : cases) {
        Utilisateur u;
        u.code = c.code;
        u.telephone = c.telephone;
        EXPECT_EQ(UsersService::resetEmails(u), c.emails) << c.name;
    }

    // An account named by its code, whose telephone is another number, gets the new password.
    Map byCode = rights("+224620000798", "Caissier");
    byCode.insert("telephone", "+224655000111");
    const auto target = makeUser("224620000798@dorvik.test", "pw1234", "E1", byCode);
    UsersService users = service(root);
    ASSERT_TRUE(await(users.resetPassword(record(target.uid), "newpw1", "newpw1")).ok);
    EXPECT_TRUE(signsIn(target.email, "newpw1"));
    // With neither code nor telephone there is no address to name the account by, so the reset is
    // refused even though the user exists.
    Utilisateur nobody = record(target.uid);
    nobody.code.clear();
    nobody.telephone.reset();
    EXPECT_FALSE(await(users.resetPassword(nobody, "newpw2", "newpw2")).ok);
}

TEST_F(UsersServiceTest, CreditPayment_CheckedAgainstTheOrderReadAgain) {
    await(docdb::Database(db).doc("commandes/c1").set(
        Map{{"montant_total", 20000}, {"montant_payer", 15000}, {"credit", 5000}, {"caissier", Map{{"id", root.id}}}}));
    // Read once and never refreshed, to play a list that has fallen behind while payments are
    // made.
    const Commande listed = Commande::fromJson("c1", await(docdb::Database(db).doc("commandes/c1").get()).data(), world.clock);
    UsersService users = service(root);
    struct Case {
        const char* typed;
        bool ok;
        qint64 credit, paid;
    };
    // The cases build on one another. 2000 brings the credit from 5000 to 3000; 3001 is then
    // refused although the listed copy would allow it; 3000 clears it, and even 1 is too much
    // after that. In each row credit and paid amount add up to the total of 20000.
    const std::vector<Case> cases = {
        {"", false, 5000, 15000}, {"0", false, 5000, 15000}, {"5001", false, 5000, 15000},
        {"2000", true, 3000, 17000}, {"3001", false, 3000, 17000}, {"3000", true, 0, 20000}, {"1", false, 0, 20000},
    };
    for (const Case& c : cases) {
        // The listed copy still says 5000: the check uses the stored order.
        EXPECT_EQ(await(users.payCredit(listed, c.typed)).ok, c.ok) << c.typed;
        const Commande now = Commande::fromJson("c1", await(docdb::Database(db).doc("commandes/c1").get()).data(), world.clock);
        EXPECT_EQ(now.credit, c.credit) << c.typed;
        EXPECT_EQ(now.montantPayer, c.paid) << c.typed;
    }
}

TEST_F(UsersServiceTest, CreditPayment_RefusedByItsCommitSaysSoAndLeavesTheOrder) {
    await(docdb::Database(db).doc("commandes/c1").set(
        Map{{"montant_total", 20000}, {"montant_payer", 15000}, {"credit", 5000}, {"caissier", Map{{"id", root.id}}}}));
    const Commande listed = Commande::fromJson("c1", await(docdb::Database(db).doc("commandes/c1").get()).data(), world.clock);
    UsersService::Deps deps;
    QStringList tags;
    // This committer notes the tag and answers false without committing the batch, as a refused
    // write would. The service is built by hand below because service() uses the real committer.
    deps.credit = UsersService::CreditWrite{docdb::Database(db), LedgerCommitter([&tags](docdb::WriteBatch, QString tag) -> QCoro::Task<bool> {
                                                tags << tag;
                                                co_return false;
                                            })};
    UsersService users(Boutique::fromJson("b1", shopDoc(false)), root, sources(), deps);
    const UserOutcome out = await(users.payCredit(listed, "2000"));
    EXPECT_FALSE(out.ok);
    // One entry: the payment was tried once, under its own tag, and not repeated after the
    // refusal.
    EXPECT_EQ(tags, QStringList{"users.payCredit"});
    const Commande now = Commande::fromJson("c1", await(docdb::Database(db).doc("commandes/c1").get()).data(), world.clock);
    // The order keeps its former amounts, so nothing is written outside the batch handed to the
    // committer.
    EXPECT_EQ(now.credit, 5000);
    EXPECT_EQ(now.montantPayer, 15000);
}
