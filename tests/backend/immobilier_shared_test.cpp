// A shop's real estate on the shared server: each write with and without its right, the
// dashboard's sweeps taken from a consulting user only once due, the trail never changed, and
// enterprises kept apart, on both engines.
#include "app_indexes/application_indexes.h"
#include "backend/file_api.h"
#include "clock/clock.h"
#include "document_api_fixture.h"
#include "platform/http_client.h"
#include "platform/server_file_storage.h"

using namespace docdb;
using namespace docapi;

namespace {

// Both dates lie far from any likely run date, so a lease or due date built with kPast counts as
// due and one built with kFuture does not, and no case has to read or fake the clock.
const QDateTime kPast(QDate(2020, 1, 1), QTime(0, 0));
const QDateTime kFuture(QDate(2099, 1, 1), QTime(0, 0));

// People of enterprise A, each with one real-estate right (or only the consult ones), and the
// stored property, tenant, leases and due dates of shop sa (A) and sb (B).
class ImmobilierSharedTest : public DocumentApiTest {
protected:
    // The base set-up goes first because the inherited db is dereferenced right after it. Roles
    // are seeded under the same ids the users then carry in their role field, so a new person
    // needs both a role line here and an entry in people. The shop's documents come last, through
    // the same reseed that the cases call again.
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        role("ImmoBiens", names({"ajouterModifierBiens"}));
        role("ImmoSuppression", names({"supprimerBiens"}));
        role("ImmoActeurs", names({"ajouterModifierActeurs"}));
        role("ImmoContrats", names({"ajouterModifierContrats"}));
        role("ImmoResiliation", names({"resilierContrats"}));
        role("ImmoPaiements", names({"ajouterPaiementsImmobiliers"}));
        role("ImmoDocuments", names({"genererDocumentsImmobiliers"}));
        // The reader holds the three consult rights and no writing right. An accepted write by
        // this user therefore comes from a rule about the data, such as a lease already past its
        // end, and not from a granted right.
        role("ImmoLecture", names({"consulterBiensImmobiliers", "consulterContrats", "consulterTransactionsImmobilieres"}));
        // Ordinary till rights with nothing from real estate: this is the control for rent
        // invoices, which live in the same commandes collection as the till's own orders.
        role("Caisse", names({"vendreDesProduits", "effectuerDesPaiements", "modifierCommande", "annulerCommande"}));
        role("Boutique", names({"ajouterModifierPointDeVente"}));
        // Everyone made here belongs to enterprise A and is attached to shop sa, so two people
        // differ in their role and code, and a different answer to the same write comes down to
        // the role.
        const auto user = [&](const char* email, const char* code, const char* r) {
            return makeUser(email, "secret", "A", Map{{"code", code}, {"role", r}, {"status", true}, {"boutique", shopOf("sa")}});
        };
        // The short keys are what the allowed and refused lists of the cases name. They are looked
        // up with at(), so a misspelt name throws instead of quietly testing with no user.
        people = {{"biens", user("biens@dorvik.test", "3001", "ImmoBiens")},
                  {"suppression", user("suppression@dorvik.test", "3002", "ImmoSuppression")},
                  {"acteurs", user("acteurs@dorvik.test", "3003", "ImmoActeurs")},
                  {"contrats", user("contrats@dorvik.test", "3004", "ImmoContrats")},
                  {"resiliation", user("resiliation@dorvik.test", "3005", "ImmoResiliation")},
                  {"paiements", user("paiements@dorvik.test", "3006", "ImmoPaiements")},
                  {"documents", user("documents@dorvik.test", "3007", "ImmoDocuments")},
                  {"lecture", user("lecture@dorvik.test", "3008", "ImmoLecture")},
                  {"caissier", user("caissier@dorvik.test", "3009", "Caisse")},
                  {"boutique", user("boutique@dorvik.test", "3010", "Boutique")}};
        reseed();
    }
    void role(const char* id, Array permissions) {
        seed(QStringLiteral("roles/") + id, Map{{"nom", id}, {"permissions", permissions}, {"entreprise", entrepriseOf("A")}, {"is_system", false}});
    }
    // The shop's documents as every case starts from them.
    void reseed() {
        // Property ba is let to tenant aa, bv is free in the same shop, and bb belongs to shop sb
        // of the other enterprise. The file test relies on bb to show that a right held in A does
        // not reach B's property.
        seed("biens_immobiliers/ba", bien("sa", "Occupé"));
        seed("biens_immobiliers/bb", bien("sb", "Vacant"));
        seed("biens_immobiliers/bv", bien("sa", "Vacant"));
        seed("acteurs_immobiliers/aa", Map{{"nom", "Bah"}, {"prenom", "Mariam"}, {"type", "Locataire"}, {"boutique", shopOf("sa")}});
        // Both leases point at property ba and differ in their end: ca ended in 2020, cf runs to
        // 2099. The due dates ta and tf form the same pair, so a sweep can be tried on a due and a
        // not yet due document that are otherwise alike.
        seed("contrats_location/ca", lease("sa", "ba", kPast));
        seed("contrats_location/cf", lease("sa", "ba", kFuture));
        seed("transactions_immobilieres/ta", dueDate("sa", kPast));
        seed("transactions_immobilieres/tf", dueDate("sa", kFuture));
        // Removes what an accepted earlier run created, directly in the database and without a
        // user's token. Otherwise the second person's Set on one of these paths would hit an
        // existing document and be judged as a change: for an audit event, which cannot be
        // changed, that would turn an expected 200 into a refusal.
        for (const char* fresh : {"biens_immobiliers/new", "acteurs_immobiliers/new", "contrats_location/new",
                                  "transactions_immobilieres/new", "immo_audit_events/new"})
            await(Database(db).doc(fresh).remove());
    }
    // Two names are reserved: "owner" gives the base fixture's token for enterprise A and "other"
    // the one for enterprise B. Any other name must be a key of people.
    QString token(const QString& who) { return who == "owner" ? tokenA : who == "other" ? tokenB : tokenFor(people.at(who)); }

    // The tenant field is present in both states: a map naming aa when the status is "Occupé", an
    // explicit null otherwise. Vacating a property therefore means writing null, not dropping the
    // key.
    static Map bien(const QString& shop, const QString& statut) {
        return Map{{"nom", "Villa"}, {"type", "Maison"}, {"statut", statut}, {"boutique", shopOf(shop)},
                   {"locataire_actuel", statut == "Occupé" ? Value(Map{{"id", "aa"}}) : Value()}, {"loyer_base", 1500000}};
    }
    // The end date is what separates a lease that may be expired by a sweep from one that may not;
    // the status starts as "Actif" for both.
    static Map lease(const QString& shop, const QString& bienId, const QDateTime& fin) {
        return Map{{"reference", "CTR202500001"}, {"bien", Map{{"id", bienId}}}, {"locataire", Map{{"id", "aa"}}},
                   {"statut", "Actif"},           {"date_fin", Value(fin)},       {"boutique", shopOf(shop)}};
    }
    // The lease is ca whatever the shop, so a query on contrat.id equal to "ca" matches ta and tf,
    // both of shop sa.
    static Map dueDate(const QString& shop, const QDateTime& prevue) {
        return Map{{"contrat", Map{{"id", "ca"}}}, {"type", "Loyer"}, {"montant", 1500000}, {"statut", "En Attente"},
                   {"date_prevue", Value(prevue)}, {"boutique", shopOf(shop)}};
    }
    // The creation time is a server timestamp sentinel, resolved when the write is applied, so the
    // device supplies no date of its own for the trail.
    static Map audit(const QString& entreprise) {
        return Map{{"entreprise_id", entreprise}, {"boutique_id", "sa"}, {"actor_id", "u"}, {"action", "contrat.created"},
                   {"target_type", "contrat"}, {"target_id", "ca"}, {"created_at", FieldValue::serverTimestamp()}};
    }
    static Write set(const QString& path, const Map& data) { return Write{Write::Kind::Set, path, data, {}}; }
    static Write update(const QString& path, const Map& data) { return Write{Write::Kind::Update, path, data, {}}; }
    static Write remove(const QString& path) { return Write{Write::Kind::Delete, path, {}, {}}; }
    static QuerySpec where(const QString& collection, const QString& field, const Value& value) {
        QuerySpec q;
        q.collectionPath = collection;
        q.filters.push_back(Filter{field, Filter::Op::Eq, value});
        return q;
    }

    std::map<QString, platform::AuthUser> people;
};

// The same people with the server's file storage: the property photos and lease documents.
class ImmobilierFilesSharedTest : public ImmobilierSharedTest {
protected:
    // The storage is assigned before the parent set-up runs, so that whatever the set-up takes
    // from files already finds the embedded storage, kept in this test's own temporary directory.
    void SetUp() override {
        files = std::make_shared<platform::EmbeddedFileStorage>(storageDir.path(), backend::kServerFilesBase);
        ImmobilierSharedTest::SetUp();
    }
    // Builds a storage client that acts as one named person against the loopback server. Call it
    // after SetUp, since both the port and the token are read here. The token is fetched once and
    // captured, so every request of this client carries the same one; use a new device for another
    // person.
    std::unique_ptr<platform::ServerFileStorage> device(const QString& who) {
        // The coroutine reads t through the lambda object rather than from its own frame, so the
        // callable has to outlive each task it has started.
        auto idToken = [t = token(who)]() -> QCoro::Task<QString> { co_return t; };
        return std::make_unique<platform::ServerFileStorage>(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(serverPort())), idToken, http);
    }

    QTemporaryDir storageDir;
    // Declared before http, which is built from it: members are initialised in declaration order
    // and destroyed in reverse, so the client does not outlive its clock.
    platform::SystemClock httpClock;
    platform::NetworkHttpClient http{httpClock};
};

}  // namespace

// Runs each case once per listed person, from freshly seeded documents, and expects 200 for the
// allowed list and 403 for the refused one. A person in neither list is simply not tried, so a new
// right needs its own entry in one of them.
TEST_P(ImmobilierSharedTest, EachWriteNeedsItsRightAndTheSweepsOnlyWhatIsDue) {
    // All writes of a case go into one commit, which is what lets a rule judge one write by the
    // other beside it. An empty allowed list means that nobody tried here may do it.
    struct Case {
        const char* name;
        std::vector<Write> writes;
        std::vector<const char*> allowed, refused;
    };
    // The state a property returns to when its lease ends: both fields change together, the tenant
    // being set to null.
    const Map vacated{{"statut", "Vacant"}, {"locataire_actuel", Value()}};
    // The sweep cases come in pairs. The reader may set lease ca to "Expiré" because it ended in
    // 2020, while the same patch on cf, ending in 2099, is refused. Freeing property ba follows
    // the lease in the same commit: accepted beside ca's expiry, refused alone or beside cf's. The
    // person with the contracts right may free it alone, so the reader's limit is tied to the
    // right and not to the document.
    const std::vector<Case> cases{
        {"a property", {set("biens_immobiliers/new", bien("sa", "Vacant"))}, {"biens"}, {"acteurs", "contrats", "lecture"}},
        {"a property renamed", {update("biens_immobiliers/ba", Map{{"nom", "Villa Sow"}})}, {"biens"}, {"contrats", "lecture"}},
        {"a property let", {update("biens_immobiliers/bv", Map{{"statut", "Occupé"}, {"locataire_actuel", Map{{"id", "aa"}}}})},
         {"contrats", "resiliation", "biens"}, {"lecture", "paiements"}},
        {"a tenant's copy renamed", {update("biens_immobiliers/ba", Map{{"locataire_actuel", Map{{"id", "aa"}, {"nom", "Sow"}}}})},
         {"acteurs"}, {"lecture", "paiements"}},
        {"a property's pictures", {update("biens_immobiliers/ba", Map{{"images", Array{"https://f/1.jpg"}}})}, {"documents", "biens"},
         {"lecture"}},
        {"a property deleted", {remove("biens_immobiliers/ba")}, {"suppression"}, {"biens", "lecture"}},
        {"a tenant", {set("acteurs_immobiliers/new", Map{{"nom", "Sow"}, {"boutique", shopOf("sa")}})}, {"acteurs"}, {"biens", "lecture"}},
        {"a tenant deleted", {remove("acteurs_immobiliers/aa")}, {}, {"acteurs", "lecture"}},
        {"a lease", {set("contrats_location/new", lease("sa", "bv", kFuture))}, {"contrats"}, {"lecture", "paiements"}},
        {"a lease terminated",
         {update("contrats_location/cf", Map{{"statut", "Résilié"}, {"date_resiliation", Value(kPast)}, {"motif_resiliation", "Départ"}})},
         {"resiliation", "contrats"}, {"lecture", "documents"}},
        {"a lease's signed copy", {update("contrats_location/cf", Map{{"documents_urls", Array{"https://f/c.pdf"}}})}, {"documents"},
         {"lecture"}},
        {"a due date", {set("transactions_immobilieres/new", dueDate("sa", kFuture))}, {"paiements", "contrats"}, {"lecture"}},
        {"a due date cancelled", {update("transactions_immobilieres/tf", Map{{"statut", "Annulé"}})}, {"resiliation", "paiements"},
         {"lecture", "documents"}},
        {"an unpaid invoice's order", {update("transactions_immobilieres/tf", Map{{"commande_id", "o1"}, {"numero_commande", "42"}})},
         {"documents", "paiements"}, {"lecture"}},
        // The dashboard's sweeps.
        {"a lease past its end expired", {update("contrats_location/ca", Map{{"statut", "Expiré"}})}, {"lecture"}, {"documents"}},
        {"a running lease expired", {update("contrats_location/cf", Map{{"statut", "Expiré"}})}, {}, {"lecture"}},
        {"a past due date late", {update("transactions_immobilieres/ta", Map{{"statut", "En Retard"}})}, {"lecture"}, {"documents"}},
        {"a coming due date late", {update("transactions_immobilieres/tf", Map{{"statut", "En Retard"}})}, {}, {"lecture"}},
        {"a property vacated with its lease's expiry",
         {update("contrats_location/ca", Map{{"statut", "Expiré"}}), update("biens_immobiliers/ba", vacated)}, {"lecture"}, {"documents"}},
        {"a property vacated alone", {update("biens_immobiliers/ba", vacated)}, {"contrats"}, {"lecture"}},
        {"a property vacated with a running lease's expiry",
         {update("contrats_location/cf", Map{{"statut", "Expiré"}}), update("biens_immobiliers/ba", vacated)}, {}, {"lecture"}},
        {"an audit event", {set("immo_audit_events/new", audit("A"))}, {"lecture", "biens", "paiements"}, {}},
    };
    for (const Case& c : cases) {
        // Pairs each list with the status it must get, so both outcomes share one body. Pointers
        // avoid copying the vectors, and they stay valid because cases outlives the loop.
        for (const auto& [list, status] : {std::pair{&c.allowed, 200}, std::pair{&c.refused, 403}}) {
            for (const char* who : *list) {
                SCOPED_TRACE(std::string(c.name) + " by " + who);
                // Accepted runs really delete or change the documents. After "a property deleted"
                // by the first person, for instance, ba has to exist again before the next
                // person's refusal can mean anything.
                reseed();
                // Read back after seeding rather than rebuilt from the helpers, so the later
                // comparison covers the whole document exactly as it was stored.
                const Map bienBefore = stored("biens_immobiliers/ba");
                const Map leaseBefore = stored("contrats_location/ca");
                const Answer a = commit(c.writes, token(who));
                EXPECT_EQ(a.status, status) << a.body.value("message").toString().toStdString();
                if (status == 403) {
                    EXPECT_EQ(a.error(), "permission-denied");
                    // A refused commit must leave nothing behind. With cf's expiry and the freeing
                    // of ba in one commit, the refusal has to leave ba occupied: an unchanged
                    // property shows that the second write was not applied alone.
                    EXPECT_EQ(stored("biens_immobiliers/ba"), bienBefore);
                    EXPECT_EQ(stored("contrats_location/ca"), leaseBefore);
                }
            }
        }
    }
}

// Checks two separations: audit events cannot be changed or deleted even by a user of their own
// enterprise, and enterprise B can neither read, change, delete nor query the real estate of A.
TEST_P(ImmobilierSharedTest, TheTrailIsNeverChangedAndAnotherEnterpriseReadsNothing) {
    seed("immo_audit_events/ea", audit("A"));
    EXPECT_EQ(merge("immo_audit_events/ea", Map{{"action", "x"}}, tokenA).status, 403);
    EXPECT_EQ(commit({remove("immo_audit_events/ea")}, tokenA).status, 403);
    EXPECT_EQ(get("immo_audit_events/ea", tokenB).status, 403);
    for (const char* path : {"biens_immobiliers/ba", "acteurs_immobiliers/aa", "contrats_location/ca", "transactions_immobilieres/ta"}) {
        SCOPED_TRACE(path);
        // Control for the refusals that follow: the document exists and its own enterprise can
        // read it, so B's 403 is about ownership and not about a missing path.
        EXPECT_EQ(get(path, tokenA).status, 200);
        EXPECT_EQ(get(path, tokenB).status, 403);
        EXPECT_EQ(merge(path, Map{{"remarques", "x"}}, tokenB).status, 403);
        EXPECT_EQ(commit({remove(path)}, tokenB).status, 403);
    }
    for (const char* collection : {"biens_immobiliers", "acteurs_immobiliers", "contrats_location", "transactions_immobilieres"}) {
        SCOPED_TRACE(collection);
        // Naming a foreign shop in the filter is refused outright with 403, whereas a query that
        // names no shop is answered with an empty result further down. The same query by A must
        // find something, or the refusal would prove little.
        EXPECT_EQ(query(where(collection, "boutique.id", "sa"), tokenB).status, 403);
        EXPECT_FALSE(paths(query(where(collection, "boutique.id", "sa"), tokenA)).isEmpty());
    }
    // A query by lease alone is widened to the caller's shops and finds none of another's.
    QuerySpec byLease = where("transactions_immobilieres", "contrat.id", "ca");
    EXPECT_TRUE(paths(query(byLease, tokenB)).isEmpty());
    // Another enterprise's user cannot file a property under the shop.
    EXPECT_EQ(commit({set("biens_immobiliers/new", bien("sa", "Vacant"))}, tokenB).status, 403);
}

// The steps build on each other, so their order counts: created at 1, raised to 2, then three
// attempts that must fail and leave 2 in place.
TEST_P(ImmobilierSharedTest, ADeviceNeitherLowersNorJumpsAReferenceCounter) {
    const QString path = "entreprises/A/compteurs/immo_contrats_2025";
    EXPECT_EQ(commit({set(path, Map{{"value", 1}})}, tokenA).status, 200);
    EXPECT_EQ(commit({update(path, Map{{"value", 2}})}, tokenA).status, 200);
    // From a stored 2, going back to 1 would hand out a used number again and going to 9 would
    // leave a gap; both are refused.
    EXPECT_EQ(commit({update(path, Map{{"value", 1}})}, tokenA).status, 403);
    EXPECT_EQ(commit({update(path, Map{{"value", 9}})}, tokenA).status, 403);
    // The value 3 would be the correct next step, so this refusal can only come from the caller
    // belonging to the other enterprise.
    EXPECT_EQ(commit({update(path, Map{{"value", 3}})}, tokenB).status, 403);
    // The final read confirms that none of the three refused updates was applied.
    EXPECT_EQ(stored(path).value("value"), Value(2));
}

// A rent invoice, paid or not, as the payment service writes it.
Map rentOrder(bool paid) {
    // Paid and still owed amounts add up to the total in both forms: 1500000 and 0 when paid, 0
    // and 1500000 when not. The origine value is what marks the order as a rent invoice; the test
    // below removes it to get an ordinary order.
    return Map{{"numero_commande", "7"},      {"origine", "immobilier"},     {"status", paid},
               {"montant_total", 1500000},    {"montant_payer", paid ? 1500000 : 0}, {"credit", paid ? 0 : 1500000},
               {"free_form", true},           {"affecter_stock", false},     {"exclure_caisse", true},
               {"lignes", Array{}},           {"paiements", Array{}},        {"boutique", shopOf("sa")}};
}

// Orders of real-estate origin follow the real-estate rights and other orders follow the till's,
// although both sit in one collection. Each case is tried on a fresh unpaid invoice ro and a fresh
// ordinary order named plain.
TEST_P(ImmobilierSharedTest, ARentInvoiceIsWrittenWithTheRealEstateRightsAlone) {
    struct Case {
        const char* name;
        std::vector<Write> writes;
        std::vector<const char*> allowed, refused;
    };
    // The payment names its order by id, immo_tn, and by number, "7", the same number rentOrder
    // gives. The first case writes the two documents in one commit.
    Map paidTx = dueDate("sa", kPast);
    paidTx.insert("statut", "Payé");
    paidTx.insert("commande_id", "immo_tn");
    paidTx.insert("numero_commande", "7");
    // Same fields as a rent invoice but without its origin, so any difference in who may write it
    // rests on that one field.
    Map plain = rentOrder(false);
    plain.remove("origine");
    // The origin cannot be switched in either direction, since that would move an order from one
    // set of rights to the other. Anonymising is judged by the fields touched: the tenants right
    // may replace client, but adding credit to the same patch gets the whole update refused.
    const std::vector<Case> cases{
        {"a payment with its order and links",
         {set("transactions_immobilieres/tn", paidTx), set("commandes/immo_tn", rentOrder(true))}, {"paiements"},
         {"caissier", "documents", "lecture"}},
        {"an unpaid invoice", {set("commandes/immo_tn", rentOrder(false))}, {"documents"}, {"caissier", "paiements"}},
        {"an invoice settled", {update("commandes/ro", Map{{"status", true}, {"montant_payer", 1500000}, {"credit", 0}})}, {"paiements"},
         {"caissier", "documents"}},
        {"an invoice removed with its payment", {remove("commandes/ro")}, {"paiements"}, {"caissier"}},
        {"an order turned into a rent invoice", {update("commandes/plain", Map{{"origine", "immobilier"}})}, {}, {"paiements", "caissier"}},
        {"a rent invoice turned into another order", {update("commandes/ro", Map{{"origine", "boutique"}})}, {}, {"paiements", "caissier"}},
        {"another order keeps the table's rights", {update("commandes/plain", Map{{"rappel", true}})}, {"caissier"}, {"paiements"}},
        {"a tenant's invoice anonymised", {update("commandes/ro", Map{{"client", Map{{"nom", "LOCATAIRE ANONYME"}}}})}, {"acteurs"},
         {"caissier", "lecture"}},
        {"an anonymisation that changes more", {update("commandes/ro", Map{{"client", Map{{"nom", "X"}}}, {"credit", 0}})}, {},
         {"acteurs"}},
    };
    for (const Case& c : cases) {
        for (const auto& [list, status] : {std::pair{&c.allowed, 200}, std::pair{&c.refused, 403}}) {
            for (const char* who : *list) {
                SCOPED_TRACE(std::string(c.name) + " by " + who);
                reseed();
                seed("commandes/ro", rentOrder(false));
                seed("commandes/plain", plain);
                // The two documents the cases create are cleared, so that every Set below is a
                // creation, including for the second and later persons.
                for (const char* fresh : {"commandes/immo_tn", "transactions_immobilieres/tn"}) await(Database(db).doc(fresh).remove());
                const Answer a = commit(c.writes, token(who));
                EXPECT_EQ(a.status, status) << a.body.value("message").toString().toStdString();
                if (status == 403) {
                    // Comparing with the whole seeded invoice catches a partial change, and the
                    // absent immo_tn shows that a refused creation left no order.
                    EXPECT_EQ(stored("commandes/ro"), rentOrder(false));
                    EXPECT_FALSE(await(Database(db).doc("commandes/immo_tn").get()).exists());
                } else if (c.writes.size() == 2) {
                    // Of these cases, the payment with its order is the one with two writes, so
                    // this branch checks that both landed and that the payment points at the
                    // order.
                    EXPECT_EQ(stored("commandes/immo_tn").value("status"), Value(true));
                    EXPECT_EQ(stored("transactions_immobilieres/tn").value("commande_id"), Value("immo_tn"));
                }
            }
        }
    }
}

// A person with the documents right may write the four invoice keys on the shop document, which
// otherwise takes the right to edit shops. The second case adds the shop's name to show where that
// exception ends.
TEST_P(ImmobilierSharedTest, TheInvoiceSettingsAreSetWithTheDocumentsRightAndNothingElseIsWithIt) {
    const Map invoice{{"titre_gerant", "La Gérante"}, {"nom_gerant", "Awa Diallo"}, {"pied_facture", "Merci\nà bientôt"},
                      {"signature", "iVBORw0KGgo="}};
    struct Case {
        const char* name;
        Map patch;
        std::vector<const char*> allowed, refused;
    };
    // One key outside the invoice set is enough: the same four keys plus nom are refused to the
    // documents right and accepted from the shop right.
    Map withName = invoice;
    withName.insert("nom", "Boutique Kaloum");
    const std::vector<Case> cases{
        {"the invoice keys", invoice, {"documents", "boutique"}, {"lecture", "paiements", "acteurs"}},
        {"the invoice keys and the shop's name", withName, {"boutique"}, {"documents", "lecture"}},
    };
    for (const Case& c : cases)
        for (const auto& [list, status] : {std::pair{&c.allowed, 200}, std::pair{&c.refused, 403}})
            for (const char* who : *list) {
                SCOPED_TRACE(std::string(c.name) + " by " + who);
                // The shop is seeded anew for each person so an earlier accepted patch is gone,
                // and before is read afterwards: a refusal must leave every field as it was.
                seed("boutiques/sa", Map{{"nom", "Boutique A"}, {"entreprise", entrepriseOf("A")}, {"token", "sms-token-a"}});
                const Map before = stored("boutiques/sa");
                const Answer a = commit({update("boutiques/sa", c.patch)}, token(who));
                EXPECT_EQ(a.status, status) << a.body.value("message").toString().toStdString();
                if (status == 403) {
                    EXPECT_EQ(stored("boutiques/sa"), before);
                } else {
                    // The footer holds a line break and accented letters, so an exact match also
                    // shows that the text passes through the request and the store unaltered.
                    EXPECT_EQ(stored("boutiques/sa").value("pied_facture"), Value("Merci\nà bientôt"));
                }
            }
}

// A paid payment is settled: never deleted, cancelled only beside the refund record naming it.
TEST_P(ImmobilierSharedTest, APaidPaymentIsCancelledOnlyByItsRefund) {
    // The refused attempts run before the accepted one because they share the single payment tp,
    // seeded once: each refusal leaves it "Payé", and the final commit changes it for good.
    Map paid = dueDate("sa", kPast);
    paid.insert("statut", "Payé");
    paid.insert("reference", "TRX-P");
    seed("transactions_immobilieres/tp", paid);
    const Write cancel{Write::Kind::Update, "transactions_immobilieres/tp", Map{{"statut", "Annulé"}, {"remarques", "Remboursé"}}, {}};
    // The refund is a copy of the payment with its own type and reference, linked back through
    // transaction_remboursee_id. The variant below differs in that link alone, naming ta instead
    // of tp, which isolates the link as the deciding field.
    Map refund = paid;
    refund.insert("type", "Remboursement");
    refund.insert("statut", "Annulé");
    refund.insert("reference", "TRX-P-R");
    refund.insert("transaction_remboursee_id", "tp");
    Map other = refund;
    other.insert("transaction_remboursee_id", "ta");
    struct Case {
        const char* name;
        std::vector<Write> writes;
    };
    for (const Case& c : std::vector<Case>{
             {"deleted", {Write{Write::Kind::Delete, "transactions_immobilieres/tp", {}, {}}}},
             {"cancelled alone", {cancel}},
             {"cancelled beside another's refund", {cancel, Write{Write::Kind::Set, "transactions_immobilieres/new", other, {}}}}}) {
        SCOPED_TRACE(c.name);
        // The owner is tried as well as the payments right: settling a payment binds the
        // enterprise's own owner too, so this is not a matter of missing rights.
        for (const char* who : {"paiements", "owner"}) EXPECT_EQ(commit(c.writes, token(who)).status, 403) << who;
        EXPECT_EQ(stored("transactions_immobilieres/tp").value("statut"), Value("Payé"));
    }
    // The cancellation and its refund record must travel in one commit, since the cancellation is
    // refused when sent alone.
    const Answer done = commit({cancel, Write{Write::Kind::Set, "transactions_immobilieres/new", refund, {}}}, token("paiements"));
    EXPECT_EQ(done.status, 200) << done.body.value("message").toString().toStdString();
    EXPECT_EQ(stored("transactions_immobilieres/tp").value("statut"), Value("Annulé"));
    EXPECT_EQ(stored("transactions_immobilieres/new").value("transaction_remboursee_id"), Value("tp"));
    // A due date not paid is still deleted as before.
    EXPECT_EQ(commit({Write{Write::Kind::Delete, "transactions_immobilieres/tf", {}, {}}}, token("paiements")).status, 200);
}

INSTANTIATE_TEST_SUITE_P(Engines, ImmobilierSharedTest, ::testing::ValuesIn(testEngines()), engineName);

// Follows one photo and one lease document through their life: put, described, downloaded,
// defended against people without the right, then removed by those who hold it.
TEST_P(ImmobilierFilesSharedTest, APropertysPhotosAndALeasesDocumentsAreHeldToTheirEnterpriseAndTheirRights) {
    // The path carries the id of the property, here ba, and that of the lease in the next one,
    // which ties a file to a stored document and so to its enterprise.
    const QString photo = QStringLiteral("immobilier/biens/ba/1767225600000_facade.jpg");
    const QString bail = QStringLiteral("immobilier/contrats/ca/bail.pdf");
    // The length is given because the literal holds bytes outside ASCII: two escapes, a space and
    // six letters make 9. The space also ends the second escape; without it the letters of
    // "facade", all hexadecimal digits, would be read as part of it.
    const QByteArray jpeg("\xFF\xD8 facade", 9);
    const QByteArray pdf("%PDF-1.4 bail");
    // Both people put to the same path, so the second put replaces a file that already exists and
    // must be accepted too.
    for (const char* who : {"biens", "documents"}) {
        SCOPED_TRACE(who);
        await(device(who)->putBytes(photo, jpeg, "image/jpeg"));
    }
    await(device("documents")->putBytes(bail, pdf, "application/pdf"));
    EXPECT_EQ(await(device("lecture")->metadata(photo)).size, jpeg.size()) << "a reader of the enterprise describes it";
    platform::HttpRequest download;
    // The address is obtained as the reader, then fetched through the plain client with nothing
    // but the URL set on the request.
    download.url = QUrl(await(device("lecture")->downloadUrl(bail)));
    EXPECT_EQ(await(http.send(download)).body, pdf);
    // Nor another enterprise, nor a user without the folder's right, puts or removes one.
    for (const auto& [path, refusedUsers] :
         {std::pair{photo, std::vector<const char*>{"other", "lecture", "contrats", "paiements"}},
          std::pair{bail, std::vector<const char*>{"other", "lecture", "biens", "contrats", "acteurs"}}}) {
        for (const char* who : refusedUsers) {
            SCOPED_TRACE(std::string(who) + " " + path.toStdString());
            const auto refused = device(who);
            EXPECT_EQ(storageCodeOf(refused->putBytes(path, "theirs", "application/octet-stream")), "permission-denied");
            EXPECT_EQ(storageCodeOf(refused->remove(path)), "permission-denied");
        }
    }
    // Another enterprise's property or lease takes none of A's, nor does it describe them.
    EXPECT_EQ(storageCodeOf(device("other")->metadata(photo)), "permission-denied");
    // This person may put photos, but bb belongs to shop sb of the other enterprise: the right is
    // not enough without the ownership.
    EXPECT_EQ(storageCodeOf(device("documents")->putBytes("immobilier/biens/bb/1_x.jpg", jpeg, "image/jpeg")), "permission-denied");
    // The refused puts carried "theirs", 6 bytes, against the 13 of the document, so an unchanged
    // size shows that none of them replaced it.
    EXPECT_EQ(await(device("owner")->metadata(bail)).size, pdf.size()) << "left as it was put";
    await(device("biens")->remove(photo));
    await(device("documents")->remove(bail));
    // Asked as the owner, who could describe the lease document a moment ago, so "not-found" means
    // the file is gone and not that access was denied.
    EXPECT_EQ(storageCodeOf(device("owner")->metadata(photo)), "not-found");
    EXPECT_EQ(storageCodeOf(device("owner")->metadata(bail)), "not-found");
}

// The derived fixture needs its own instantiation: the one for the parent class does not run the
// tests declared on this one.
INSTANTIATE_TEST_SUITE_P(Engines, ImmobilierFilesSharedTest, ::testing::ValuesIn(testEngines()), engineName);
