// Rights inside one enterprise on every document write, over the document API on loopback:
// the owner, a manager and a cashier of enterprise A, each with a table of writes.
#include "document_api_fixture.h"
#include "orders/boutique_cargo.h"
#include "roles/user_action.h"
#include "session/boutique.h"
#include "session/entreprise.h"

#include <QWebSocket>

using namespace docdb;
using namespace docapi;

namespace {

// The cashier's built-in set and the users page: what the manager's stored role holds.
const Array kGerant = names({"vendreDesProduits", "accederAuPanier", "effectuerDesPaiements", "consulterLesVentes",
                             "modifierCommande", "creerRetourDefectueux", "consulterLesClients", "ajouterModifierClients",
                             "imprimante", "pointerSelf", "accederEcranCuisine", "gererTicketsCuisine",
                             "imprimerTicketCuisine", "voirDepenses", "consulterLesProduits", "gererLesUtilisateurs",
                             "configurerLesParametres"});

}  // namespace

// Runs the document API's rights against one seeded enterprise, once for each engine the suite is
// instantiated with. SetUp seeds the documents without going through a user's rights, then takes
// tokens for an owner, a manager and a cashier. The tests send writes and queries under those
// tokens and compare the status, and often the stored documents, with what is expected. The
// enterprise's shop is sa; a caller from outside comes in through tokenB.
class AccessRightsTest : public DocumentApiTest {
public:  // the cases' writes are built from the fixture's users
    void SetUp() override {
        DocumentApiTest::SetUp();
        // The manager's user document below carries this role's nom, Gerant, and his rights are
        // those of kGerant as stored here, so adding a name to kGerant can shift the manager's
        // column in the table of writes.
        seed("roles/gerant", Map{{"nom", "Gerant"}, {"permissions", kGerant}, {"entreprise", entrepriseOf("A")}});
        // Directeur holds the manager's whole set plus supprimerDesProduits, one right he lacks.
        // That single extra name is enough to put the role above him, which the case that hands it
        // out relies on.
        Array more = kGerant;
        more.push_back(Value("supprimerDesProduits"));
        seed("roles/directeur", Map{{"nom", "Directeur"}, {"permissions", more}, {"entreprise", entrepriseOf("A")}});
        owner = makeUser("owner@dorvik.test", "secret-o", "A",
                         Map{{"code", "1111"}, {"role", "Administrateur"}, {"is_root", true}, {"status", true}});
        manager = makeUser("manager@dorvik.test", "secret-m", "A", Map{{"code", "2222"}, {"role", "Gerant"}, {"status", true}});
        // No role document is seeded for Caissier, so the cashier works from the built-in set. He
        // is also the only one of the three tied to a shop in his user document.
        cashier = makeUser("cashier@dorvik.test", "secret-c", "A",
                           Map{{"code", "3333"}, {"role", "Caissier"}, {"status", true}, {"boutique", shopOf("sa")}});
        tokens = {{"owner", tokenFor(owner)}, {"manager", tokenFor(manager)}, {"cashier", tokenFor(cashier)}};
        seed("boutiques/sa", Map{{"nom", "Boutique A"}, {"entreprise", entrepriseOf("A")}, {"token", "sms-token-a"},
                                 {"djomy_client_id", "id-a"}, {"djomy_client_secret", "secret-a"}});
        seed("produits/p1", Map{{"nom", "Riz"}, {"prix", 500}, {"stock", 10}, {"categorie", Map{{"boutique", shopOf("sa")}}}});
        // The session belongs to the cashier through utilisateur.id. That is what makes it his own
        // in the transaction cases and another's for the manager.
        seed("caisses/c-cashier", Map{{"boutique", shopOf("sa")}, {"utilisateur", Map{{"id", cashier.uid}}},
                                      {"transactions", Array{}}});
        seed("caisses/c-cashier/transactions/t0", Map{{"transactionId", "t0"}, {"amount", 700}});
        seed("type_mouvement_cash/t1", Map{{"nom", "Loyer"}, {"boutique", shopOf("sa")}});
        // The cashier's entries: one of an hour ago, one of two days ago, one cancelled.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto expense = [&](const QDateTime& at, bool annulee) {
            return Map{{"boutique", shopOf("sa")}, {"montant", 500},     {"date_depense", Value(at)},
                       {"source", "Banque"},       {"annulee", annulee}, {"caissier", Map{{"id", cashier.uid}}}};
        };
        // 3600 seconds back is recent enough for the cashier to cancel his own entry, while the
        // two days of the next one are too long ago for him to edit it.
        seed("depenses/recent", expense(now.addSecs(-3600), false));
        seed("depenses/old", expense(now.addDays(-2), false));
        seed("depenses/cancelled", expense(now.addSecs(-3600), true));
        // Documents of collections that once took any user's write.
        seed("boutiques/sa/promotions_sociales/p1", Map{{"code", "TABASKI"}, {"valeur", 10}, {"utilisations", 0}});
        seed("livraison_offres/o1", Map{{"boutique_id", "sa"}, {"commande_id", "c1"}, {"statut", "pending"}});
        seed("boutique_livreurs/l0", Map{{"boutique_id", "sa"}, {"nom", "Sory"}, {"telephone", "620000011"}, {"actif", true}});
        seed("lignes_cuisine_imprimees/k1", Map{{"boutique_id", "sa"}, {"numero_commande", "0001"}, {"quantite", 2}});
        seed("boutique_notifications/n1", Map{{"boutique_id", "sa"}, {"title", "Nouvelle commande"}, {"read_user_ids", Array{}}});
        seed("currency_change_archives/xa", Map{{"boutique_id", "sa"}, {"ancienne_devise", "GNF"}});
        seed("currency_change_archives/xa/ventes_credit/o1", Map{{"commande_id", "o1"}, {"credit", 5000}, {"montant_payer", 0}});
    }

    // Public and const so that the table's lambdas can call it on the running test. It leaves the
    // write's options empty, so a case that needs a merge fills in its own Write, as the sale's
    // lot does.
    Write update(const QString& path, const Map& fields) const { return Write{Write::Kind::Update, path, fields, {}}; }

    platform::AuthUser owner, manager, cashier;
    QHash<QString, QString> tokens;
};

// Each case is tried with each of the three tokens: the status each must get.
TEST_P(AccessRightsTest, EachWriteAsksTheRightItsScreenAsks) {
    // The writes are a function, not a ready list, because they depend on the running test: the
    // users' ids are known only after SetUp, and an expense is dated at the moment it is built. It
    // is called once to collect the paths and again for each try.
    struct Case {
        const char* name;
        std::function<std::vector<Write>(AccessRightsTest&)> writes;
        int owner, manager, cashier;
    };
    const auto userDoc = [](const QString& uid) { return "utilisateurs/" + uid; };
    const std::vector<Case> cases = {
        {"the cashier's personal code removed: an empty code is every right",
         [&](AccessRightsTest& t) {
             // Only the owner may do this. The manager holds gererLesUtilisateurs, yet removing
             // the code would give the cashier more than the manager has himself.
             return std::vector<Write>{t.update(userDoc(t.cashier.uid), Map{{"code", FieldValue::deleteField()}})};
         },
         200, 403, 403},
        {"the cashier's role raised to the manager's",
         [&](AccessRightsTest& t) { return std::vector<Write>{t.update(userDoc(t.cashier.uid), Map{{"role", "Gerant"}})}; },
         200, 200, 403},
        {"the cashier's profile: name and views",
         [&](AccessRightsTest& t) {
             return std::vector<Write>{t.update(userDoc(t.cashier.uid), Map{{"nom", "Awa"}, {"viewType", "grid"}})};
         },
         200, 200, 200},
        {"the cashier's role set to every right",
         [&](AccessRightsTest&) {
             // The list is built from UserActions::all(), so a right added there later is part of
             // the case without an edit here. The manager is refused because the role would hold
             // rights beyond his own, although he may store the smaller role of the next case.
             Array all;
             for (UserAction a : UserActions::all()) all.push_back(Value(UserActions::name(a)));
             return std::vector<Write>{
                 Write{Write::Kind::Set, "roles/caissier", Map{{"nom", "Caissier"}, {"permissions", all}, {"entreprise", entrepriseOf("A")}}, {}}};
         },
         200, 403, 403},
        {"a role within the manager's rights",
         [&](AccessRightsTest&) {
             return std::vector<Write>{Write{Write::Kind::Set, "roles/vendeur",
                                             Map{{"nom", "Vendeur"}, {"permissions", names({"vendreDesProduits"})}, {"entreprise", entrepriseOf("A")}}, {}}};
         },
         200, 200, 403},
        {"the owner deactivated (his own status is no profile field either)",
         [&](AccessRightsTest& t) { return std::vector<Write>{t.update(userDoc(t.owner.uid), Map{{"status", false}})}; },
         403, 403, 403},
        {"the shop's mobile-money pair rewritten",
         [&](AccessRightsTest&) {
             return std::vector<Write>{Write{Write::Kind::Update, "boutiques/sa",
                                             Map{{"djomy_client_id", "id-x"}, {"djomy_client_secret", "secret-x"}}, {}}};
         },
         200, 200, 403},
        {"another user's code, status and role, within the manager's rights",
         [&](AccessRightsTest& t) {
             return std::vector<Write>{
                 t.update(userDoc(t.cashier.uid), Map{{"code", "9999"}, {"status", false}, {"role", "Serveur"}})};
         },
         200, 200, 403},
        {"another user given a role above the manager's",
         [&](AccessRightsTest& t) { return std::vector<Write>{t.update(userDoc(t.cashier.uid), Map{{"role", "Directeur"}})}; },
         200, 403, 403},
        {"another user given an empty code",
         [&](AccessRightsTest& t) { return std::vector<Write>{t.update(userDoc(t.cashier.uid), Map{{"code", ""}})}; },
         200, 403, 403},
        {"a product's price: the catalogue editor's right",
         [&](AccessRightsTest&) { return std::vector<Write>{Write{Write::Kind::Update, "produits/p1", Map{{"prix", 900}}, {}}}; },
         200, 403, 403},
        {"a sale: order, stock, lot and the till's cash session in one batch",
         [&](AccessRightsTest& t) {
             // lots_produits/l1 is not seeded, so the batch has to create it through a merge whose
             // quantity is an increment of -1. The four writes go in one commit: a till refused
             // any one of them could not sell.
             Write lot{Write::Kind::Set, "lots_produits/l1",
                       Map{{"boutique_id", "sa"}, {"produit_id", "p1"}, {"quantite", FieldValue::increment(qint64(-1))}}, {}};
             lot.options.merge = true;
             return std::vector<Write>{
                 Write{Write::Kind::Set, "commandes/o1",
                       Map{{"boutique", shopOf("sa")}, {"montant", 500}, {"stock_applied", true},
                           {"stock_applied_qtys", Map{{"p1", 1}}}}, {}},
                 t.update("produits/p1", Map{{"stock", FieldValue::increment(qint64(-1))}, {"updated_at", FieldValue::serverTimestamp()}}),
                 lot,
                 t.update("caisses/c-cashier",
                          Map{{"transactions", FieldValue::arrayUnion({Value(Map{{"transactionId", "t1"}, {"amount", 500}})})}}),
             };
         },
         200, 200, 200},
        {"a sale's transaction as its own document, with its order and the session's totals",
         [&](AccessRightsTest& t) {
             return std::vector<Write>{
                 Write{Write::Kind::Set, "commandes/o2", Map{{"boutique", shopOf("sa")}, {"montant_payer", 500}}, {}},
                 Write{Write::Kind::Set, "caisses/c-cashier/transactions/t2", Map{{"transactionId", "t2"}, {"amount", 500}}, {}},
                 t.update("caisses/c-cashier", Map{{"total_transactions", FieldValue::increment(qint64(500))},
                                                   {"nombre_transactions", FieldValue::increment(qint64(1))}}),
             };
         },
         200, 200, 200},
        {"an expense from the till with its transaction, in the cashier's name: his own only",
         [&](AccessRightsTest& t) {
             // date_only repeats the day of now as a yyyyMMdd number, 20261231 for 31 December
             // 2026, so both are taken from one clock reading. The expense goes into the session
             // as -500 in the transaction and in the total, while the count still rises by one.
             const QDateTime now = QDateTime::currentDateTimeUtc();
             return std::vector<Write>{
                 Write{Write::Kind::Set, "depenses/d1",
                       Map{{"boutique", shopOf("sa")}, {"montant", 500}, {"caissier", Map{{"id", t.cashier.uid}}},
                           {"date_depense", Value(now)}, {"date_only", now.date().toString("yyyyMMdd").toLongLong()},
                           {"created_at", FieldValue::serverTimestamp()}},
                       {}},
                 Write{Write::Kind::Set, "caisses/c-cashier/transactions/depense_d1",
                       Map{{"transactionId", "depense_d1"}, {"amount", -500}}, {}},
                 t.update("caisses/c-cashier", Map{{"total_transactions", FieldValue::increment(qint64(-500))},
                                                   {"nombre_transactions", FieldValue::increment(qint64(1))}}),
             };
         },
         200, 403, 200},
        {"the shop's default expense type: any till adds it",
         [&](AccessRightsTest&) {
             return std::vector<Write>{
                 Write{Write::Kind::Set, "type_mouvement_cash/sa_autre", Map{{"nom", "Autre"}, {"boutique", shopOf("sa")}}, {}}};
         },
         200, 200, 200},
        {"one's own entry of an hour ago cancelled; another's needs the right",
         [&](AccessRightsTest& t) { return std::vector<Write>{t.update("depenses/recent", Map{{"annulee", true}})}; },
         200, 403, 200},
        {"one's own entry of two days ago edited: only with the right",
         [&](AccessRightsTest& t) { return std::vector<Write>{t.update("depenses/old", Map{{"montant", 900}})}; },
         200, 403, 403},
        {"a cancelled entry restored",
         [&](AccessRightsTest& t) { return std::vector<Write>{t.update("depenses/cancelled", Map{{"annulee", false}})}; },
         200, 403, 403},
        {"an entry deleted: expenses are cancelled, not deleted",
         [&](AccessRightsTest&) { return std::vector<Write>{Write{Write::Kind::Delete, "depenses/recent", {}, {}}}; },
         200, 403, 403},
        {"an expense type renamed: the types screen's right",
         [&](AccessRightsTest& t) { return std::vector<Write>{t.update("type_mouvement_cash/t1", Map{{"nom", "Transport"}})}; },
         200, 403, 403},
        {"an expense type deleted: its own right",
         [&](AccessRightsTest&) { return std::vector<Write>{Write{Write::Kind::Delete, "type_mouvement_cash/t1", {}, {}}}; },
         200, 403, 403},
        // Collections that took any user's write before they had rights of their own.
        {"the shop's public storefront copy: the shop and storefront editors'",
         [&](AccessRightsTest&) {
             return std::vector<Write>{Write{Write::Kind::Set, "boutiques_public/sa", Map{{"nom", "Boutique A"}, {"slug", "a"}}, {}}};
         },
         200, 200, 403},
        // The storefront's right alone: the shop settings' right is not enough to text strangers.
        {"a delivery person added: the storefront's right",
         [&](AccessRightsTest&) {
             return std::vector<Write>{Write{Write::Kind::Set, "boutique_livreurs/l1",
                                             Map{{"boutique_id", "sa"}, {"nom", "Ali"}, {"telephone", "620000000"}}, {}}};
         },
         200, 403, 403},
        {"a delivery person renamed or switched off: the storefront's right",
         [&](AccessRightsTest& t) { return std::vector<Write>{t.update("boutique_livreurs/l0", Map{{"actif", false}})}; },
         200, 403, 403},
        {"a delivery person removed: the storefront's right",
         [&](AccessRightsTest&) { return std::vector<Write>{Write{Write::Kind::Delete, "boutique_livreurs/l0", {}, {}}}; },
         200, 403, 403},
        {"a delivery offered from the order's sheet: the order editors'",
         [&](AccessRightsTest&) {
             return std::vector<Write>{
                 Write{Write::Kind::Set, "livraison_offres/o2", Map{{"boutique_id", "sa"}, {"statut", "pending"}}, {}}};
         },
         200, 200, 200},
        {"a delivery offer deleted: expired offers stay",
         [&](AccessRightsTest&) { return std::vector<Write>{Write{Write::Kind::Delete, "livraison_offres/o1", {}, {}}}; },
         403, 403, 403},
        {"a coupon created: the social networks' right",
         [&](AccessRightsTest&) {
             return std::vector<Write>{
                 Write{Write::Kind::Set, "boutiques/sa/promotions_sociales/p2", Map{{"code", "VIP"}, {"valeur", 90}}, {}}};
         },
         200, 403, 403},
        {"a coupon's use counted by a sale",
         [&](AccessRightsTest& t) {
             // The increment by 1 travels with the order that names p1 in coupon_id and records
             // the reduction of 100. In the next case the same document takes no change to valeur
             // from the cashier, so his access reaches the counter and not the coupon's terms.
             return std::vector<Write>{Write{Write::Kind::Set, "commandes/o-coupon",
                                             Map{{"boutique", shopOf("sa")}, {"montant_total", 900}, {"montant_payer", 900},
                                                 {"coupon_id", "p1"}, {"reduction", 100}, {"reduction_source", "coupon"}},
                                             {}},
                                       t.update("boutiques/sa/promotions_sociales/p1",
                                                Map{{"utilisations", FieldValue::increment(qint64(1))}})};
         },
         200, 200, 200},
        {"a coupon's value raised: the social networks' right",
         [&](AccessRightsTest& t) { return std::vector<Write>{t.update("boutiques/sa/promotions_sociales/p1", Map{{"valeur", 100}})}; },
         200, 403, 403},
        {"a currency archive written: the shop editor's, as he changes the currency",
         [&](AccessRightsTest&) {
             return std::vector<Write>{
                 Write{Write::Kind::Set, "currency_change_archives/xb", Map{{"boutique_id", "sa"}, {"ancienne_devise", "GNF"}}, {}}};
         },
         200, 403, 403},
        {"an archived credit paid: the payment right",
         [&](AccessRightsTest& t) {
             // The payment moves 2000 from one field to the other: credit goes from the seeded
             // 5000 to 3000 and montant_payer from 0 to 2000, so their sum stays 5000.
             return std::vector<Write>{
                 t.update("currency_change_archives/xa/ventes_credit/o1", Map{{"credit", 3000}, {"montant_payer", 2000}})};
         },
         200, 200, 200},
        {"a kitchen print recorded by a till",
         [&](AccessRightsTest&) {
             return std::vector<Write>{Write{Write::Kind::Set, "lignes_cuisine_imprimees/k2",
                                             Map{{"boutique_id", "sa"}, {"numero_commande", "0002"}, {"quantite", 1}}, {}}};
         },
         200, 200, 200},
        {"a kitchen print's record rewritten, so the lines print again",
         [&](AccessRightsTest& t) { return std::vector<Write>{t.update("lignes_cuisine_imprimees/k1", Map{{"quantite", 0}})}; },
         403, 403, 403},
        {"a saved cart line: no screen writes one",
         [&](AccessRightsTest&) {
             return std::vector<Write>{Write{Write::Kind::Set, "paniers/x1",
                                             Map{{"produit", Map{{"categorie", Map{{"boutique", shopOf("sa")}}}}}, {"quantite", 1}}, {}}};
         },
         403, 403, 403},
        {"a notification marked read",
         [&](AccessRightsTest& t) {
             return std::vector<Write>{
                 t.update("boutique_notifications/n1", Map{{"read_user_ids", FieldValue::arrayUnion({Value("u1")})}})};
         },
         200, 200, 200},
        {"a notification's text: the back end's",
         [&](AccessRightsTest& t) { return std::vector<Write>{t.update("boutique_notifications/n1", Map{{"title", "Rien"}})}; },
         403, 403, 403},
        {"a transaction of another's session removed, its totals taken down",
         [&](AccessRightsTest& t) {
             // The reverse of a sale: t0's seeded amount of 700 comes off the total and one off
             // the count in the same batch that deletes it. The session is the cashier's own, so
             // he may; the manager is refused.
             return std::vector<Write>{
                 Write{Write::Kind::Delete, "caisses/c-cashier/transactions/t0", {}, {}},
                 t.update("caisses/c-cashier", Map{{"total_transactions", FieldValue::increment(qint64(-700))},
                                                   {"nombre_transactions", FieldValue::increment(qint64(-1))}}),
             };
         },
         200, 403, 200},
    };
    // Each try starts from the documents as seeded.
    std::map<QString, std::optional<Map>> seeded;
    // The paths of every case are gathered before anything is committed, so each snapshot is the
    // seeded state. A path met in several cases, such as caisses/c-cashier, keeps its first entry,
    // since emplace leaves an existing key alone. A document that does not exist is kept as
    // nullopt, which tells the loop below to remove it.
    for (const auto& c : cases)
        for (const auto& w : c.writes(*this)) {
            const DocumentSnapshot d = await(Database(db).doc(w.path).get());
            seeded.emplace(w.path, d.exists() ? std::optional<Map>(d.data()) : std::nullopt);
        }
    for (const auto& c : cases) {
        for (const QString who : {"owner", "manager", "cashier"}) {
            const int expected = who == "owner" ? c.owner : who == "manager" ? c.manager : c.cashier;
            SCOPED_TRACE(std::string(c.name) + " / " + who.toStdString());
            // All the paths are put back before each try, not just those of the current case,
            // because a case may have changed the users themselves: once the owner's try has made
            // the cashier a Gerant, the cashier's own try would otherwise run with the manager's
            // rights. Documents a case created, such as commandes/o1, are removed so that the next
            // set is a creation again.
            for (const auto& [path, data] : seeded) {
                if (data) seed(path, *data);
                else await(Database(db).doc(path).remove());
            }
            const std::vector<Write> writes = c.writes(*this);
            std::vector<Map> before;
            for (const auto& w : writes) before.push_back(stored(w.path));
            const Answer a = commit(writes, tokens.value(who));
            EXPECT_EQ(a.status, expected) << a.body.value("message").toString().toStdString();
            if (expected == 403) {
                EXPECT_EQ(a.error(), Code::PermissionDenied);
                // The whole batch is compared, not only the write that was refused. In the
                // manager's expense case, for example, depenses/d1, its transaction and the
                // session's totals must all be as they were, so a batch applied in part fails
                // here.
                for (size_t i = 0; i < writes.size(); ++i) EXPECT_EQ(stored(writes[i].path), before[i]) << "nothing written";
            }
        }
    }
}

// A secret stays hidden whatever the spelling of its path in a filter or an order.
TEST_P(AccessRightsTest, HiddenFieldsCannotBeQueriedUnderAnySpelling) {
    // The spellings cover a backquoted name, the plain one and a path below the hidden field. The
    // owner's token is used, so a 403 comes from the field and not from a lack of rights over the
    // shop.
    for (const QString& field : {QString("`djomy_client_secret`"), QString("djomy_client_secret"), QString("`token`"),
                                 QString("token.inner")}) {
        SCOPED_TRACE(field.toStdString());
        QuerySpec byFilter;
        byFilter.collectionPath = "boutiques";
        byFilter.filters.push_back(Filter{field, Filter::Op::Ge, Value("")});
        EXPECT_EQ(query(byFilter, tokens.value("owner")).status, 403);
        // A separate spec with no filter, so its refusal can only come from the order. An order by
        // a hidden field would give away the sequence of its values even with the field left out
        // of the answer.
        QuerySpec byOrder;
        byOrder.collectionPath = "boutiques";
        byOrder.orderBy.push_back(OrderBy{field, false});
        EXPECT_EQ(query(byOrder, tokens.value("owner")).status, 403);
    }
    QuerySpec plain;
    plain.collectionPath = "boutiques";
    const Answer shown = query(plain, tokens.value("cashier"));
    ASSERT_EQ(shown.status, 200);
    ASSERT_EQ(paths(shown), QStringList{"boutiques/sa"});
    const Map data = shown.body.value("docs").toArray()[0].toMap().value("data").toMap();
    EXPECT_FALSE(data.contains("djomy_client_secret"));
    EXPECT_FALSE(data.contains("token"));
}

// A till reads its shop without the secrets, yet knows its mobile-money pair and its SMS
// account are there: the checkout offers the shop's methods and the shop's SMS go out.
TEST_P(AccessRightsTest, HiddenSecretsLeaveTheirMarkers) {
    seed("boutiques/sa", Map{{"nom", "Boutique A"}, {"entreprise", entrepriseOf("A")}, {"djomy_actif", true},
                             {"djomy_client_id", "id-a"}, {"djomy_client_secret", "secret-a"}, {"sid", "AC1"},
                             {"token", "sms-token-a"}, {"sender_name", "BOUTIQUE"}, {"whatsapp_api_key", "wa-key"}});
    // sa2 has the djomy flag, the client id, the sid and the sender name, but none of the secrets.
    // A check that looked at the ids alone would therefore call it ready, and the last two
    // expectations would fail.
    seed("boutiques/sa2", Map{{"nom", "Sans comptes"}, {"entreprise", entrepriseOf("A")}, {"djomy_actif", true},
                              {"djomy_client_id", "id-a2"}, {"sid", "AC2"}, {"sender_name", "B2"}});
    const Answer got = get("boutiques/sa", tokens["cashier"]);
    ASSERT_EQ(got.status, 200);
    const Map data = got.body.value("data").toMap();
    for (const char* secret : {"djomy_client_secret", "token", "whatsapp_api_key"}) EXPECT_FALSE(data.contains(secret)) << secret;
    // A marker is the secret's own name followed by _set, and is a plain boolean that says the
    // value is stored without showing it.
    EXPECT_EQ(data.value("djomy_client_secret_set"), Value(true));
    EXPECT_EQ(data.value("token_set"), Value(true));
    EXPECT_EQ(data.value("whatsapp_api_key_set"), Value(true)) << "the settings sheet tells a stored key by it";
    // The record is built from the answer the cashier received, which holds no secret, so both
    // checks can come out true only through the markers.
    const Boutique shop = Boutique::fromJson("sa", data);
    EXPECT_TRUE(shop.djomyConfigured());
    EXPECT_TRUE(BoutiqueCargo::boutiqueSmsApiReady(shop));

    const Map bare = get("boutiques/sa2", tokens["cashier"]).body.value("data").toMap();
    EXPECT_EQ(bare.value("djomy_client_secret_set"), Value(false));
    EXPECT_EQ(bare.value("token_set"), Value(false));
    EXPECT_EQ(bare.value("whatsapp_api_key_set"), Value(false));
    EXPECT_FALSE(Boutique::fromJson("sa2", bare).djomyConfigured());
    EXPECT_FALSE(BoutiqueCargo::boutiqueSmsApiReady(Boutique::fromJson("sa2", bare)));
}

// The payout ledger is read by those who run the shop's settings, and written by the back end.
TEST_P(AccessRightsTest, PayoutsAreReadByTheShopsManagers) {
    seed("decaissements_djomy/d1", Map{{"boutique_id", "sa"}, {"montant", 5000}});
    seed("decaissements_djomy/d2", Map{{"boutique_id", "sb"}, {"montant", 7000}});
    QuerySpec q;
    q.collectionPath = "decaissements_djomy";
    // The list names its shop in a filter; changing only that value to sb, further down, turns an
    // allowed query into a refused one for the same owner.
    q.filters.push_back(Filter{"boutique_id", Filter::Op::Eq, Value("sa")});
    q.limit = 50;
    for (const char* who : {"owner", "manager", "cashier"}) {
        SCOPED_TRACE(who);
        const bool may = QByteArray(who) != "cashier";
        const Answer list = query(q, tokens[who]);
        EXPECT_EQ(list.status, may ? 200 : 403);
        if (may) EXPECT_EQ(paths(list), QStringList{"decaissements_djomy/d1"});
        EXPECT_EQ(get("decaissements_djomy/d1", tokens[who]).status, may ? 200 : 403);
        EXPECT_EQ(get("decaissements_djomy/d2", tokens[who]).status, 403);
        // Reading gives no right to write here, so even the owner's merge is refused; the seeded
        // 5000 is checked after the loop, once all three have tried.
        EXPECT_EQ(merge("decaissements_djomy/d1", Map{{"montant", 1}}, tokens[who]).status, 403);
    }
    QuerySpec theirs = q;
    theirs.filters[0].value = Value("sb");
    EXPECT_EQ(query(theirs, tokens["owner"]).status, 403);
    EXPECT_EQ(stored("decaissements_djomy/d1").value("montant"), Value(5000));
}

namespace {
// A device on the live feed from the log's newest entry (or from after), collecting the paths
// it is told.
struct FeedDevice {
    // The log position to start from is after: the default of -1 asks only for what comes next, 0
    // for the log from its start. The handlers capture this, so a device has to stay where it was
    // built.
    FeedDevice(quint16 port, const QString& token, qint64 after = -1) {
        QObject::connect(&socket, &QWebSocket::connected, [this, token, after] {
            // The token travels in the first message, which has to wait for connected: the socket
            // cannot carry it while it is still opening.
            socket.sendBinaryMessage(codec::encodeWire(Value(Map{{"token", token}, {"after", after}})));
        });
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived, [this](const QByteArray& m) {
            const Map answer = codec::decodeWire(m).toMap();
            ready = ready || answer.value("hello").toBool();
            for (const auto& e : answer.value("entries").toArray()) told << e.toMap().value("path").toString();
        });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/db/feed").arg(port)));
    }
    ~FeedDevice() { socket.close(); }
    QWebSocket socket;
    QStringList told;
    bool ready = false;
};
}  // namespace

// A payout written by the back end reaches the feed of those who may read payouts, as their
// rights stand when it is told, and no one else's.
TEST_P(AccessRightsTest, PayoutsReachTheFeedOfThoseWhoMayReadThem) {
    // The running server is let go before another is started, whose feedPort the devices connect
    // to. The seeded documents and the tokens are used as they are with the new one.
    server.reset();
    startServer(nullptr, true);
    // These two locals hide the fixture's users of the same names, which is why the user's id is
    // written this->manager.uid further down.
    FeedDevice manager(server->feedPort(), tokens["manager"]), cashier(server->feedPort(), tokens["cashier"]);
    // A device starting from the newest entry hears only of what is written after it has joined,
    // so the payouts wait until both are ready.
    ASSERT_TRUE(spinUntil([&] { return manager.ready && cashier.ready; }));
    seed("decaissements_djomy/d1", Map{{"boutique_id", "sa"}, {"amount", 5000}, {"status", "CREATED"}});
    seed("decaissements_djomy/d2", Map{{"boutique_id", "sb"}, {"amount", 7000}, {"status", "CREATED"}});
    // Both roles may read customers, so this document marks the end of the batch. Once it has
    // arrived, a payout missing from told was withheld and is not merely late; without it the
    // negative checks could pass before anything had come in.
    seed("clients/mark", Map{{"nom", "Marque"}, {"boutique", shopOf("sa")}});
    ASSERT_TRUE(spinUntil([&] { return manager.told.contains("clients/mark") && cashier.told.contains("clients/mark"); }));
    EXPECT_TRUE(manager.told.contains("decaissements_djomy/d1")) << manager.told.join(' ').toStdString();
    EXPECT_FALSE(manager.told.contains("decaissements_djomy/d2")) << "another enterprise's";
    EXPECT_FALSE(cashier.told.contains("decaissements_djomy/d1"));
    EXPECT_TRUE(feed(tokens["manager"]).contains("decaissements_djomy/d1"));
    EXPECT_FALSE(feed(tokens["cashier"]).contains("decaissements_djomy/d1"));
    EXPECT_TRUE(feed(tokens["owner"]).contains("decaissements_djomy/d1"));
    // Starts from 0, so the payout written before this device connected comes out of the log. The
    // mark is waited for again, as it follows the payouts there.
    FeedDevice catchingUp(server->feedPort(), tokens["manager"], 0);
    ASSERT_TRUE(spinUntil([&] { return catchingUp.told.contains("clients/mark"); }));
    EXPECT_TRUE(catchingUp.told.contains("decaissements_djomy/d1")) << "read back from the log";

    // The manager made a cashier hears of the next payout no more.
    seed("utilisateurs/" + this->manager.uid, withPath(stored("utilisateurs/" + this->manager.uid), "role", Value("Caissier")));
    seed("decaissements_djomy/d3", Map{{"boutique_id", "sa"}, {"amount", 300}, {"status", "CREATED"}});
    // A mark with a new path is needed because told still holds clients/mark from before, which
    // would end the wait at once.
    seed("clients/mark2", Map{{"nom", "Marque"}, {"boutique", shopOf("sa")}});
    ASSERT_TRUE(spinUntil([&] { return manager.told.contains("clients/mark2"); }));
    EXPECT_FALSE(manager.told.contains("decaissements_djomy/d3"));
}

// Applies to the whole suite, so the tests defined below this line run on each engine too.
INSTANTIATE_TEST_SUITE_P(Engines, AccessRightsTest, ::testing::ValuesIn(testEngines()), engineName);

// A clerk who keeps the customers records a debt as an unpaid order and moves its reminder, as
// the customer list lets him, and changes nothing else of an order.
TEST_P(AccessRightsTest, TheCustomersKeeperRecordsADebtAndMovesItsReminderOnly) {
    // Two customer rights and nothing about sales or orders, so whatever the clerk may do to an
    // order comes from the customer list alone. His user document has a code because one without
    // it counts as holding every right.
    seed("roles/commis", Map{{"nom", "Commis"}, {"permissions", names({"consulterLesClients", "ajouterModifierClients"})},
                             {"entreprise", entrepriseOf("A")}});
    const platform::AuthUser clerk =
        makeUser("clerk@dorvik.test", "secret-k", "A", Map{{"code", "4444"}, {"role", "Commis"}, {"status", true}});
    const QString token = tokenFor(clerk);
    const Write debt{Write::Kind::Set, "commandes/debt",
                     Map{{"boutique", shopOf("sa")}, {"credit", 25000}, {"montant_total", 25000}, {"free_form", true}}, {}};
    EXPECT_EQ(commit({debt}, token).status, 200);
    EXPECT_EQ(commit({update("commandes/debt", Map{{"date_rappel", Value(QDateTime::currentDateTimeUtc())}})}, token).status, 200);
    // Setting credit to 0 would write the debt off. The same user, order and kind of write as just
    // before leave the field as the only reason for the refusal.
    const Answer a = commit({update("commandes/debt", Map{{"credit", 0}})}, token);
    EXPECT_EQ(a.status, 403);
    EXPECT_EQ(stored("commandes/debt").value("credit"), Value(25000));
}

// A buyer who keeps the suppliers records a supplier's delivery, which raises the stock: the
// product's stock and a warehouse's rows, not its price.
TEST_P(AccessRightsTest, TheSuppliersKeeperMovesStockByADeliveryOnly) {
    seed("roles/acheteur", Map{{"nom", "Acheteur"}, {"permissions", names({"modifierFournisseur"})}, {"entreprise", entrepriseOf("A")}});
    const platform::AuthUser buyer =
        makeUser("buyer@dorvik.test", "secret-b", "A", Map{{"code", "5555"}, {"role", "Acheteur"}, {"status", true}});
    const QString token = tokenFor(buyer);
    // The delivery's line is for 5 of p1, and the product's stock goes up by the same 5 in one
    // batch: the seeded 10 becomes the 15 checked below.
    const Write delivery{Write::Kind::Set, "livraisons_fournisseur/l1",
                         Map{{"boutique", shopOf("sa")}, {"stock_applied", true},
                             {"lignes", Array{Value(Map{{"produit", Map{{"id", "p1"}}}, {"quantite", 5}})}}},
                         {}};
    const Answer delivered = commit({delivery, update("produits/p1", Map{{"stock", FieldValue::increment(qint64(5))}})}, token);
    EXPECT_EQ(delivered.status, 200) << delivered.body.value("message").toString().toStdString();
    EXPECT_EQ(stored("produits/p1").value("stock"), Value(15));
    EXPECT_EQ(commit({update("produits/p1", Map{{"prix", 900}})}, token).status, 403);
    EXPECT_EQ(stored("produits/p1").value("prix"), Value(500));
}

// A session's transaction documents are its shop's: a till of another enterprise writes none.
TEST_P(AccessRightsTest, AnOutsiderWritesNoTransactionIntoASession) {
    // A transaction and the totals that go with it, the shape a till's sale takes. The session's
    // own cashier sends the very same batch at the end and it passes, so the outsider's refusal is
    // not down to its form.
    const std::vector<Write> sale{
        Write{Write::Kind::Set, "caisses/c-cashier/transactions/t9", Map{{"transactionId", "t9"}, {"amount", 500}}, {}},
        update("caisses/c-cashier", Map{{"total_transactions", FieldValue::increment(qint64(500))},
                                        {"nombre_transactions", FieldValue::increment(qint64(1))}})};
    const Answer a = commit(sale, tokenB);
    EXPECT_EQ(a.status, 403);
    EXPECT_FALSE(await(Database(db).doc("caisses/c-cashier/transactions/t9").get()).exists());
    // Sent alone as well, since the first refusal could have come from the session's update and
    // said nothing of the transaction document.
    EXPECT_EQ(commit({sale[0]}, tokenB).status, 403);
    EXPECT_EQ(commit(sale, tokens.value("cashier")).status, 200);
    EXPECT_EQ(stored("caisses/c-cashier/transactions/t9").value("amount"), Value(500));
}

// A till copies its enterprise into its shops as it reads the enterprise document; any till may
// write that copy, but only as the document holds it. A copy of its own making takes the right
// of those who edit the enterprise.
TEST_P(AccessRightsTest, TheShopsCopyOfItsEnterpriseIsTheEnterprisesDocument) {
    seed("entreprises/A", Map{{"nom", "Entreprise A"}, {"adresse", "Conakry"}, {"module_rh", true}, {"search_terme", Array{}}});
    // Reads the stored document at each call and takes it through the Entreprise record and back,
    // as a till does. After the enterprise is renamed the same call therefore gives the new copy.
    const auto followed = [&] { return Entreprise::fromJson("A", stored("entreprises/A")).toJson(); };
    const auto copy = [&](const Map& entreprise, const QString& who) {
        return commit({update("boutiques/sa", Map{{"entreprise", entreprise}})}, tokens.value(who));
    };
    Map asStored = stored("entreprises/A");
    // The id is the document's name and not one of its seeded fields, so it has to be added for a
    // copy in stored form.
    asStored.insert("id", "A");
    EXPECT_EQ(copy(followed(), "cashier").status, 200) << "as the till's record copies it";
    EXPECT_EQ(copy(asStored, "cashier").status, 200) << "the stored fields as they are";

    struct Forged {
        const char* name;
        std::function<Map(Map)> change;
    };
    const std::vector<Forged> forged = {
        {"another name", [](Map m) { return withPath(m, "nom", Value("pwned")); }},
        {"the address taken out", [](Map m) { return withPath(m, "adresse", Value()); }},
        {"a field the enterprise does not hold", [](Map m) { return withPath(m, "slogan", Value("pwned")); }},
        {"the application's branding, which no copy carries", [](Map m) { return withPath(m, "app_logo", Value("x.png")); }},
    };
    // The last step of each round lets the cashier put the true copy back, so the next round's
    // before is the genuine state and the owner's accepted change does not carry over.
    for (const Forged& f : forged) {
        SCOPED_TRACE(f.name);
        const Map before = stored("boutiques/sa");
        const Answer refused = copy(f.change(followed()), "cashier");
        EXPECT_EQ(refused.status, 403);
        EXPECT_EQ(refused.error(), Code::PermissionDenied);
        EXPECT_EQ(stored("boutiques/sa"), before);
        EXPECT_EQ(copy(f.change(followed()), "owner").status, 200) << "the enterprise's editor";
        EXPECT_EQ(copy(followed(), "cashier").status, 200) << "and any till puts it back";
    }
    // The enterprise renamed: the tills' copies follow it, and the former name is not put back.
    const Map former = followed();
    ASSERT_EQ(commit({update("entreprises/A", Map{{"nom", "Entreprise A et fils"}})}, tokens.value("owner")).status, 200);
    EXPECT_EQ(copy(followed(), "cashier").status, 200);
    EXPECT_EQ(stored("boutiques/sa").value("entreprise").toMap().value("nom"), Value("Entreprise A et fils"));
    EXPECT_EQ(copy(former, "cashier").status, 403);
}
