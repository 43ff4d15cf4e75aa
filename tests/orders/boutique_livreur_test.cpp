// A shop's delivery people: the national form of their numbers, the writes with their right and
// their search terms, and the list by name on the application's indexes.
#include "app_indexes/application_indexes.h"
#include "errors/error.h"
#include "orders/boutique_livreur.h"
#include "orders_fixture.h"
#include "roles/default_role_permissions.h"
#include "support/session_world.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace orders_fixture;

namespace {

// A number is accepted when, without separators and an optional 224 prefix or leading 0, nine
// digits beginning with 6 remain. Anything else gives nullopt, not a best guess.
TEST(BoutiqueLivreurTelephone, TheNationalFormAndWhatIsRefused) {
    struct Case {
        const char* input;
        std::optional<QString> stored;
    };
    // Taking the last nine digits would not do: "+33 6 12 34 56 78" ends in 612345678 and
    // "1620000000" in 620000000, both of which look valid. What stands before the nine digits has
    // to be a known prefix.
    const std::vector<Case> cases = {
        {"620 00 00 00", "620000000"},
        {"+224 620 00 00 00", "620000000"},
        {"00224620000000", "620000000"},
        {"0620000000", "620000000"},
        {"224620000000", "620000000"},
        {"(+224) 620-00.00.00", "620000000"},
        {"6200000", std::nullopt},         // 7 digits
        {"62000000", std::nullopt},        // 8 digits
        {"520000000", std::nullopt},       // nine not beginning with 6
        {"1234220000000", std::nullopt},   // 13 digits whose last nine begin with 2
        {"+33 6 12 34 56 78", std::nullopt},  // another country's: never a stranger's Guinean number
        {"1620000000", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(normalizeLivreurTelephone(QString::fromUtf8(c.input)), c.stored);
    }
}

TEST(BoutiqueLivreurRecord, ADocumentWithoutActifIsActiveAndTextsComeAsText) {
    // The phone is stored as a number and must still read as text. A missing company reads as
    // empty text, and a missing flag as active, so older or partial records stay usable.
    const BoutiqueLivreur l = BoutiqueLivreur::fromJson("L1", Map{{"nom", "Sory"}, {"telephone", 620000011}, {"boutique_id", "b1"}});
    EXPECT_TRUE(l.actif);
    EXPECT_EQ(l.telephone, "620000011");
    EXPECT_EQ(l.entrepriseId, "");
    EXPECT_FALSE(BoutiqueLivreur::fromJson("L2", Map{{"actif", false}}).actif);
    EXPECT_TRUE(BoutiqueLivreur::fromJson("L3", Map{{"actif", "non"}}).actif) << "only the boolean false switches off";
}

class BoutiqueLivreurTest : public ::testing::Test {
protected:
    void SetUp() override {
        useSession(world);
        // The application's declarations: the list by name must run on them.
        declareApplicationIndexes(*world.local);
        shop = Boutique::fromJson("b1", shopCopy());
    }
    // The same user each time but for the role, so a difference in what is allowed comes from the
    // role alone.
    static std::optional<Utilisateur> userWith(const QString& role) {
        return Utilisateur::fromJson("u1", Map{{"nom", "Awa"}, {"code", "1234"}, {"role", role}});
    }
    Map stored(const QString& id) { return await(world.db().collection("boutique_livreurs").doc(id).get()).data(); }
    // Create, update and remove return without being awaited, so their writes are given a few
    // turns of the event loop before a test reads the store.
    void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    static QStringList terms(const Map& m) {
        QStringList out;
        for (const Value& v : m.value("search_terme").toArray()) out << v.toString();
        return out;
    }

    // Declared before the members built for it, so it outlives them.
    TestWorld world;
    Boutique shop;
    const RolePermissions& roles = builtInRolePermissions();
    const std::optional<Utilisateur> admin = userWith(RoleNames::administrateur);
};

}  // namespace

TEST_F(BoutiqueLivreurTest, CreatedWithTheNationalFormTheShopAndTheSearchTermsOfWhatWasTyped) {
    // The reference comes back at once, so its id is known before settle() lets the write land.
    // The name is trimmed and the phone cut to nine digits, while the search terms are made from
    // the typed text: "+224" is found there but not in the stored phone.
    const docdb::DocumentReference ref = BoutiqueLivreur::create(world.db(), world.guard(), admin, roles, shop, "  Sory Camara ", "+224 620 00 00 11");
    settle();
    const Map m = stored(ref.id());
    EXPECT_EQ(m.value("nom"), Value("Sory Camara"));
    EXPECT_EQ(m.value("telephone"), Value("620000011"));
    EXPECT_EQ(m.value("boutique_id"), Value("b1"));
    EXPECT_EQ(m.value("entreprise_id"), Value("e1"));
    EXPECT_EQ(m.value("actif"), Value(true));
    EXPECT_TRUE(m.contains("created_at"));
    EXPECT_TRUE(m.contains("updated_at"));
    EXPECT_TRUE(terms(m).contains("sory")) << terms(m).join(",").toStdString();
    EXPECT_TRUE(terms(m).contains("+224")) << "the phone as typed";

    try {
        // The refusal is thrown by the call itself, so the caller can show it without waiting for
        // a write.
        BoutiqueLivreur::create(world.db(), world.guard(), admin, roles, shop, "Alpha", "+33 6 12 34 56 78");
        FAIL() << "a foreign number is refused";
    } catch (const dorvik::Error& e) {
        EXPECT_EQ(e.translationKey(), "invalid_phone");
    }
}

TEST_F(BoutiqueLivreurTest, TheFlagAloneLeavesTheSearchTermsTheNameRebuildsThemWithTheStoredPhone) {
    // "old" is a term that no rebuild from this name and phone would give, so its survival shows
    // that changing the flag leaves the terms alone.
    await(world.db().collection("boutique_livreurs").doc("L1").set(
        Map{{"nom", "Sory"}, {"telephone", "620000011"}, {"boutique_id", "b1"}, {"search_terme", Array{Value("old")}}}));
    const BoutiqueLivreur l = BoutiqueLivreur::fromJson("L1", stored("L1"));
    ASSERT_TRUE(l.actif) << "no actif stored";
    l.update(world.db(), world.guard(), admin, roles, Map{{"actif", !l.actif}});
    settle();
    EXPECT_EQ(stored("L1").value("actif"), Value(false));
    EXPECT_EQ(terms(stored("L1")), QStringList{"old"});

    // Only the name is passed. The phone in "mamadou 620000011" has to come from the record, or
    // the person could no longer be found by number after a rename.
    l.update(world.db(), world.guard(), admin, roles, Map{{"nom", "Mamadou"}});
    settle();
    const QStringList rebuilt = terms(stored("L1"));
    EXPECT_TRUE(rebuilt.contains("mamadou 620000011")) << rebuilt.join(",").toStdString();

    // An update normalizes as a creation does: the 00224 prefix and the spaces go before storing.
    l.update(world.db(), world.guard(), admin, roles, Map{{"telephone", "00224 620 00 00 22"}});
    settle();
    EXPECT_EQ(stored("L1").value("telephone"), Value("620000022"));
    EXPECT_THROW(l.update(world.db(), world.guard(), admin, roles, Map{{"telephone", "52000000"}}), dorvik::Error);
    // Null is refused like the eight-digit number above: an update can't be used to clear the
    // phone. The last check shows that neither attempt replaced the stored one.
    EXPECT_THROW(l.update(world.db(), world.guard(), admin, roles, Map{{"telephone", Value()}}), dorvik::Error);
    settle();
    EXPECT_EQ(stored("L1").value("telephone"), Value("620000022"));
}

TEST_F(BoutiqueLivreurTest, WithoutTheStorefrontsRightNothingIsWritten) {
    await(world.db().collection("boutique_livreurs").doc("L1").set(Map{{"nom", "Sory"}, {"telephone", "620000011"}, {"boutique_id", "b1"}}));
    const BoutiqueLivreur l = BoutiqueLivreur::fromJson("L1", stored("L1"));
    // A cashier, a role named "Manager" and nobody signed in: a missing user is refused like one
    // without the right.
    for (const std::optional<Utilisateur>& who : {userWith(RoleNames::caissier), userWith("Manager"), std::optional<Utilisateur>()}) {
        SCOPED_TRACE(who ? who->role.value_or(QString()).toStdString() : std::string("nobody"));
        // True only for access_denied. A write that goes through, or one refused for another
        // reason, gives false and fails the test.
        const auto denied = [](const std::function<void()>& write) {
            try {
                write();
            } catch (const dorvik::Error& e) {
                return e.translationKey() == "access_denied";
            }
            return false;
        };
        // mayWrite() has to agree with the writes, since a screen may ask it before offering them.
        EXPECT_FALSE(BoutiqueLivreur::mayWrite(who, roles));
        EXPECT_TRUE(denied([&] { BoutiqueLivreur::create(world.db(), world.guard(), who, roles, shop, "Alpha", "620000012"); }));
        EXPECT_TRUE(denied([&] { l.update(world.db(), world.guard(), who, roles, Map{{"actif", false}}); }));
        EXPECT_TRUE(denied([&] { l.remove(world.db(), world.guard(), who, roles); }));
    }
    // Lets a write that got past the check land before the store is read. One document means no
    // creation and no removal, and the absent flag means no update.
    settle();
    EXPECT_EQ(await(world.db().collection("boutique_livreurs").get()).docs().size(), 1u);
    EXPECT_FALSE(stored("L1").contains("actif"));
    // The same removal works for an administrator, so the refusals above came from the right and
    // not from the record.
    l.remove(world.db(), world.guard(), admin, roles);
    settle();
    EXPECT_FALSE(await(world.db().collection("boutique_livreurs").doc("L1").get()).exists());
}

TEST_F(BoutiqueLivreurTest, TheShopsPeopleByNameOnTheDeclaredIndex) {
    // Stored as Sory then Alpha, with ids in that order too, so the result can only be
    // alphabetical by sorting on the name. Binta belongs to b2 and must not appear.
    for (const auto& [id, nom, shopId] : {std::tuple{"L1", "Sory", "b1"}, std::tuple{"L2", "Alpha", "b1"}, std::tuple{"L3", "Binta", "b2"}})
        await(world.db().collection("boutique_livreurs").doc(id).set(Map{{"nom", nom}, {"boutique_id", shopId}, {"actif", true}}));
    QStringList names;
    const docdb::QuerySnapshot snap = await(BoutiqueLivreur::paginate(world.db(), "b1").get());
    for (const auto& d : snap.docs()) names << d.data().value("nom").toString();
    EXPECT_EQ(names, (QStringList{"Alpha", "Sory"}));
}
