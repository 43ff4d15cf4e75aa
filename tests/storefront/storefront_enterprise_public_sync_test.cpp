// The enterprise's public page and its custom-domain mapping, on the embedded store.
#include "app_indexes/application_indexes.h"
#include "session/entreprise.h"
#include "storefront/storefront_enterprise_public_sync.h"

#include "docdb/local_client.h"
#include "support/session_world.h"
#include "support/test_util.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

class StorefrontEnterprisePublicSyncTest : public ::testing::Test {
protected:
    // The application's own indexes are declared before the first query, so the sync's lookups run
    // against the same index set as in the application.
    void SetUp() override {
        useSession(world);
        declareApplicationIndexes(*world.local);
    }

    Map doc(const QString& path) { return await(world.db().doc(path).get()).data(); }
    bool exists(const QString& path) { return await(world.db().doc(path).get()).exists(); }
    void put(const QString& path, const Map& data) { await(world.db().doc(path).set(data)); }
    // Sorted, so that a test can compare the whole collection without depending on the order the
    // query returns.
    QStringList ids(const QString& collection) {
        QStringList out;
        const docdb::QuerySnapshot snap = await(world.db().collection(collection).get());
        for (const auto& d : snap.docs()) out << d.id();
        out.sort();
        return out;
    }
    // Entries in more replace the defaults of the same key; passing {"actif", false} is how a test
    // switches the site off.
    static Map site(Map more = {}) {
        Map m{{"actif", true}, {"slug", " Groupe-Sow "}};
        for (const auto& [k, v] : more) m.insert(k, v);
        return m;
    }
    // The name and slug carry stray spaces and capitals so that the tests also cover their
    // clean-up on publication. The telephone and logo are the values a site without its own falls
    // back to.
    static Entreprise enterprise(Map siteWeb, Map more = {}) {
        Map m{{"nom", " Sow SARL "}, {"telephone", "620 11 22 33"}, {"logo", "https://img.test/e1.png"}, {"site_web", siteWeb}};
        for (const auto& [k, v] : more) m.insert(k, v);
        return Entreprise::fromJson("E1", m);
    }
    void sync(const Entreprise& e) {
        await(StorefrontEnterprisePublicSync::syncEntreprise(world.db(), world.guard(), e));
        // Awaiting ends with the sync itself; work it has posted to the event loop is run here, so
        // that reads after sync() see the settled state.
        settlePosted();
    }

    TestWorld world{{.start = QDateTime(QDate(2026, 3, 5), QTime(9, 30))}};
};

}  // namespace

TEST_F(StorefrontEnterprisePublicSyncTest, ListsThePublishedShopsWithTheirDefaults) {
    sync(enterprise(site()));
    Map published = doc("entreprises_public/E1");
    // Without a published shop the list is written as an empty array, so a reader of the page need
    // not handle a missing key.
    EXPECT_EQ(published.value("boutiques"), Value(docdb::Array{})) << "no published shop";
    EXPECT_EQ(published.value("slug"), Value("groupe-sow"));
    EXPECT_EQ(published.value("nom"), Value("Sow SARL"));
    EXPECT_EQ(published.value("entreprise_id"), Value("E1"));

    put("boutiques_public/B1", Map{{"boutique_id", "B1"}, {"entreprise_id", "E1"}, {"actif", true}, {"slug", " Kaloum "},
                                   {"nom", "Kaloum"}, {"latitude", 9.5}, {"longitude", Value()}});
    // Without a slug a shop has no address on the page and is left out. With B4 inactive and B5
    // belonging to E2, only B1 and B3 of the five remain.
    put("boutiques_public/B2", Map{{"entreprise_id", "E1"}, {"actif", true}, {"nom", "Sans slug"}});
    put("boutiques_public/B3", Map{{"entreprise_id", "E1"}, {"actif", true}, {"slug", "matam"}, {"devise", "XOF"},
                                   {"afficher_prix", false}});
    put("boutiques_public/B4", Map{{"entreprise_id", "E1"}, {"actif", false}, {"slug", "ferme"}});
    put("boutiques_public/B5", Map{{"entreprise_id", "E2"}, {"actif", true}, {"slug", "ailleurs"}});
    sync(enterprise(site()));
    const docdb::Array shops = doc("entreprises_public/E1").value("boutiques").toArray();
    ASSERT_EQ(shops.size(), 2u);
    // The order of the published shops is not promised, so each is picked by its id. Should
    // neither match, the second is taken and the expectations below fail.
    const Map kaloum = shops[0].toMap().value("boutique_id") == Value("B1") ? shops[0].toMap() : shops[1].toMap();
    const Map matam = shops[0].toMap().value("boutique_id") == Value("B3") ? shops[0].toMap() : shops[1].toMap();
    EXPECT_EQ(kaloum.value("slug"), Value("kaloum"));
    EXPECT_EQ(kaloum.value("devise"), Value("GNF"));
    EXPECT_EQ(kaloum.value("afficher_prix"), Value(true));
    EXPECT_EQ(kaloum.value("latitude"), Value(9.5));
    EXPECT_FALSE(kaloum.contains("longitude")) << "a null coordinate is left out";
    // A missing telephone is published as an explicit null, unlike a null coordinate, whose key is
    // dropped.
    EXPECT_TRUE(kaloum.contains("telephone") && kaloum.value("telephone").isNull());
    EXPECT_EQ(matam.value("boutique_id"), Value("B3")) << "the document's id without its own";
    EXPECT_EQ(matam.value("devise"), Value("XOF"));
    EXPECT_EQ(matam.value("afficher_prix"), Value(false));
}

TEST_F(StorefrontEnterprisePublicSyncTest, TheLogoAndTelephoneFallBackToTheEnterprises) {
    struct Case {
        const char* name;
        Map site;
        Value logo, telephone;
    };
    // Only an absent site logo falls back to the enterprise's. An empty one is a choice to show
    // none and is published as "", as the second case expects.
    for (const Case& c : {Case{"no site logo nor telephone", site(), Value("https://img.test/e1.png"), Value("620 11 22 33")},
                          Case{"an empty site logo", site({{"logo", ""}, {"telephone", " 622 "}}), Value(""), Value("622")},
                          Case{"a site logo", site({{"logo", "https://img.test/site.png"}}), Value("https://img.test/site.png"),
                               Value("620 11 22 33")}}) {
        SCOPED_TRACE(c.name);
        sync(enterprise(c.site));
        EXPECT_EQ(doc("entreprises_public/E1").value("logo"), c.logo);
        EXPECT_EQ(doc("entreprises_public/E1").value("telephone"), c.telephone);
    }
}

// Merged as the document is, a text left out would stay published after it was cleared.
TEST_F(StorefrontEnterprisePublicSyncTest, AClearedLegalTextFooterOrDomainIsNullAfterTheNextSync) {
    sync(enterprise(site({{"footer_texte", " Merci "}, {"cgv", "<p>Conditions</p>"}, {"mentions_legales", "<p>Sow SARL</p>"},
                          {"domaine_personnalise", "Sow.Test"}, {"domaine_statut", "pending"}})));
    Map published = doc("entreprises_public/E1");
    EXPECT_EQ(published.value("footer_texte"), Value("Merci"));
    EXPECT_EQ(published.value("cgv"), Value("<p>Conditions</p>"));
    EXPECT_EQ(published.value("domaine_personnalise"), Value("sow.test"));

    // Four ways of being cleared meet here: a blank text, HTML with nothing visible in it, a null,
    // and keys that are simply gone, such as both domain keys. Each has to end as a written null.
    sync(enterprise(site({{"footer_texte", "  "}, {"cgv", "<p> </p>"}, {"mentions_legales", Value()}})));
    published = doc("entreprises_public/E1");
    for (const char* key : {"footer_texte", "mentions_legales", "cgv", "politique_confidentialite", "politique_retours",
                            "domaine_personnalise", "domaine_statut"}) {
        // Presence is asserted before the value, so that a key left out cannot pass for a null
        // that was written.
        ASSERT_TRUE(published.contains(key)) << key;
        EXPECT_TRUE(published.value(key).isNull()) << key;
    }
}

TEST_F(StorefrontEnterprisePublicSyncTest, AVerifiedDomainIsMappedAndAnInactiveSiteRemovesOnlyTheEnterprisesOwn) {
    sync(enterprise(site({{"domaine_personnalise", "www.Sow.test"}, {"domaine_statut", "verified"}})));
    const Map mapping = doc("domaines_vitrine/sow.test");
    EXPECT_EQ(mapping.value("type"), Value("entreprise"));
    EXPECT_EQ(mapping.value("entreprise_id"), Value("E1"));
    EXPECT_EQ(mapping.value("slug"), Value("groupe-sow"));
    EXPECT_EQ(mapping.value("actif"), Value(true));
    // The exact key list guards the mapping's shape: a field added by mistake, such as a
    // boutique_id, would change whose domain it is.
    EXPECT_EQ(mapping.keys(), (QStringList{"type", "entreprise_id", "slug", "actif", "updated_at"}));

    // One mapping for each situation: an older inactive one of E1, a shop's and another
    // enterprise's. The shop belongs to E1, but its mapping carries only a boutique_id and so is
    // not the enterprise's to remove.
    put("domaines_vitrine/old.test", Map{{"type", "entreprise"}, {"entreprise_id", "E1"}, {"actif", false}});
    put("domaines_vitrine/shop.test", Map{{"boutique_id", "B1"}, {"actif", true}});
    put("domaines_vitrine/autre.test", Map{{"type", "entreprise"}, {"entreprise_id", "E2"}, {"actif", true}});
    put("boutiques_public/B1", Map{{"entreprise_id", "E1"}, {"actif", true}, {"slug", "kaloum"}});
    // This site no longer names a domain, so the mappings to delete have to be found by their
    // owner. Both sow.test and old.test go, and the other two remain.
    sync(enterprise(site({{"actif", false}})));
    EXPECT_FALSE(exists("entreprises_public/E1"));
    EXPECT_EQ(ids("domaines_vitrine"), (QStringList{"autre.test", "shop.test"}));
    EXPECT_TRUE(exists("boutiques_public/B1")) << "the shops' own documents stay";
}

// The enterprise's save through the storefront: the update, then its page follows.
TEST_F(StorefrontEnterprisePublicSyncTest, AnEnterpriseSaveRepublishesItsPage) {
    put("entreprises/E1", Map{{"nom", "Sow SARL"}, {"site_web", site({{"titre", "Ancien"}})}});
    const Entreprise held = Entreprise::fromJson("E1", doc("entreprises/E1"));
    await(StorefrontEnterprisePublicSync::updateEntreprise(world.sessionServices(), held,
                                                           Map{{"site_web", site({{"titre", "Groupe Sow"}})}}));
    // The save returns before the page is rewritten, hence the wait. The published name becomes
    // the site's titre, "Groupe Sow", ahead of the enterprise's nom, "Sow SARL".
    ASSERT_TRUE(waitUntil([&] { return doc("entreprises_public/E1").value("nom") == Value("Groupe Sow"); }, "the republished page"));
    EXPECT_EQ(doc("entreprises/E1").value("site_web").toMap().value("titre"), Value("Groupe Sow"));
    // A change that is none of the page's writes nothing.
    await(world.db().doc("entreprises_public/E1").remove());
    await(StorefrontEnterprisePublicSync::applyEntreprisePatch(world.db(), world.guard(), held, Map{{"adresse", "Conakry"}}));
    // An absence cannot be waited for, so posted work is run to its end before checking that
    // nothing was written.
    settlePosted();
    EXPECT_FALSE(exists("entreprises_public/E1"));
}
