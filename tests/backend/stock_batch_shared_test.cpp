// Stock on the shared server, on both engines: a product's stock moves only by the sale, return,
// movement, delivery, reception, transfer or count written in the same batch, by what its lines
// say; a document's stock goes in once, and a received, rejected or cancelled one keeps its state.
#include "app_indexes/application_indexes.h"
#include "document_api_fixture.h"

using namespace docdb;
using namespace docapi;

namespace {

Write sbUpdate(const QString& path, const Map& fields) { return Write{Write::Kind::Update, path, fields, {}}; }
Write setDoc(const QString& path, const Map& data) { return Write{Write::Kind::Set, path, data, {}}; }
// The write carries a difference, not a total: stockBy("p1", -2) on a stock of 10 leaves 8. The
// cases can therefore set this difference against the quantities in the document written beside
// it.
Write stockBy(const QString& produit, qint64 n) { return sbUpdate("produits/" + produit, Map{{"stock", FieldValue::increment(n)}}); }
// Lines differ in shape by document: here the product's id sits under produit, while movement()
// and transfer() put it on the line itself.
Map line(const QString& produit, const QString& key, qint64 n) { return Map{{"produit", Map{{"id", produit}}}, {key, n}}; }

// Each test commits batches under one role's token, then reads the stored documents back. A
// refusal is thus checked twice, by the answer's status and by a stock that has not moved.
class StockBatchSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        // A second shop of the same enterprise, so that a transfer from sa to sa2 stays within A.
        seed("boutiques/sa2", Map{{"nom", "Boutique A2"}, {"entreprise", entrepriseOf("A")}});
        owner = tokenFor(makeUser("owner@dorvik.test", "secret-o", "A",
                                  Map{{"code", "1111"}, {"role", "Administrateur"}, {"is_root", true}, {"status", true}}));
        manager = tokenFor(makeUser("manager@dorvik.test", "secret-m", "A", Map{{"code", "2222"}, {"role", "Manager"}, {"status", true}}));
        // The cashier and the clerk are tied to shop sa by their boutique field; the owner and the
        // manager above carry none.
        cashier = tokenFor(makeUser("cashier@dorvik.test", "secret-c", "A",
                                    Map{{"code", "3333"}, {"role", "Caissier"}, {"status", true}, {"boutique", shopOf("sa")}}));
        clerk = tokenFor(makeUser("clerk@dorvik.test", "secret-k", "A",
                                  Map{{"code", "4444"}, {"role", "Commerciale"}, {"status", true}, {"boutique", shopOf("sa")}}));
        restock();
    }
    // Riz in both shops: 10 in the sending shop, none yet in the receiving one.
    void restock() {
        // p1 and q1 are separate products that share the name Riz and the category name Grains.
        // The lines of transfer() hold p1's id but not q1's, so these names and the destination
        // shop are what link a line to q1.
        seed("produits/p1", Map{{"nom", "Riz"}, {"stock", 10}, {"stock_defaut", 0}, {"categorie", Map{{"nom", "Grains"}, {"boutique", shopOf("sa")}}}});
        seed("produits/q1", Map{{"nom", "Riz"}, {"stock", 0}, {"categorie", Map{{"nom", "Grains"}, {"boutique", shopOf("sa2")}}}});
    }
    // Reads the stored product, not an answer, so a batch that was refused and yet moved the stock
    // would show.
    qint64 stock(const QString& produit, const QString& field = "stock") { return stored("produits/" + produit).value(field).toInt(); }
    static QString why(const Answer& a) { return a.body.value("message").toString(); }

    // takes maps a product's id to the quantity the order took, positive for a sale: {p1: 2} goes
    // with an increment of -2. An empty map also leaves stock_applied false.
    static Map order(const Map& takes) {
        return Map{{"boutique", shopOf("sa")}, {"montant_payer", 0}, {"stock_applied", !takes.isEmpty()}, {"stock_applied_qtys", takes}};
    }
    // The direction lies in the type's text and n stays positive: 3 under "Entrée de stock"
    // explains +3, while 3 under "Sortie de stock" does not.
    static Map movement(const QString& type, qint64 n) {
        return Map{{"boutique", shopOf("sa")}, {"type_mouvement", type}, {"stock_applied", true},
                   {"lignes", Array{Value(Map{{"id", "p1"}, {"stock", n}})}}};
    }
    static Map delivery(qint64 n) {
        return Map{{"boutique", shopOf("sa")}, {"stock_applied", true}, {"supprime", false},
                   {"lignes", Array{Value(line("p1", "quantite", n))}}};
    }
    // The quantity is fixed at 4, so a full reception is -4 on p1 and +4 on q1. Status and the
    // applied flag are separate arguments, which lets a test start from a pending, rejected or
    // cancelled transfer whose stock has not moved.
    static Map transfer(const QString& status, bool applied) {
        const Map ligne{{"id", "p1"}, {"produit", Map{{"nom", "Riz"}, {"categorie", Map{{"nom", "Grains"}}}}}, {"quantite", 4}};
        return Map{{"boutiqueSrc", Map{{"id", "sa"}, {"entreprise", entrepriseOf("A")}}}, {"boutiqueDest", Map{{"id", "sa2"}}},
                   {"status", status}, {"stock_applied", applied}, {"lignes", Array{Value(ligne)}}};
    }
    // A count explains the difference between its two figures, not the counted one: count(10, 50)
    // goes with +40.
    static Map count(qint64 was, qint64 counted) {
        return Map{{"boutique", shopOf("sa")}, {"emplacement", Map{{"type", "rayon"}}}, {"stock_applied", true}, {"status", "synced"},
                   {"lignes", Array{Value(Map{{"produit", Map{{"id", "p1"}}}, {"ancien_stock", was}, {"nouveau_stock", counted}})}}};
    }

public:  // the cases name whose token writes
    // Public because the table below forms pointers such as &StockBatchSharedTest::clerk inside
    // the class TEST_P derives from this one, where naming a protected member through the base
    // does not compile.
    QString owner, manager, cashier, clerk;
};

}  // namespace

TEST_P(StockBatchSharedTest, AProductsStockMovesOnlyByTheDocumentsWrittenBesideIt) {
    const QString entree = QStringLiteral("Entrée de stock");
    struct Case {
        const char* name;
        QString StockBatchSharedTest::*who;
        std::vector<Write> writes;
        int status;
        qint64 stockAfter;
    };
    // Each case starts from 10 and passes when the increment fits the document beside it: a
    // delivery of 5 with +5 gives 15. A sale may move less than it says when that empties the
    // stock: 50 ordered with -10 leaves 0, yet 2 ordered with -9 is refused. Matching figures are
    // not enough either, as an order of -50 beside +50 is refused.
    const std::vector<Case> cases = {
        {"a clerk sets the stock with no movement", &StockBatchSharedTest::clerk,
         {sbUpdate("produits/p1", Map{{"stock", 99999}})}, 403, 10},
        {"the owner sets it with none either", &StockBatchSharedTest::owner, {sbUpdate("produits/p1", Map{{"stock", 99999}})}, 403, 10},
        {"a clerk adds to it with no movement", &StockBatchSharedTest::clerk, {stockBy("p1", 5)}, 403, 10},
        {"a delivery of 5,000 beside +77,777", &StockBatchSharedTest::manager,
         {setDoc("livraisons_fournisseur/l1", delivery(5000)), stockBy("p1", 77777)}, 403, 10},
        {"a delivery of 5 beside +5", &StockBatchSharedTest::manager, {setDoc("livraisons_fournisseur/l2", delivery(5)), stockBy("p1", 5)},
         200, 15},
        {"a clerk's sale of 2 beside -2", &StockBatchSharedTest::clerk,
         {setDoc("commandes/o1", order(Map{{"p1", 2}})), stockBy("p1", -2)}, 200, 8},
        {"a sale of 50 held at 0 against the 10 the till read", &StockBatchSharedTest::clerk,
         {setDoc("commandes/o2", order(Map{{"p1", 50}})), stockBy("p1", -10)}, 200, 0},
        {"a sale of 2 beside -9", &StockBatchSharedTest::cashier, {setDoc("commandes/o3", order(Map{{"p1", 2}})), stockBy("p1", -9)}, 403,
         10},
        {"an order that says it took -50, beside +50", &StockBatchSharedTest::clerk,
         {setDoc("commandes/o4", order(Map{{"p1", -50}})), stockBy("p1", 50)}, 403, 10},
        {"a clerk's movement of +3: movements are the stock keeper's", &StockBatchSharedTest::clerk,
         {setDoc("mouvements/m1", movement(entree, 3)), stockBy("p1", 3)}, 403, 10},
        {"a manager's movement of +3 beside +3", &StockBatchSharedTest::manager,
         {setDoc("mouvements/m2", movement(entree, 3)), stockBy("p1", 3)}, 200, 13},
        {"a movement out of 3 beside +3", &StockBatchSharedTest::manager,
         {setDoc("mouvements/m3", movement(QStringLiteral("Sortie de stock"), 3)), stockBy("p1", 3)}, 403, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted case leaves 15, 8, 0 or 13 behind, so p1 must go back to 10 before the next.
        // The documents are not reset, which is why each case writes under its own id.
        restock();
        const Answer a = commit(c.writes, this->*c.who);
        EXPECT_EQ(a.status, c.status) << why(a).toStdString();
        if (c.status == 403) EXPECT_EQ(a.error(), "permission-denied");
        EXPECT_EQ(stock("p1"), c.stockAfter);
    }
    // The refusal says what moved and what the documents explain.
    restock();
    // The message must name the product, the 77777 that moved and the 5000 the delivery explains,
    // so someone reading the refusal can find the mismatch.
    const Answer refused = commit({setDoc("livraisons_fournisseur/l3", delivery(5000)), stockBy("p1", 77777)}, manager);
    EXPECT_TRUE(why(refused).contains("produits/p1")) << why(refused).toStdString();
    EXPECT_TRUE(why(refused).contains("77777") && why(refused).contains("5000")) << why(refused).toStdString();
}

TEST_P(StockBatchSharedTest, AnOrdersTrashGivesBackWhatItTookAndAReturnMovesTheAfterSalesStock) {
    ASSERT_EQ(commit({setDoc("commandes/o1", order(Map{{"p1", 3}})), stockBy("p1", -3)}, cashier).status, 200);
    // The order took 3 and now says it took nothing, and that change explains the +3: 7 goes back
    // to 10. Emptying stock_applied_qtys and returning the stock belong in one batch.
    const Answer trashed = commit({sbUpdate("commandes/o1", Map{{"trashed", true}, {"stock_applied", false}, {"stock_applied_qtys", Map{}}}),
                                   stockBy("p1", 3)},
                                  owner);
    EXPECT_EQ(trashed.status, 200) << why(trashed).toStdString();
    EXPECT_EQ(stock("p1"), 10);

    const Map ret{{"boutique_id", "sa"}, {"entreprise_id", "A"}, {"produit_id", "p1"}, {"quantite", 1},
                  {"compensation", "echange"}, {"suivre_stock", true}};
    // An exchange hands over a good unit and keeps the faulty one, so one write moves both fields:
    // stock from 10 to 9, stock_defaut from 0 to 1.
    const Write defective = sbUpdate("produits/p1", Map{{"stock", FieldValue::increment(qint64(-1))},
                                                      {"stock_defaut", FieldValue::increment(qint64(1))}});
    const Answer exchanged = commit({setDoc("retours_defectueux/r1", ret), defective}, cashier);
    EXPECT_EQ(exchanged.status, 200) << why(exchanged).toStdString();
    EXPECT_EQ(stock("p1"), 9);
    EXPECT_EQ(stock("p1", "stock_defaut"), 1);
    // stock_defaut is guarded as stock is: +5 with no return beside it is refused, and the field
    // stays at 1.
    const Answer alone = commit({sbUpdate("produits/p1", Map{{"stock_defaut", FieldValue::increment(qint64(5))}})}, cashier);
    EXPECT_EQ(alone.status, 403);
    EXPECT_EQ(stock("p1", "stock_defaut"), 1);
}

TEST_P(StockBatchSharedTest, ATransferIsReceivedOnceAndKeepsItsState) {
    seed("transferts_boutiques/t1", transfer("en_attente", false));
    // One batch confirms the transfer and moves both shops: p1 from 10 to 6, q1 from 0 to 4.
    const std::vector<Write> receive{sbUpdate("transferts_boutiques/t1", Map{{"status", "confirme"}, {"stock_applied", true}}),
                                     stockBy("p1", -4), stockBy("q1", 4)};
    const Answer first = commit(receive, manager);
    ASSERT_EQ(first.status, 200) << why(first).toStdString();
    EXPECT_EQ(stock("p1"), 6);
    EXPECT_EQ(stock("q1"), 4);

    // Received again, and set back to pending to be received again: refused, 4 stays 4.
    const Answer again = commit(receive, manager);
    EXPECT_EQ(again.status, 403);
    // No stock moves in this batch, so the refusal rests on the change of state alone. Were it
    // accepted, the reception above could be sent again.
    const Answer back = commit({sbUpdate("transferts_boutiques/t1", Map{{"status", "en_attente"}, {"stock_applied", false}})}, manager);
    EXPECT_EQ(back.status, 403);
    EXPECT_EQ(back.error(), "permission-denied");
    EXPECT_EQ(stock("q1"), 4);
    EXPECT_EQ(stored("transferts_boutiques/t1").value("status"), Value("confirme"));

    // The receiving side gets what the lines send, not more.
    seed("transferts_boutiques/t2", transfer("en_attente", false));
    // The sending side is right at -4, but q1 asks for 40 where the lines send 4. The whole batch
    // is refused, so p1 stays at 6 as well.
    const Answer more = commit({sbUpdate("transferts_boutiques/t2", Map{{"status", "confirme"}, {"stock_applied", true}}),
                                stockBy("p1", -4), stockBy("q1", 40)},
                               manager);
    EXPECT_EQ(more.status, 403);
    EXPECT_EQ(stock("q1"), 4);

    // A rejected or cancelled transfer is received never.
    for (const QString& status : {QStringLiteral("rejete"), QStringLiteral("annule")}) {
        seed("transferts_boutiques/t3", transfer(status, false));
        const Answer a = commit({sbUpdate("transferts_boutiques/t3", Map{{"status", "confirme"}, {"stock_applied", true}}),
                                 stockBy("p1", -4), stockBy("q1", 4)},
                                owner);
        EXPECT_EQ(a.status, 403) << status.toStdString();
        // Leaves the status as it is and sets only the applied flag beside +4, to show that stock
        // cannot go in by skipping the confirmation.
        const Answer quiet = commit({sbUpdate("transferts_boutiques/t3", Map{{"stock_applied", true}}), stockBy("q1", 4)}, owner);
        EXPECT_EQ(quiet.status, 403) << status.toStdString();
    }
    // Of all the batches above, only t1's first reception counts: 10 - 4 = 6 and 0 + 4 = 4.
    EXPECT_EQ(stock("p1"), 6);
    EXPECT_EQ(stock("q1"), 4);
}

TEST_P(StockBatchSharedTest, ACountIsAppliedOnceAndItsDeletionTakesItBack) {
    const std::vector<Write> validate{setDoc("inventaires/i1", count(10, 50)), stockBy("p1", 40)};
    // The operation id is kept so that the next commit can repeat it, as a device does when it
    // never saw the answer. The repeat gets 200 but adds nothing: the stock is 50, not 90.
    const QString op = newOperationId();
    const Answer first = commit(validate, manager, op);
    ASSERT_EQ(first.status, 200) << why(first).toStdString();
    EXPECT_EQ(commit(validate, manager, op).status, 200) << "the same operation again is the same write";
    EXPECT_EQ(stock("p1"), 50);

    // Validated again under a new operation, by its manager or a cashier re-sending it.
    EXPECT_EQ(commit(validate, manager).status, 403);
    EXPECT_EQ(commit(validate, cashier).status, 403);
    // Clearing the flag without giving back the 40 is refused; otherwise the same count could be
    // applied a second time.
    EXPECT_EQ(commit({sbUpdate("inventaires/i1", Map{{"stock_applied", false}})}, manager).status, 403);
    EXPECT_EQ(stock("p1"), 50);

    // The batch marks the count as deleted, takes back its 40 and removes it, bringing 50 down to
    // 10. The update comes before the delete, while the document still exists.
    const Answer removed = commit({sbUpdate("inventaires/i1", Map{{"suppression_at", Value(FieldValue::serverTimestamp())}}),
                                   stockBy("p1", -40), Write{Write::Kind::Delete, "inventaires/i1", {}, {}}},
                                  manager);
    EXPECT_EQ(removed.status, 200) << why(removed).toStdString();
    EXPECT_EQ(stock("p1"), 10);
}

TEST_P(StockBatchSharedTest, AReceptionAndADeliveryApplyTheirStockOnce) {
    seed("bons_commande/bc1", Map{{"boutique", shopOf("sa")}, {"statut", "valide"}, {"lignes", Array{Value(line("p1", "quantite", 6))}}});
    // The received line keeps the quantity ordered beside the quantity received, both 6 here, and
    // the stock goes from 10 to 16.
    const Map received{{"statut", "recu"}, {"stock_applied", true}, {"lignes", Array{Value(Map{{"produit", Map{{"id", "p1"}}}, {"quantite", 6}, {"quantite_recue", 6}})}}};
    const Answer first = commit({sbUpdate("bons_commande/bc1", received), stockBy("p1", 6)}, manager);
    ASSERT_EQ(first.status, 200) << why(first).toStdString();
    EXPECT_EQ(commit({sbUpdate("bons_commande/bc1", received), stockBy("p1", 6)}, manager).status, 403);
    // Neither this batch nor the next touches the stock: a received order may not be cancelled or
    // put back to valide, whatever else is written.
    EXPECT_EQ(commit({sbUpdate("bons_commande/bc1", Map{{"statut", "annule"}})}, manager).status, 403);
    EXPECT_EQ(commit({sbUpdate("bons_commande/bc1", Map{{"statut", "valide"}, {"stock_applied", false}})}, manager).status, 403);
    EXPECT_EQ(stock("p1"), 16);

    // A delivery deleted gives its stock back once, and goes in no more.
    ASSERT_EQ(commit({setDoc("livraisons_fournisseur/l1", delivery(5)), stockBy("p1", 5)}, manager).status, 200);
    // The delivery had brought 16 to 21, and its deletion takes the 5 back. The document stays,
    // marked supprime, so the next commit can try to apply it again and must be refused.
    const Answer deleted =
        commit({sbUpdate("livraisons_fournisseur/l1", Map{{"supprime", true}, {"stock_applied", false}}), stockBy("p1", -5)}, manager);
    EXPECT_EQ(deleted.status, 200) << why(deleted).toStdString();
    EXPECT_EQ(commit({sbUpdate("livraisons_fournisseur/l1", Map{{"stock_applied", true}}), stockBy("p1", 5)}, manager).status, 403);
    EXPECT_EQ(stock("p1"), 16);
}

TEST_P(StockBatchSharedTest, AWarehouseRowMovesByItsDocumentsOrTheKeepersStockIn) {
    const auto row = [](qint64 n) {
        return Map{{"boutique_id", "sa"}, {"produit_id", "p1"}, {"entrepot_id", "e1"}, {"quantite", FieldValue::increment(n)}};
    };
    const auto rowWrite = [&](qint64 n) {
        Write w = setDoc("stock_emplacements/sa_p1_e1", row(n));
        // Merging lets the same write create the row or add to the quantity already there; the
        // final 8 depends on the second write adding 5 to the stored 3.
        w.options.merge = true;
        return w;
    };
    // Moves 3 from the shelf to warehouse e1, so the batch needs both sides: p1 from 10 to 7, and
    // the row keyed by shop, product and warehouse up by 3.
    const Map toWarehouse{{"entreprise_id", "A"}, {"boutique", shopOf("sa")}, {"status", "confirme"}, {"stock_applied", true},
                          {"emplacement_src", Map{{"type", "rayon"}}}, {"emplacement_dest", Map{{"type", "entrepot"}, {"entrepot_id", "e1"}}},
                          {"lignes", Array{Value(line("p1", "quantite", 3))}}};
    const Answer moved = commit({setDoc("transferts_emplacements/te1", toWarehouse), stockBy("p1", -3), rowWrite(3)}, manager);
    ASSERT_EQ(moved.status, 200) << why(moved).toStdString();
    EXPECT_EQ(stock("p1"), 7);
    EXPECT_EQ(stored("stock_emplacements/sa_p1_e1").value("quantite"), Value(3));

    EXPECT_EQ(commit({rowWrite(999)}, clerk).status, 403) << "a clerk fills no warehouse";
    // The shelf side matches the document, but the row asks for 30 against the 3 on its line, so
    // the row is checked on its own account.
    EXPECT_EQ(commit({setDoc("transferts_emplacements/te2", toWarehouse), stockBy("p1", -3), rowWrite(30)}, manager).status, 403);
    // The one increase here that needs no document: a manager may add to a warehouse row directly,
    // while the clerk above may not.
    const Answer stockIn = commit({rowWrite(5)}, manager);
    EXPECT_EQ(stockIn.status, 200) << "the warehouse keeper's stock-in: " << why(stockIn).toStdString();
    EXPECT_EQ(commit({rowWrite(-5)}, manager).status, 403) << "but takes nothing out without a document";
    // 3 from the transfer and 5 from the stock-in; the refused +999, +30 and -5 left no trace.
    EXPECT_EQ(stored("stock_emplacements/sa_p1_e1").value("quantite"), Value(8));
}

// Runs every test above once for each engine testEngines() returns, with engineName labelling the
// runs.
INSTANTIATE_TEST_SUITE_P(Engines, StockBatchSharedTest, ::testing::ValuesIn(testEngines()), engineName);
