// The storefront settings on the shared server: "site_web" of a shop and of an enterprise is
// the storefront managers' alone, whatever right edits the rest of the record, on both engines.
#include "app_indexes/application_indexes.h"
#include "document_api_fixture.h"

using namespace docdb;
using namespace docapi;

namespace {

// Sets three users of enterprise A, all attached to shop sa, against the same shop and enterprise
// records. SetUp gives each a different role, so when one write gets different answers, the roles
// explain it. The storefront user may change "site_web" but not the shop's name, the settings user
// the reverse, and the cashier is refused "site_web" on both records. Steps within a test build on
// each other: the last checks read values that earlier commits left.
class StorefrontSettingsSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        const auto role = [&](const char* id, Array permissions) {
            seed(QStringLiteral("roles/") + id,
                 Map{{"nom", id}, {"permissions", permissions}, {"entreprise", entrepriseOf("A")}, {"is_system", false}});
        };
        role("Vitrine", names({"gererSiteVitrine", "consulterSiteVitrine"}));
        role("Reglages", names({"configurerLesParametres", "ajouterModifierPointDeVente", "ajouterModifierEntreprises"}));
        role("Caisse", names({"vendreDesProduits"}));
        // The argument r has to repeat an id given to role() above, since that name is what links
        // a user to a set of permissions.
        const auto user = [&](const char* email, const char* code, const char* r) {
            return tokenFor(makeUser(email, "secret", "A", Map{{"code", code}, {"role", r}, {"status", true}, {"boutique", shopOf("sa")}}));
        };
        storefront = user("vitrine@dorvik.test", "3001", "Vitrine");
        settings = user("reglages@dorvik.test", "3002", "Reglages");
        cashier = user("caisse@dorvik.test", "3003", "Caisse");
    }
    // An Update leaves the fields it does not name in place: the rename of the shop below keeps
    // its "site_web".
    static Write update(const QString& path, const Map& data) { return Write{Write::Kind::Update, path, data, {}}; }
    static Write set(const QString& path, const Map& data) { return Write{Write::Kind::Set, path, data, {}}; }
    static Map site(bool actif) { return Map{{"actif", actif}, {"slug", "boutique-a"}, {"titre", "Boutique A"}}; }

    QString storefront, settings, cashier;
};

}  // namespace

TEST_P(StorefrontSettingsSharedTest, OnlyTheStorefrontRightChangesTheShopsSettings) {
    // The settings page's save: the map, the two flags beside it, and the shop's public copy.
    const std::vector<Write> save{update("boutiques/sa", Map{{"site_web", site(true)}, {"djomy_vitrine_actif", false}, {"suivre_livraison", true}}),
                                  set("boutiques_public/sa", Map{{"slug", "boutique-a"}, {"actif", true}, {"entreprise_id", "A"}, {"boutique_id", "sa"}})};
    EXPECT_EQ(commit(save, cashier).status, 403);
    // The commit gets one status for its whole list, so 200 means that both the shop record and
    // its public copy were open to this user.
    const Answer landed = commit(save, storefront);
    EXPECT_EQ(landed.status, 200) << landed.body.value("message").toString().toStdString();
    EXPECT_EQ(stored("boutiques/sa").value("site_web").toMap().value("actif"), Value(true));
    EXPECT_EQ(stored("boutiques/sa").value("suivre_livraison"), Value(true));

    // Who edits the shop but not its storefront keeps his other fields, not "site_web".
    EXPECT_EQ(commit({update("boutiques/sa", Map{{"site_web", site(false)}})}, settings).status, 403);
    EXPECT_EQ(commit({update("boutiques/sa", Map{{"nom", "Boutique A2"}})}, settings).status, 200);
    // The same user has just changed this same document, so the right is judged by the fields a
    // write touches and not by the document alone.
    EXPECT_EQ(commit({update("boutiques/sa", Map{{"nom", "Boutique A3"}})}, storefront).status, 403) << "only the storefront";
    // The value true dates from the storefront's save. The refused write carried false, so this
    // would turn false had it been applied.
    EXPECT_EQ(stored("boutiques/sa").value("site_web").toMap().value("actif"), Value(true));
}

TEST_P(StorefrontSettingsSharedTest, OnlyTheStorefrontRightChangesTheEnterprisesSettings) {
    const Write save = update("entreprises/A", Map{{"site_web", site(true)}});
    EXPECT_EQ(commit({save}, cashier).status, 403);
    // The settings role holds ajouterModifierEntreprises, and even that does not open "site_web"
    // of the enterprise.
    EXPECT_EQ(commit({save}, settings).status, 403);
    const Answer landed = commit({save}, storefront);
    EXPECT_EQ(landed.status, 200) << landed.body.value("message").toString().toStdString();
    EXPECT_EQ(stored("entreprises/A").value("site_web").toMap().value("slug"), Value("boutique-a"));
}

INSTANTIATE_TEST_SUITE_P(Engines, StorefrontSettingsSharedTest, ::testing::ValuesIn(testEngines()), engineName);
