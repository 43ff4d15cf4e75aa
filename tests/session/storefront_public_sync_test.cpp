// The public shop document and its custom-domain mapping, kept in step with the shop on the
// embedded store.
#include "app_indexes/application_indexes.h"
#include "session/boutique.h"
#include "session/storefront_public_sync.h"

#include "docdb/json.h"
#include "docdb/local_client.h"
#include "support/faulty_client.h"
#include "support/session_world.h"
#include "support/test_util.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

class StorefrontPublicSyncTest : public ::testing::Test {
protected:
    // Runs before each test, so the queries made by the sync and by ids() meet a store that
    // already has the application's indexes declared.
    void SetUp() override {
        useSession(world);
        declareApplicationIndexes(*world.local);
    }

    Map doc(const QString& path) { return await(world.db().doc(path).get()).data(); }
    // Kept apart from doc() so that a removed document can be told from an empty one.
    bool exists(const QString& path) { return await(world.db().doc(path).get()).exists(); }
    void put(const QString& path, const Map& data) { await(world.db().doc(path).set(data)); }
    QStringList ids(const QString& collection) {
        QStringList out;
        const docdb::QuerySnapshot snap = await(world.db().collection(collection).get());
        for (const auto& d : snap.docs()) out << d.id();
        // Sorted so that the expected lists do not depend on the order in which the query returns
        // documents.
        out.sort();
        return out;
    }

    static Map site(Map more = {}) {
        // Active with a slug, the state in which a shop is published. An entry of more replaces
        // the default under the same key, so passing actif false keeps the slug.
        Map m{{"actif", true}, {"slug", "kaloum"}};
        for (const auto& [k, v] : more) m.insert(k, v);
        return m;
    }
    // The shop's document in "boutiques", with its secrets, as the embedded store holds it.
    static Map shopDoc(Map more = {}) {
        // Replacement is by top-level key only: a site_web in more takes the place of the whole
        // settings map. Tests that change one setting therefore wrap it in site(), which puts
        // actif and slug back.
        Map m{{"nom", "Kaloum"},
              {"telephone", "620 00 00 00"},
              {"entreprise", Map{{"id", "E1"}, {"nom", "Sow SARL"}}},
              {"token", "sms-secret"},
              {"sid", "sid-1"},
              {"sender_name", "KALOUM"},
              {"djomy_client_id", "client-1"},
              {"djomy_client_secret", "djomy-secret"},
              {"site_web", site()}};
        for (const auto& [k, v] : more) m.insert(k, v);
        return m;
    }
    // Gives the record as stored at the time of the call. A test that needs the shop as it was
    // before a change must call this ahead of the next put.
    Boutique stored(const QString& id = "B1") { return Boutique::fromJson(id, doc("boutiques/" + id)); }
    // Each waits for the writes it started.
    void sync(const Boutique& shop) {
        await(StorefrontPublicSync::syncBoutique(world.db(), world.guard(), shop));
        settlePosted();
    }
    void patch(const Boutique& held, const Map& p) {
        // held is the record known to the caller and p holds just the changed keys. The patch is
        // laid over the stored shop, with held used when that document is absent.
        await(StorefrontPublicSync::applyBoutiquePatch(world.db(), world.guard(), held, p));
        settlePosted();
    }

    // The faulty option provides the client whose reads and commits are counted through
    // world.faulty; the start time is fixed.
    TestWorld world{{.start = QDateTime(QDate(2026, 3, 5), QTime(9, 30)), .faulty = true}};
};

// Every text anywhere in a value, keys included.
void collectTexts(const Value& v, QStringList& out) {
    // Walks maps and arrays to the bottom. Keys are collected as well as values, so a forbidden
    // field name is found even when its value is harmless; {"a": ["x", 1]} gives "a" and "x", the
    // number being skipped.
    if (v.isMap()) {
        for (const auto& [k, inner] : v.toMap()) {
            out << k;
            collectTexts(inner, out);
        }
    } else if (v.isArray()) {
        for (const auto& e : v.toArray()) collectTexts(e, out);
    } else if (v.isString()) {
        out << v.toString();
    }
}

}  // namespace

TEST_F(StorefrontPublicSyncTest, APatchWithoutATriggerKeyWritesNothing) {
    put("boutiques/B1", shopDoc());
    put("boutiques_public/B1", Map{{"nom", "Avant"}});
    const Boutique held = stored();
    // Cleared after the setup, whose own puts and read would otherwise be counted along with the
    // patch.
    world.faulty->resetCalls();
    patch(held, Map{{"tva", 18}});
    // No read at all means that the choice to do nothing is taken from the patch's keys alone. The
    // counts are checked before doc() and ids() are called, as those read too.
    EXPECT_EQ(world.faulty->calls(docdb::FaultyClient::Kind::DocumentRead), 0);
    EXPECT_EQ(world.faulty->calls(docdb::FaultyClient::Kind::QueryRead), 0);
    EXPECT_EQ(world.faulty->calls(docdb::FaultyClient::Kind::Commit), 0);
    EXPECT_EQ(doc("boutiques_public/B1"), (Map{{"nom", "Avant"}}));
    EXPECT_TRUE(ids("domaines_vitrine").isEmpty());
}

TEST_F(StorefrontPublicSyncTest, ARenameRepublishesUnderTheNameUnlessATitleIsSet) {
    struct Case {
        const char* name;
        Value titre;
        QString published;
    };
    // A null title and one made of blanks both fall back to the shop's name. " Chez Awa " wins
    // over the new name and is published trimmed.
    for (const Case& c : {Case{"no title", Value(), "Kaloum Centre"}, Case{"a blank title", Value("  "), "Kaloum Centre"},
                          Case{"a title", Value(" Chez Awa "), "Chez Awa"}}) {
        SCOPED_TRACE(c.name);
        put("boutiques/B1", shopDoc({{"site_web", site({{"titre", c.titre}})}}));
        // Read before the rename is stored, so the patch meets an old record and a new document,
        // as it does after a save.
        const Boutique held = stored();
        put("boutiques/B1", shopDoc({{"nom", "Kaloum Centre"}, {"site_web", site({{"titre", c.titre}})}}));
        patch(held, Map{{"nom", "Kaloum Centre"}});
        EXPECT_EQ(doc("boutiques_public/B1").value("nom"), Value(c.published));
    }
}

// The table of the document: what each field takes from the shop and its settings.
TEST_F(StorefrontPublicSyncTest, TheDocumentTakesEachFieldFromTheShopAndItsSettings) {
    struct Case {
        const char* name;
        Map shop;  // over shopDoc()
        Map expected;
    };
    // Each switch needs both sides. With suivre_livraison false, two delivery switches that are on
    // are both published off; with it true, the site's false and true pass through as they are.
    // Online payment needs the site's switch and both halves of the pair, so an empty secret turns
    // off payment and card alike. A text left blank on both sides is published as null and not as
    // "".
    const std::vector<Case> cases = {
        {"the site's telephone, trimmed", {{"site_web", site({{"telephone", " 622 11 "}})}}, {{"telephone", "622 11"}}},
        {"a blank site telephone: the shop's", {{"site_web", site({{"telephone", "  "}})}}, {{"telephone", "620 00 00 00"}}},
        {"both blank: null", {{"telephone", " "}, {"site_web", site({{"telephone", ""}})}}, {{"telephone", Value()}}},
        {"delivery switches without the shop's deliveries",
         {{"suivre_livraison", false}, {"site_web", site({{"livraison_actif", true}, {"paiement_livraison_actif", true}})}},
         {{"livraison_actif", false}, {"paiement_livraison_actif", false}}},
        {"delivery switches with the shop's deliveries",
         {{"suivre_livraison", true}, {"site_web", site({{"livraison_actif", false}, {"paiement_livraison_actif", true}})}},
         {{"livraison_actif", false}, {"paiement_livraison_actif", true}}},
        {"slug, footer, delay and domain trimmed",
         {{"site_web", site({{"slug", " Kaloum "}, {"footer_texte", "  "}, {"delai_livraison_defaut", " 24h "},
                             {"domaine_personnalise", " Shop.Test "}, {"domaine_statut", "pending"}})}},
         {{"slug", "kaloum"}, {"footer_texte", Value()}, {"delai_livraison_defaut", "24h"},
          {"domaine_personnalise", "shop.test"}, {"domaine_statut", "pending"}}},
        {"online payment: the site's switch and a ready pair, the card with the shop's",
         {{"djomy_carte_actif", true}, {"site_web", site({{"djomy_actif", true}})}},
         {{"djomy_actif", true}, {"djomy_carte_actif", true}}},
        {"online payment without a secret for the id", {{"djomy_client_secret", ""}, {"site_web", site({{"djomy_actif", true}})}},
         {{"djomy_actif", false}, {"djomy_carte_actif", false}}},
        {"an incomplete SMS account", {{"sid", " "}}, {{"sms_actif", false}}},
        {"a complete SMS account", {}, {{"sms_actif", true}, {"entreprise_id", "E1"}, {"boutique_id", "B1"}, {"actif", true}}},
        {"the business type trimmed", {{"type_activite", " Fleuriste "}}, {{"boutique_type", "Fleuriste"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed between cases because a sync keeps fields it does not write; a value left by the
        // previous case could otherwise pass for this one's.
        await(world.db().doc("boutiques_public/B1").remove());
        put("boutiques/B1", shopDoc(c.shop));
        sync(stored());
        const Map published = doc("boutiques_public/B1");
        // The default "<absent>" separates a missing field from one written as null, which the
        // "both blank" case relies on.
        for (const auto& [k, v] : c.expected) EXPECT_EQ(published.value(k, Value("<absent>")), v) << k.toStdString();
    }
}

TEST_F(StorefrontPublicSyncTest, NoSecretTokenNorDnsRecordIsPublished) {
    // Also what an earlier copy of the whole settings left behind.
    put("boutiques_public/B1", Map{{"site_web", Map{{"domaine_verification_token", "private-verif"}}}, {"token", "private-tok"}});
    // The planted confidential values carry "private" or "secret" in their text, so one search
    // below covers them wherever they might have been copied.
    put("boutiques/B1", shopDoc({{"site_web", site({{"domaine_personnalise", "shop.test"}, {"domaine_statut", "verified"},
                                                    {"domaine_verification_token", "private-verif"},
                                                    {"domaine_dns_records", docdb::Array{Value(Map{{"type", "TXT"}, {"host", "_dorvik-verify"}, {"value", "private-dns"}})}},
                                                    {"sms_templates", Map{{"expedition", "private-sms"}}},
                                                    {"mode_commande", "private-mode"}})}}));
    // The patch touches just the title, yet the republished document must also lose the old
    // site_web and token fields stored above.
    patch(stored(), Map{{"site_web", Map{{"titre", "Kaloum"}}}});
    QStringList texts;
    collectTexts(Value(doc("boutiques_public/B1")), texts);
    // The verified domain makes the sync write a mapping as well, so that second public document
    // is searched too.
    collectTexts(Value(doc("domaines_vitrine/shop.test")), texts);
    // Guards the loop: with nothing published there would be no texts and the checks would pass
    // without testing anything.
    ASSERT_FALSE(texts.isEmpty());
    for (const QString& t : texts) {
        EXPECT_FALSE(t.contains("private") || t.contains("secret")) << t.toStdString();
        // Field names are compared whole, as a search for a part such as "sid" or "token" could
        // hit an unrelated longer text.
        for (const char* key : {"token", "sid", "sender_name", "djomy_client_id", "site_web", "domaine_verification_token",
                                "domaine_dns_records", "sms_templates", "mode_commande", "prix_achat"})
            EXPECT_NE(t, QString(key));
    }
}

// From the copy a till holds (no secrets, their markers), whether that copy is the embedded
// store's own form or the shared server's.
TEST_F(StorefrontPublicSyncTest, AShopWithItsOwnSmsAccountPublishesItFromAnEmbeddedCopy) {
    put("boutiques/B1", shopDoc());
    // toJson leaves the token out, as the next line asserts, so sms_actif cannot be worked out
    // from the token itself and has to come from a marker.
    const Map embedded = stored().toJson();
    ASSERT_FALSE(embedded.contains("token"));
    // The server's form of the same shop: the two secrets are taken out and a "_set" flag stands
    // for each.
    Map serverCopy = shopDoc();
    serverCopy.remove("token");
    serverCopy.remove("djomy_client_secret");
    serverCopy.insert("token_set", true);
    serverCopy.insert("djomy_client_secret_set", true);
    for (const Map& copy : {embedded, serverCopy}) {
        // Without this the document published from the first copy could satisfy the check on the
        // second.
        await(world.db().doc("boutiques_public/B1").remove());
        sync(Boutique::fromJson("B1", copy));
        EXPECT_EQ(doc("boutiques_public/B1").value("sms_actif"), Value(true));
    }
}

TEST_F(StorefrontPublicSyncTest, ShopWithoutCoordinatesPublishesNoneAndKeepsEarlierOnes) {
    // The shop below has neither coordinates nor a business type. The sync must leave these
    // earlier values alone and not overwrite them with null.
    put("boutiques_public/B1", Map{{"latitude", 9.5}, {"longitude", -13.7}, {"boutique_type", "Fleuriste"}});
    put("boutiques/B1", shopDoc());
    sync(stored());
    const Map published = doc("boutiques_public/B1");
    EXPECT_EQ(published.value("latitude"), Value(9.5));
    EXPECT_EQ(published.value("longitude"), Value(-13.7));
    EXPECT_EQ(published.value("boutique_type"), Value("Fleuriste"));
    // B2 has no earlier public document, so the same fields must be absent from it altogether, not
    // present as null.
    put("boutiques/B2", shopDoc());
    sync(stored("B2"));
    EXPECT_FALSE(doc("boutiques_public/B2").contains("latitude"));
    EXPECT_FALSE(doc("boutiques_public/B2").contains("boutique_type"));
}

TEST_F(StorefrontPublicSyncTest, OnlyAVerifiedDomainIsMappedAndAChangedOneMoves) {
    // The statuses "active" and "verified" both lead to a mapping, and "pending" does not. The
    // mapping's id is the domain in lower case.
    put("boutiques/B1", shopDoc({{"site_web", site({{"domaine_personnalise", "Old.Test"}, {"domaine_statut", "active"}})}}));
    sync(stored());
    // updated_at is copied from the document itself, so the comparison fixes the other three
    // fields and the full set of keys without depending on the time.
    EXPECT_EQ(doc("domaines_vitrine/old.test"),
              (Map{{"boutique_id", "B1"}, {"slug", "kaloum"}, {"actif", true}, {"updated_at", doc("domaines_vitrine/old.test").value("updated_at")}}));
    EXPECT_FALSE(doc("domaines_vitrine/old.test").contains("type"));

    put("boutiques/B1", shopDoc({{"site_web", site({{"domaine_personnalise", "www.New.test"}, {"domaine_statut", "verified"}})}}));
    sync(stored());
    EXPECT_EQ(ids("domaines_vitrine"), QStringList{"new.test"});

    put("boutiques/B1", shopDoc({{"site_web", site({{"domaine_personnalise", "pending.test"}, {"domaine_statut", "pending"}})}}));
    sync(stored());
    EXPECT_TRUE(ids("domaines_vitrine").isEmpty());
    // The unverified domain and its status stay visible in the public document although no mapping
    // exists for them.
    EXPECT_EQ(doc("boutiques_public/B1").value("domaine_personnalise"), Value("pending.test"));
    EXPECT_EQ(doc("boutiques_public/B1").value("domaine_statut"), Value("pending"));
}

TEST_F(StorefrontPublicSyncTest, AnInactiveSiteRemovesTheDocumentItsMappingsAndItsProducts) {
    put("boutiques/B1", shopDoc({{"site_web", site({{"domaine_personnalise", "shop.test"}, {"domaine_statut", "active"}})}}));
    sync(stored());
    // A second mapping of B1, neither its current domain nor active. It must go as well, so the
    // removal has to search by boutique_id and not by the domain in the settings.
    put("domaines_vitrine/old.test", Map{{"boutique_id", "B1"}, {"actif", false}});
    put("domaines_vitrine/other.test", Map{{"boutique_id", "B2"}, {"actif", true}});
    put("produits_vitrine/p1", Map{{"boutique_id", "B1"}, {"nom", "Riz"}});
    put("produits_vitrine/p2", Map{{"boutique_id", "B1"}, {"nom", "Huile"}});
    // The B2 entries here and above must survive, which shows that the removal stays within one
    // shop.
    put("produits_vitrine/p3", Map{{"boutique_id", "B2"}, {"nom", "Sucre"}});
    ASSERT_TRUE(exists("boutiques_public/B1"));

    // Taken while the site is still active, so held and the stored document disagree about actif
    // when the patch runs.
    const Boutique held = stored();
    put("boutiques/B1", shopDoc({{"site_web", site({{"actif", false}})}}));
    patch(held, Map{{"site_web", Map{{"actif", false}}}});
    EXPECT_FALSE(exists("boutiques_public/B1"));
    EXPECT_EQ(ids("domaines_vitrine"), QStringList{"other.test"});
    EXPECT_EQ(ids("produits_vitrine"), QStringList{"p3"});
}

TEST_F(StorefrontPublicSyncTest, AShopNamingNoEnterpriseOrWithUnreadableSettingsChangesNothing) {
    // Public data from an earlier sync, one document of each kind, so that a wrongful removal or
    // rewrite would show in any of the three collections.
    put("boutiques_public/B1", Map{{"nom", "Avant"}});
    put("domaines_vitrine/shop.test", Map{{"boutique_id", "B1"}, {"actif", true}});
    put("produits_vitrine/p1", Map{{"boutique_id", "B1"}});
    // Active with a slug, but no enterprise id.
    Map noEnterprise = shopDoc({{"entreprise", Map{{"nom", "Sans id"}}}});
    // A missing enterprise id stops the sync without unpublishing: the document is neither
    // rewritten nor removed.
    sync(Boutique::fromJson("B1", noEnterprise));
    // Inactive, read from settings of the wrong kind: defaults, which must not unpublish.
    const Boutique unreadable = Boutique::fromJson("B1", shopDoc({{"site_web", site({{"titre", 42}})}}));
    // Makes sure the number 42 as a title really gives unreadable settings; otherwise the sync
    // below would test an ordinary shop.
    ASSERT_TRUE(unreadable.siteWebUnreadable());
    sync(unreadable);
    EXPECT_EQ(doc("boutiques_public/B1"), (Map{{"nom", "Avant"}}));
    EXPECT_EQ(ids("domaines_vitrine"), QStringList{"shop.test"});
    EXPECT_EQ(ids("produits_vitrine"), QStringList{"p1"});
}

// The held record stands in for a shop document that cannot be read.
TEST_F(StorefrontPublicSyncTest, APatchPublishesFromTheHeldRecordWhenTheDocumentIsAbsent) {
    const Boutique held = Boutique::fromJson("B1", shopDoc());
    // The site_web part names only titre, so actif and slug have to come from held's settings for
    // the shop to be published. With the title null, the patched name "Kaloum 2" is the one shown.
    patch(held, Map{{"nom", "Kaloum 2"}, {"site_web", Map{{"titre", Value()}}}});
    EXPECT_EQ(doc("boutiques_public/B1").value("nom"), Value("Kaloum 2"));
}

// A field the patch deletes is gone from the shop the sync publishes.
TEST_F(StorefrontPublicSyncTest, AFieldThePatchDeletesIsNoLongerPublished) {
    put("boutiques/B1", shopDoc({{"adresse", "Kaloum, Conakry"}}));
    // Two ways to empty a field, a delete marker and a plain null. The first must be resolved
    // before publishing and not copied as a value.
    patch(stored(), Map{{"adresse", docdb::FieldValue::deleteField()}, {"telephone", Value()}});
    const Map published = doc("boutiques_public/B1");
    // A deleted address is still written, as null, so that it replaces an address published
    // earlier; leaving the key out would keep the old one.
    EXPECT_TRUE(published.contains("adresse") && published.value("adresse").isNull());
    EXPECT_TRUE(published.value("telephone").isNull());
}
