/*
 * Tests shop, enterprise and user records against a local database, above all the copies made of
 * them. An enterprise update starts a follower that listens to its document and rewrites the copy
 * embedded in each of its shops; a shop update writes the shop and, when its storefront allows, a
 * public copy without secrets. Writes go on after the awaited call through the event loop, so
 * tests call spin() before they read the results. Session listeners are shared state, counted in
 * one test and cancelled as at sign-out. Queries take their enterprise or shop from the record
 * passed in or from the user in the local store.
 */
#include "app_indexes/application_indexes.h"
#include "session/boutique.h"
#include "session/entreprise.h"
#include "session/local_session.h"
#include "session/session_listeners.h"
#include "session/utilisateur.h"

#include "clock/clock.h"
#include "docdb/json.h"
#include "docdb/local_client.h"
#include "foundation/local_keys.h"
#include "foundation/write_guard_service.h"
#include "platform/key_value_store.h"
#include "support/session_world.h"
#include "support/test_util.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// Keys that must not appear in a public or device copy. The search compares key names, so a copy
// has to leave the key out; writing it with a blank value still counts as a leak.
const QStringList kRecordSecrets = {"djomy_client_secret", "token", "whatsapp_api_key"};

// Searches maps and arrays at any depth and returns at the first hit.
bool recordHoldsSecret(const Value& v) {
    if (v.isMap()) {
        for (const auto& [k, inner] : v.toMap())
            if (kRecordSecrets.contains(k) || recordHoldsSecret(inner)) return true;
    } else if (v.isArray()) {
        for (const auto& e : v.toArray())
            if (recordHoldsSecret(e)) return true;
    } else if (v.isString()) {
        // Local copies are JSON texts: search the decoded value.
        const QString t = v.toString();
        if (t.startsWith('{') || t.startsWith('[')) return recordHoldsSecret(docdb::json::read(t.toUtf8()));
        // Other text is searched for the word "secret", which is why fixture values such as
        // "sms-secret" contain it. A test value without that word is found only through its key.
        return t.contains("secret");
    }
    return false;
}

// An empty database as the process database, and no session listeners left behind.
class RecordsDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        useSession(world);
        // The application's index declarations, so that its queries are checked against them.
        declareApplicationIndexes(*world.local);
    }

    docdb::Database& database() { return world.db(); }
    Map doc(const QString& path) { return await(database().doc(path).get()).data(); }
    bool exists(const QString& path) { return await(database().doc(path).get()).exists(); }
    void put(const QString& path, const Map& data) { await(database().doc(path).set(data)); }

    // Listeners deliver on the event loop; the follower's writes run on from there.
    static void spin(std::source_location at = std::source_location::current()) { settlePosted(at); }

    // The embedded name "Ancien nom" differs from the names the enterprises get, so a test can see
    // whether the copy was rewritten or left alone. The secrets are there to be looked for in the
    // copies.
    static Map shopDoc(const QString& nom, const QString& entrepriseId) {
        return Map{{"nom", nom},
                   {"entreprise", Map{{"id", entrepriseId}, {"nom", "Ancien nom"}}},
                   {"token", "sms-secret"},
                   {"djomy_client_id", "client-1"},
                   {"djomy_client_secret", "djomy-secret"}};
    }

    // A fixed start date is needed by the orders test, where today must be 5 March 2026.
    TestWorld world{{.start = QDateTime(QDate(2026, 3, 5), QTime(9, 30))}};
    platform::FakeClock& clock = world.clock;
};

}  // namespace

TEST_F(RecordsDataTest, EntrepriseUpdateReachesItsShopsOnly) {
    put("entreprises/E1", Map{{"nom", "Sow SARL"}, {"app_color", "#FF0000"}});
    put("boutiques/B1", shopDoc("Kaloum", "E1"));
    put("boutiques/B2", shopDoc("Matam", "E1"));
    // Belongs to another enterprise and must keep its old copy; it would change if the follower
    // did not filter by enterprise id.
    put("boutiques/B3", shopDoc("Ailleurs", "E2"));

    const Entreprise e = Entreprise::fromJson("E1", doc("entreprises/E1"));
    // "module_rh" is stored as the text "oui", but the shops receive true and a null "app_color".
    // The copy is thus the record's own JSON form and not the raw document.
    await(e.update(world.sessionServices(), Map{{"nom", "Sow & Fils"}, {"module_rh", "oui"}}));
    spin();

    for (const char* path : {"boutiques/B1", "boutiques/B2"}) {
        const Map copy = doc(path).value("entreprise").toMap();
        EXPECT_EQ(copy.value("id"), Value("E1")) << path;
        EXPECT_EQ(copy.value("nom"), Value("Sow & Fils")) << path;
        EXPECT_EQ(copy.value("module_rh"), Value(true)) << path;
        EXPECT_TRUE(copy.contains("app_color") && copy.value("app_color").isNull()) << path;
        EXPECT_EQ(doc(path).value("token"), Value("sms-secret")) << path;  // the rest of the shop stays
    }
    EXPECT_EQ(doc("boutiques/B3").value("entreprise").toMap().value("nom"), Value("Ancien nom"));
    EXPECT_FALSE(exists("boutiques_public/B1"));  // an enterprise copy is not a public field

    // A change made elsewhere reaches the shops while the follower lives.
    await(database().doc("entreprises/E1").update(Map{{"nom", "Sow Groupe"}}));
    spin();
    EXPECT_EQ(doc("boutiques/B1").value("entreprise").toMap().value("nom"), Value("Sow Groupe"));
}

TEST_F(RecordsDataTest, OneFollowerPerEnterpriseAndNoneAfterSignOut) {
    put("entreprises/E1", Map{{"nom", "Sow SARL"}});
    put("boutiques/B1", shopDoc("Kaloum", "E1"));
    const Entreprise e = Entreprise::fromJson("E1", doc("entreprises/E1"));
    // Taken before the first update, so the difference counted later is the follower alone.
    const int listenersBefore = world.local->listenerCount();

    // Two updates of the same enterprise must share one follower, found again by its key;
    // otherwise each save would add another listener.
    await(e.update(world.sessionServices(), Map{{"telephone", "620"}}));
    await(e.update(world.sessionServices(), Map{{"telephone", "621"}}));
    spin();
    EXPECT_TRUE(world.listeners().isFollowing(SessionListeners::entreprisePropagationKey("E1")));
    EXPECT_EQ(world.listeners().count(), 1);
    EXPECT_EQ(world.local->listenerCount(), listenersBefore + 1);

    // Sign-out cancels the follower: a later change of the enterprise no longer reaches shops.
    await(LocalSession::cancelSessionListeners(world.sessionServices()));
    EXPECT_EQ(world.listeners().count(), 0);
    EXPECT_EQ(world.local->listenerCount(), listenersBefore);
    await(database().doc("entreprises/E1").update(Map{{"nom", "Après"}}));
    spin();
    // The name is the one copied before the cancellation. "Ancien nom" here would mean the
    // follower had never run, "Après" that it was still running.
    EXPECT_EQ(doc("boutiques/B1").value("entreprise").toMap().value("nom"), Value("Sow SARL"));
}

// The only shop belongs to "E1", so a change of "E9" must leave its embedded copy untouched.
TEST_F(RecordsDataTest, EntrepriseWithoutShopsOnlyWritesItself) {
    put("entreprises/E9", Map{{"nom", "Seule"}});
    put("boutiques/B1", shopDoc("Kaloum", "E1"));
    await(Entreprise::fromJson("E9", doc("entreprises/E9")).update(world.sessionServices(), Map{{"adresse", "Conakry"}}));
    spin();
    EXPECT_EQ(doc("entreprises/E9").value("adresse"), Value("Conakry"));
    EXPECT_EQ(doc("boutiques/B1").value("entreprise").toMap().value("nom"), Value("Ancien nom"));
}

TEST_F(RecordsDataTest, EntrepriseCreateAddsSearchTermsToCallersMap) {
    // Left non-const because create adds the search terms to this map itself.
    Map m{{"nom", "Sow"}};
    const docdb::DocumentReference ref = await(Entreprise::create(world.db(), world.guard(), m));
    EXPECT_EQ(m.value("search_terme").toArray().size(), 6u);  // s, so, sow, then the word again
    // The document equals the caller's map, so create stores nothing that the caller cannot see in
    // it.
    EXPECT_EQ(doc(ref.path()), m);
}

TEST_F(RecordsDataTest, ShopUpdateWritesDocumentAndPublicCopyWithoutSecrets) {
    put("boutiques/B1", shopDoc("Kaloum", "E1"));
    // Read before the update, so it keeps the old name; the results below are checked on the
    // documents, not on this object.
    const Boutique b = Boutique::fromJson("B1", doc("boutiques/B1"));

    // The storefront's private settings beside those the outside storefront shows.
    const Map site{{"actif", true}, {"slug", " Kaloum "}, {"description", "Riz et huile"}, {"afficher_prix", true},
                   {"verification_token", "private-verif"}, {"dns_records", Value(docdb::Array{Value("private-dns")})},
                   {"modele_sms_commande", "private-sms"}, {"mode_commande", "private-mode"},
                   {"note_interne", "private-note"}};
    await(b.update(world.sessionServices(), Map{{"nom", "Kaloum Centre"}, {"site_web", site}}));
    spin();
    const Map stored = doc("boutiques/B1");
    EXPECT_EQ(stored.value("nom"), Value("Kaloum Centre"));
    // The patch holds no search terms: they are added to the stored shop by the update.
    EXPECT_TRUE(stored.value("search_terme").toArray().size() > 0);
    // The patch did not name the token, so it must still be there: an update merges and does not
    // replace the document.
    EXPECT_EQ(stored.value("token"), Value("sms-secret"));
    EXPECT_EQ(stored.value("site_web").toMap().value("verification_token"), Value("private-verif"));

    ASSERT_TRUE(exists("boutiques_public/B1"));
    const Map publicCopy = doc("boutiques_public/B1");
    EXPECT_EQ(publicCopy.value("nom"), Value("Kaloum Centre"));
    EXPECT_EQ(publicCopy.value("boutique_id"), Value("B1"));
    // The public copy is flat: the enterprise id, the slug and the shown settings become top-level
    // keys, and the "site_web" map they come from is left out.
    EXPECT_EQ(publicCopy.value("entreprise_id"), Value("E1"));
    EXPECT_EQ(publicCopy.value("slug"), Value("kaloum"));
    EXPECT_EQ(publicCopy.value("description"), Value("Riz et huile"));
    EXPECT_EQ(publicCopy.value("afficher_prix"), Value(true));
    EXPECT_EQ(publicCopy.value("sms_actif"), Value(false));  // the fixture's shop has no sender
    EXPECT_FALSE(publicCopy.contains("site_web"));
    EXPECT_FALSE(recordHoldsSecret(Value(publicCopy)));
    const QString published = QString::fromUtf8(docdb::json::write(Value(publicCopy)));
    EXPECT_FALSE(published.contains("private")) << published.toStdString();

    // A patch that only moves the enterprise copy leaves the public copy as it was.
    await(database().doc("boutiques_public/B1").remove());
    await(b.update(world.sessionServices(), Map{{"entreprise", Map{{"id", "E1"}, {"nom", "Nouveau"}}}}));
    spin();
    EXPECT_FALSE(exists("boutiques_public/B1"));
    EXPECT_EQ(doc("boutiques/B1").value("entreprise").toMap().value("nom"), Value("Nouveau"));
}

// A shop is published only while its storefront is active with a slug, and only as a shop of
// the enterprise the caller's record names.
TEST_F(RecordsDataTest, OnlyAnActiveStorefrontOfTheCallersEnterpriseIsPublished) {
    struct Case {
        const char* name;
        Map site;
        // The enterprise in the stored document at the time of the update, which may differ from
        // the one in the caller's record.
        QString storedEnterprise;
        bool published;
    };
    const std::vector<Case> cases = {
        {"active with a slug", Map{{"actif", true}, {"slug", "kaloum"}}, "E1", true},
        {"inactive", Map{{"actif", false}, {"slug", "kaloum"}}, "E1", false},
        {"without a slug", Map{{"actif", true}, {"slug", "  "}}, "E1", false},
        {"now another enterprise's shop", Map{{"actif", true}, {"slug", "kaloum"}}, "E2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("boutiques/B1", shopDoc("Kaloum", "E1"));
        // Read while the shop still belongs to "E1". The document is rewritten below, so in the
        // last case the record held and the stored shop name different enterprises.
        const Boutique held = Boutique::fromJson("B1", doc("boutiques/B1"));
        // Published before, by an earlier copy that held the whole settings.
        put("boutiques_public/B1", Map{{"site_web", Map{{"verification_token", "private-verif"}}}});
        put("boutiques/B1", shopDoc("Kaloum", c.storedEnterprise));
        await(held.update(world.sessionServices(), Map{{"site_web", c.site}}));
        spin();
        if (c.storedEnterprise != "E1") {
            // On a mismatch the existing public copy is neither rewritten nor removed, since the
            // caller's record no longer speaks for that shop.
            EXPECT_EQ(doc("boutiques_public/B1"), (Map{{"site_web", Map{{"verification_token", "private-verif"}}}}));
            continue;
        }
        // With the right enterprise, an inactive storefront or a slug made of blanks takes the
        // earlier copy down; an active one stays published.
        EXPECT_EQ(exists("boutiques_public/B1"), c.published);
        // Publishing has to replace the earlier copy, not merge into it, or the old "site_web" map
        // with its private token would survive.
        EXPECT_FALSE(doc("boutiques_public/B1").contains("site_web"));
    }
}

TEST_F(RecordsDataTest, ShopCreateDefaultRemoveAndLoadWithSecrets) {
    const Map entreprise{{"id", "E1"}, {"nom", "Sow SARL"}};
    const Boutique b = await(Boutique::createDefaultForEntreprise(world.db(), world.guard(), "a@b.gn", entreprise, "Kaloum", "620"));
    spin();
    ASSERT_FALSE(b.id.isEmpty());
    EXPECT_EQ(b.typeActivite, QString("Commerce générale"));
    EXPECT_EQ(b.delais, 2400);
    const Map stored = doc("boutiques/" + b.id);
    // Fixes both the set and the order of the keys a new shop starts with; no credential is among
    // them.
    EXPECT_EQ(stored.keys(), (QStringList{"nom", "type_activite", "telephone", "email", "adresse", "delais",
                                          "caisse", "devise", "entreprise", "search_terme"}));

    await(b.update(world.sessionServices(), Map{{"djomy_client_secret", "s3cret"}, {"djomy_client_id", "id-9"}}));
    spin();
    // Read again from the database, because b was built before the credentials were saved and does
    // not show them.
    const std::optional<Boutique> full = await(Boutique::loadWithSecrets(world.db(), world.guard(), b.id));
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->hasServiceSecrets());
    EXPECT_EQ(full->djomyClientSecret, QString("s3cret"));
    EXPECT_FALSE(recordHoldsSecret(Value(doc("boutiques_public/" + b.id))));

    await(b.remove(world.sessionServices()));
    spin();
    EXPECT_FALSE(exists("boutiques/" + b.id));
    EXPECT_FALSE(exists("boutiques_public/" + b.id));
    // A shop that no longer exists gives an empty optional and no exception.
    EXPECT_FALSE(await(Boutique::loadWithSecrets(world.db(), world.guard(), b.id)).has_value());
}

TEST_F(RecordsDataTest, ShopQueriesOfTheSessionEnterprise) {
    put("boutiques/B1", shopDoc("Kaloum", "E1"));
    put("boutiques/B2", shopDoc("Ailleurs", "E2"));
    const Utilisateur owner = Utilisateur::fromJson("U1", Map{{"nom", "Awa"}, {"entreprise", Map{{"id", "E1"}}}});
    // The query is limited to the owner's enterprise, so "B2" of "E2" is not returned.
    const docdb::QuerySnapshot shops = await(Boutique::get(world.db(), owner).get());
    ASSERT_EQ(shops.size(), 1);
    EXPECT_EQ(shops.docs()[0].id(), "B1");

    const Utilisateur stranger = Utilisateur::fromJson("U2", Map{{"nom", "Sans"}});
    // A user without an enterprise is refused outright instead of getting an unlimited query.
    // Boutique::get throws while it builds the query, so nothing is awaited here, whereas create
    // below fails inside its task.
    EXPECT_THROW(Boutique::get(world.db(), stranger), docdb::Error);
    EXPECT_THROW(await(Boutique::create(world.sessionServices(), Map{{"nom", "X"}}, stranger)), docdb::Error);

    // The patch names no enterprise; the new shop takes the owner's, which is why the owner's
    // query then finds two shops.
    await(Boutique::create(world.sessionServices(), Map{{"nom", "Dixinn"}}, owner));
    spin();
    EXPECT_EQ(await(Boutique::get(world.db(), owner).get()).size(), 2);

    // Without a user argument: the session user of the local store.
    auto& kv = world.kv();  // empty until written
    // With no user in the store there is no enterprise to query for, so this overload throws as
    // well.
    EXPECT_THROW(Boutique::get(world.db(), world.kv()), docdb::Error);
    // From here on the stored user stands in for the argument, so the overloads that take only the
    // store see the same two shops.
    kv.write(LocalKeys::user, QString::fromUtf8(docdb::json::write(Value(owner.toJson()))));
    EXPECT_EQ(await(Boutique::paginate(world.db(), world.kv()).get()).size(), 2);
    await(Boutique::create(world.sessionServices(), Map{{"nom", "Ratoma"}}));
    spin();
    const docdb::QuerySnapshot after = await(Boutique::get(world.db(), world.kv()).get());
    EXPECT_EQ(after.size(), 3);
}

TEST_F(RecordsDataTest, UserOperations) {
    await(Utilisateur::create(world.db(), world.guard(), Map{{"nom", "Awa"}, {"boutique", Map{{"id", "B1"}}}, {"search_terme", Value{"awa"}}},
                              "U1"));
    await(Utilisateur::create(world.db(), world.guard(), Map{{"nom", "Binta"}, {"boutique", Map{{"id", "B1"}}}}, "U2"));
    const Boutique shop = Boutique::fromJson("B1", shopDoc("Kaloum", "E1"));
    EXPECT_EQ(await(Utilisateur::paginate(world.db(), shop).get()).size(), 2);
    // The search is lowered before matching: "AWA" finds the stored term "awa". Only the first
    // user was given search terms, so the second is left out.
    EXPECT_EQ(await(Utilisateur::paginate(world.db(), shop, "AWA").get()).size(), 1);

    Utilisateur u = Utilisateur::fromJson("U1", doc("utilisateurs/U1"));
    await(u.update(world.db(), world.guard(), Map{{"viewTypeProduit", "grid"}}));
    EXPECT_EQ(doc("utilisateurs/U1").value("viewTypeProduit"), Value("grid"));

    // Orders of today: 5 March 2026 on the fake clock is filed under 20260305.
    put("commandes/C1", Map{{"boutique", Map{{"id", "B1"}}}, {"date_only", 20260305}, {"caissier", Map{{"id", "U1"}}}});
    put("commandes/C2", Map{{"boutique", Map{{"id", "B1"}}}, {"date_only", 20260304}, {"caissier", Map{{"id", "U1"}}}});
    put("commandes/C3", Map{{"boutique", Map{{"id", "B2"}}}, {"date_only", 20260305}, {"caissier", Map{{"id", "U2"}}}});
    EXPECT_EQ(await(Utilisateur::dayCommandes(world.db(), world.servicesClock(), shop)), 1);
    // The user's own orders are chosen by cashier, whatever the day: C1 and C2 both name U1.
    EXPECT_EQ(await(u.getCommandes(world.db()).get()).size(), 2);

    await(u.remove(world.db(), world.guard()));
    EXPECT_FALSE(exists("utilisateurs/U1"));
}

TEST_F(RecordsDataTest, LocalStoreCopiesOfAShopHoldNoSecret) {
    auto& kv = world.kv();  // empty until written
    const Boutique b = Boutique::fromJson("B1", shopDoc("Kaloum", "E1"));
    // The shop goes in through toJson, which must already drop the secrets that b itself was read
    // with.
    Map userMap{{"id", "U1"}, {"nom", "Awa"}, {"code", "12"}, {"boutique", Value(b.toJson())}};
    kv.write(LocalKeys::user, QString::fromUtf8(docdb::json::write(Value(userMap))));
    kv.write(LocalKeys::boutiques, Value(docdb::Array{Value(QString::fromUtf8(docdb::json::write(Value(b.toJson()))))}));

    LocalSession::setFavorisStore(TestWorld::kv(), b, true);
    // A settings screen saves new credentials: the local copies rebuilt from them stay clean.
    const Boutique updated = LocalSession::applyLocalBoutiqueUpdate(TestWorld::kv(), 
        b, Map{{"token", "new-sms-secret"}, {"whatsapp_api_key", "wa-secret"}, {"djomy_client_secret", "x-secret"}});
    // The id "client-1" from the fixture and the new secret make a complete pair.
    EXPECT_TRUE(updated.djomyCredentialsReady());

    for (const QString& key : {LocalKeys::user, LocalKeys::boutiques, LocalKeys::favoris}) {
        // Asserted first: a copy that was never written would hold no secret either and prove
        // nothing.
        ASSERT_TRUE(kv.hasData(key)) << key.toStdString();
        EXPECT_FALSE(recordHoldsSecret(kv.read(key))) << key.toStdString() << " " << kv.read(key).debugString().toStdString();
    }
}

// Settings another tool left unreadable read as defaults: publishing from them would take a live
// storefront offline, so the public copy stays as it is.
TEST_F(RecordsDataTest, AShopWithUnreadableStorefrontSettingsLeavesItsPublicCopyAlone) {
    Map stored = shopDoc("Kaloum", "E1");
    // The slug and the active flag would be enough to publish, but the number 42 as "titre" makes
    // the settings as a whole unreadable. fromJson reports this through siteWebUnreadable() and
    // does not throw.
    stored.insert("site_web", Map{{"actif", true}, {"slug", "kaloum"}, {"titre", 42}});
    put("boutiques/B1", stored);
    const Boutique held = Boutique::fromJson("B1", doc("boutiques/B1"));
    ASSERT_TRUE(held.siteWebUnreadable());
    const Map published{{"slug", "kaloum"}, {"actif", true}};
    put("boutiques_public/B1", published);
    await(held.update(world.sessionServices(), Map{{"nom", "Kaloum 2"}}));
    spin();
    // The shop's own document is still updated; only the publication is held back.
    EXPECT_EQ(doc("boutiques/B1").value("nom").toString(), "Kaloum 2");
    EXPECT_EQ(doc("boutiques_public/B1"), published);
}
