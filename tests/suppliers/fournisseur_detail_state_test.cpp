// One supplier's detail screen without widgets: which documents, payments and receipts it
// lists, the payment states, the entry keys its deletions find, the receipt uploads and the
// refresh after a change, the failures shown in place or as a toast.
#include "suppliers_fixture.h"
#include "foundation/app_translations.h"
#include "suppliers/fournisseur_compte_service.h"
#include "suppliers/fournisseur_detail_state.h"
#include "suppliers/livraison_fournisseur_data.h"

#include <QCoro/QCoroTask>

using namespace docdb;
namespace FDD = FournisseurDetailDocuments;

namespace {

// Fixture dates all fall in March 2024, so the day number alone settles the order of documents,
// payments and receipts. The `20240300 + day` sums further down rely on that same month.
QDateTime at(int day, int hour = 9) { return QDateTime(QDate(2024, 3, day), QTime(hour, 0)); }

// A null id leaves the "id" key out of the entry altogether rather than storing a null. That is
// how the tests build entries that must be keyed by their position.
Map paiement(const Value& id, qint64 montant, const QDateTime& date, bool supprime = false) {
    Map m;
    if (!id.isNull()) m.insert("id", id);
    m.insert("montant", montant);
    m.insert("methode", "Espèces");
    m.insert("date", Value(date));
    m.insert("supprime", supprime);
    return m;
}

class FournisseurDetailStateTest : public SuppliersFixture {
protected:
    // What the screen's signals said, in the order they came. A toast's bool is true for success,
    // and a wait is recorded as true when shown and false when closed, so {true, false} is one
    // complete wait.
    struct Seen {
        std::vector<std::pair<bool, QString>> toasts;
        std::vector<bool> waits;
    };

    // Empty until open() runs, so a test can store its documents or arm a failure before the first
    // load. The helpers that list documents and payments dereference it and must come after
    // open().
    std::unique_ptr<FournisseurDetailState> state;
    Seen seen;

    // Built from the same sow() map that the stored documents carry as their supplier, under the
    // id "f1".
    static Fournisseur sowRecord() { return Fournisseur::fromJson("f1", sow()); }

    // Stores a delivery whose paid and remaining amounts agree with its payments. Deleted payments
    // don't count: a total of 1000 with a live 400 gives 400 paid and 600 remaining. The remainder
    // stops at 0 when payments exceed the total.
    void livraison(const QString& id, const QDateTime& date, qint64 total, const Array& paiements = {}, const Array& recus = {},
                   bool supprime = false) {
        qint64 paye = 0;
        for (const Value& v : paiements)
            if (!v.toMap().value("supprime").toBool()) paye += v.toMap().value("montant").toInt();
        set("livraisons_fournisseur/" + id,
            Map{{"numero", "LF-" + id}, {"date", Value(date)}, {"date_only", 20240300 + date.date().day()}, {"lignes", Array{ligne("p1", 2, 500)}},
                {"fournisseur", sow()}, {"boutique", shopCopy()}, {"utilisateur", Map{{"id", "u1"}, {"nom", "Awa"}}}, {"note", Value()},
                {"total", total}, {"paiements", paiements}, {"montant_paye", paye}, {"montant_restant", std::max<qint64>(0, total - paye)},
                {"recus", recus}, {"stock_applied", false}, {"supprime", supprime}});
    }
    // Stores a purchase order with one line priced at the whole total. Unlike livraison(), it
    // counts every payment as paid without looking at its deletion flag, so pass live payments
    // here.
    void bon(const QString& id, const QString& statut, const QDateTime& date, qint64 total, const Array& paiements = {},
             std::optional<QDateTime> reception = std::nullopt) {
        qint64 paye = 0;
        for (const Value& v : paiements) paye += v.toMap().value("montant").toInt();
        Map m{{"numero", "BC-" + id}, {"date", Value(date)}, {"date_only", 20240300 + date.date().day()}, {"statut", statut},
              {"lignes", Array{ligne("p1", 1, total)}}, {"fournisseur", sow()}, {"boutique", shopCopy()},
              {"utilisateur", Map{{"id", "u1"}}}, {"note", Value()}, {"total", total}, {"paiements", paiements},
              {"montant_paye", paye}, {"montant_restant", std::max<qint64>(0, total - paye)}};
        // Without a reception date the key stays absent, as opposed to holding a null.
        if (reception) m.insert("date_reception", Value(*reception));
        set("bons_commande/" + id, m);
    }

    // The signals are connected before start(), so a toast or wait raised by the first load is
    // recorded too. start() is awaited, so the first loads have succeeded or failed by the time
    // the test goes on.
    FournisseurDetailState& open() {
        state = std::make_unique<FournisseurDetailState>(supplierSources(), shop(), sowRecord());
        QObject::connect(state.get(), &FournisseurDetailState::toast, [this](bool ok, const QString& m) { seen.toasts.push_back({ok, m}); });
        QObject::connect(state.get(), &FournisseurDetailState::waiting, [this](bool shown) { seen.waits.push_back(shown); });
        await(state->start());
        return *state;
    }
    // Ids come out in the model's own order, so comparing this list checks the sorting as well as
    // the content.
    QStringList documentIds() const {
        QStringList out;
        for (const FDD::DocumentLivraison& d : state->livraisons()->records()) out << d.id();
        return out;
    }
    // Joins the document's id with the key a deletion uses to find the entry again, as in
    // "l1/legacy_2".
    QStringList paymentKeys() const {
        QStringList out;
        for (const Map& e : state->paiements()->records())
            out << e.value("document_id").toString() + "/" + e.value(FDD::PaiementCles::paiementKey).toString();
        return out;
    }
    // Reads the database and not the screen's lists, which lets a test tell a stored change from
    // one that is merely displayed.
    Array stored(const QString& path, const QString& key) { return field(path, key).toArray(); }
};

}  // namespace

// The balance of 3500 is 600 left on l1 (1000 - 400) plus 2900 left on b1 (3000 - 100). The
// deleted l2 would add 1500 and each order that isn't received 850, so any of them slipping in
// changes the sum.
TEST_F(FournisseurDetailStateTest, ListsDeliveriesNotDeletedAndReceivedOrdersOnly_PaymentsIncluded) {
    livraison("l1", at(5), 1000, {Value(paiement("pl1", 400, at(6)))}, {Value(Map{{"id", "r1"}, {"nom", "a.pdf"}, {"url", "u1"}})});
    livraison("l2", at(8), 2000, {Value(paiement("pl2", 500, at(9)))}, {Value(Map{{"id", "r2"}, {"nom", "b.pdf"}, {"url", "u2"}})}, true);
    bon("b1", "recu", at(7), 3000, {Value(paiement("pb1", 100, at(10)))}, at(12));
    // Dated the 11th, these orders and their payments would head both lists if their status let
    // them in.
    for (const QString& s : {"enAttente", "valide", "annule"}) bon("x" + s, s, at(11), 900, {Value(paiement("p" + s, 50, at(11)))});

    open();
    // The order sorts by its own date (7th) though it was received on the 12th.
    EXPECT_EQ(documentIds(), QStringList({"b1", "l1"}));
    const FDD::DocumentLivraison order = *state->livraisons()->at(0);
    EXPECT_EQ(order.dateAffichee(), at(12));
    EXPECT_EQ(order.date, at(7));
    // Payments of both kinds of document share one list, newest first: the order's of the 10th,
    // then the delivery's of the 6th. The payments of l2 and of the other orders stay out with
    // their documents.
    EXPECT_EQ(paymentKeys(), QStringList({"b1/pb1", "l1/pl1"}));
    ASSERT_EQ(state->recus()->rowCount(), 1);
    EXPECT_EQ(state->recus()->at(0)->cle, "r1");
    EXPECT_EQ(state->solde()->montantDu, 3500);
}

TEST_F(FournisseurDetailStateTest, PaymentStateLabels) {
    // The text depends first on what was paid, the two flags on what remains. With 0 paid and 0
    // remaining the text is still "Non payé" although nothing is due, so code that needs to know
    // about a debt must read the flag and not the text.
    struct Case {
        qint64 paye, restant;
        QString texte;
        bool impaye, aPayer;
    };
    for (const Case& c : {Case{0, 0, "Non payé", false, false}, Case{0, 80, "Non payé", true, true}, Case{100, 0, "Payé", false, false},
                          Case{100, 50, "Partiellement payé", true, true}}) {
        const FDD::PaiementBadge b = FDD::badge(c.paye, c.restant);
        EXPECT_EQ(b.texte, c.texte) << c.paye << " " << c.restant;
        EXPECT_EQ(b.impaye, c.impaye) << c.paye << " " << c.restant;
        FDD::DocumentLivraison d;
        // An otherwise blank order is enough here, since aPayer() takes its amounts from the order
        // the document wraps.
        d.bonCommande = BonCommande();
        d.bonCommande->montantPaye = c.paye;
        d.bonCommande->montantRestant = c.restant;
        EXPECT_EQ(d.aPayer(), c.aPayer);
    }
}

TEST_F(FournisseurDetailStateTest, AnEntryWithoutIdIsKeyedByItsWholeListPosition_AndItsDeletionMarksExactlyIt) {
    // The deleted p0 holds position 0, so the two entries without id sit at 1 and 2 of the stored
    // list. Numbering the visible entries alone would give 0 and 1, and a deletion would then mark
    // the wrong payment.
    livraison("l1", at(5), 1000,
              {Value(paiement("p0", 100, at(5), true)), Value(paiement(Value(), 200, at(6))), Value(paiement(Value(), 300, at(7)))});
    open();
    EXPECT_EQ(paymentKeys(), QStringList({"l1/legacy_2", "l1/legacy_1"}));
    // Copied out of the model before the deletion changes the list. It is the newest payment, the
    // 300 of the 7th, and it carries the type and number of the document it belongs to.
    const Map entry = *state->paiements()->at(0);
    EXPECT_EQ(entry.value("montant"), Value(300));
    EXPECT_EQ(entry.value("document_type"), Value("livraison"));
    EXPECT_EQ(entry.value("document_numero"), Value("LF-l1"));

    EXPECT_TRUE(await(state->supprimerPaiement(entry)));
    // A deletion marks the entry and keeps it in the list, so the positions of the others, and
    // with them their legacy keys, don't shift. Paid falls from 500 to 200, which leaves 1000 -
    // 200 = 800 due.
    const Array list = stored("livraisons_fournisseur/l1", "paiements");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].toMap().value("supprime"), Value(false));
    EXPECT_EQ(list[2].toMap().value("supprime"), Value(true));
    EXPECT_EQ(field("livraisons_fournisseur/l1", "montant_paye"), Value(200));
    EXPECT_EQ(paymentKeys(), QStringList({"l1/legacy_1"}));
    EXPECT_EQ(state->solde()->montantDu, 800);
    EXPECT_EQ(seen.toasts.back(), std::make_pair(true, AppTranslations::tr("payment_deleted")));
    EXPECT_EQ(seen.waits, std::vector<bool>({true, false}));
    // The trace may be stored after the deletion has returned, so the test waits for it instead of
    // counting at once.
    waitOrFail([&] { return traces() == 1; }, "the payment's trace");
}

TEST_F(FournisseurDetailStateTest, AnOrderPaymentIsDeletedOnTheStoredOrderReadAgain) {
    bon("b1", "recu", at(7), 3000, {Value(paiement("pb1", 100, at(8)))});
    open();
    // This entry was taken from the screen while the order held a single payment. The deletion has
    // to find it by key in the order as it is now stored; writing back the list known to the
    // screen would lose pb2.
    const Map entry = *state->paiements()->at(0);
    // Another device paid meanwhile: its entry stays.
    Array now = stored("bons_commande/b1", "paiements");
    now.push_back(Value(paiement("pb2", 700, at(9))));
    set("bons_commande/b1", [&] {
        // Takes the whole stored order and swaps its payments, so the other fields keep their
        // values when the document is set again.
        Map m = get("bons_commande/b1").data();
        m.insert("paiements", now);
        return m;
    }());
    EXPECT_TRUE(await(state->supprimerPaiement(entry)));
    const Array list = stored("bons_commande/b1", "paiements");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].toMap().value("supprime"), Value(true));
    EXPECT_EQ(list[1].toMap().value("supprime"), Value(false));
    // pb2 was never on the screen before, so its appearance shows that the list was loaded again
    // after the deletion.
    EXPECT_EQ(paymentKeys(), QStringList({"b1/pb2"}));
}

TEST_F(FournisseurDetailStateTest, AReceiptWithoutDateTakesItsDeliverysAndOneWithoutIdIsDeletedByItsUrl) {
    // Three kinds of receipt: one with neither id nor date, one complete, one already deleted. The
    // undated one takes the delivery's 5th and so sorts after r2 of the 20th; the deleted one
    // isn't listed.
    livraison("l1", at(5), 1000, {},
              {Value(Map{{"nom", "scan.png"}, {"url", "https://files/scan.png"}}),
               Value(Map{{"id", "r2"}, {"nom", "devis.pdf"}, {"url", "https://files/devis.pdf"}, {"date", Value(at(20))}}),
               Value(Map{{"id", "r3"}, {"nom", "old.pdf"}, {"url", "u3"}, {"supprime", true}})});
    open();
    ASSERT_EQ(state->recus()->rowCount(), 2);
    EXPECT_EQ(state->recus()->at(0)->cle, "r2");
    const FDD::RecuItem sansId = *state->recus()->at(1);
    EXPECT_EQ(sansId.date, at(5));
    EXPECT_EQ(sansId.cle, "https://files/scan.png");
    EXPECT_EQ(sansId.livraisonNumero, "LF-l1");
    // Taken just before the deletion, so that the later comparison measures the deletion's own
    // step and not those of the first load.
    const int tracesBefore = state->tracesVersion();

    EXPECT_TRUE(await(state->supprimerRecu(sansId)));
    const Array list = stored("livraisons_fournisseur/l1", "recus");
    EXPECT_EQ(list[0].toMap().value("supprime"), Value(true));
    // r2 was stored without a deletion flag and still has none: the other entries are left as they
    // were, not rewritten with a false.
    EXPECT_EQ(list[1].toMap().value("supprime").isNull(), true);
    // Gone from the tab and from its delivery's card without a reload.
    ASSERT_EQ(state->recus()->rowCount(), 1);
    EXPECT_EQ(FDD::recusDe(*state->livraisons()->at(0)->livraison).size(), 1u);
    EXPECT_EQ(state->tracesVersion(), tracesBefore + 1);
    EXPECT_EQ(seen.toasts.back(), std::make_pair(true, AppTranslations::tr("receipt_deleted")));
    waitOrFail([&] { return traces() == 1; }, "the receipt's trace");
    // The wait above has to come first. A reload started before the trace is stored could find an
    // empty trail.
    await(state->reloadTraces());
    ASSERT_EQ(state->traces()->rowCount(), 1);
    EXPECT_EQ(FDD::traceActionLabel(state->traces()->at(0)->value("action").toString()), AppTranslations::tr("trace_delete_receipt"));
}

TEST_F(FournisseurDetailStateTest, ThreeFilesPickedGiveThreeEntries_OnTheDeliveryReadAfresh) {
    livraison("l1", at(5), 1000);
    open();
    // A copy from before the other device's write, so it knows of no receipt. The upload must add
    // to the stored list: 1 entry from the other device plus 3 new ones makes 4, where writing
    // from this copy would leave 3.
    const LivraisonFournisseur card = *state->livraisons()->at(0)->livraison;
    // Another device attached a receipt after the card was read.
    Map m = get("livraisons_fournisseur/l1").data();
    m.insert("recus", Array{Value(Map{{"id", "other"}, {"nom", "autre.pdf"}, {"url", "u0"}})});
    set("livraisons_fournisseur/l1", m);

    QStringList asked;
    // Stands in for picking and uploading, and hands back name and address pairs as if the files
    // were already stored. Calling picked() is the signal that files were chosen, and the wait
    // opens on it.
    const auto uploader = [&asked](QString boutiqueId, QString livraisonId, std::function<void()> picked) -> QCoro::Task<std::vector<RecuFichier>> {
        asked << boutiqueId + "/" + livraisonId;
        picked();
        co_return std::vector<RecuFichier>{{"a.pdf", "ua"}, {"b.jpg", "ub"}, {"c.docx", "uc"}};
    };
    await(state->ajouterRecus(card, uploader));
    EXPECT_EQ(asked, QStringList({"B1/l1"}));
    const Array list = stored("livraisons_fournisseur/l1", "recus");
    ASSERT_EQ(list.size(), 4u);
    // The other device's entry keeps its place at the front and the new ones follow in the order
    // picked.
    EXPECT_EQ(list[0].toMap().value("id"), Value("other"));
    EXPECT_EQ(list[3].toMap().value("nom"), Value("c.docx"));
    EXPECT_EQ(state->recus()->rowCount(), 4);
    EXPECT_EQ(FDD::recusDe(*state->livraisons()->at(0)->livraison).size(), 4u);
    EXPECT_EQ(seen.waits, std::vector<bool>({true, false}));
    // Three files, yet one toast and one wait for the whole batch.
    EXPECT_EQ(seen.toasts, (std::vector<std::pair<bool, QString>>{{true, AppTranslations::tr("receipt_uploaded")}}));
}

TEST_F(FournisseurDetailStateTest, ACancelledPickerShowsNothing_AndFilesNoneOfWhichWereStoredSayWhy) {
    livraison("l1", at(5), 1000);
    open();
    const LivraisonFournisseur card = *state->livraisons()->at(0)->livraison;
    // Returns no file and never calls picked(), which reads as a closed dialog. The next uploader
    // returns the same empty list after calling it, which reads as a failed upload. The call makes
    // the difference, not the result.
    await(state->ajouterRecus(card, [](QString, QString, std::function<void()>) -> QCoro::Task<std::vector<RecuFichier>> { co_return {}; }));
    EXPECT_TRUE(seen.waits.empty());
    EXPECT_TRUE(seen.toasts.empty());

    await(state->ajouterRecus(card, [](QString, QString, std::function<void()> picked) -> QCoro::Task<std::vector<RecuFichier>> {
        picked();
        co_return {};
    }));
    EXPECT_EQ(seen.waits, std::vector<bool>({true, false}));
    EXPECT_EQ(seen.toasts, (std::vector<std::pair<bool, QString>>{{false, AppTranslations::tr("receipt_upload_failed")}}));
    EXPECT_TRUE(stored("livraisons_fournisseur/l1", "recus").empty());
}

TEST_F(FournisseurDetailStateTest, TheReceiptsGridAndTheTraceLines) {
    // The width of 1400 still belongs to two columns; the third starts one pixel later.
    EXPECT_EQ(FDD::colonnesRecus(1400), 2);
    EXPECT_EQ(FDD::colonnesRecus(1401), 3);
    // An action without a label of its own is shown as stored, so a trace of an unfamiliar kind
    // still says something.
    EXPECT_EQ(FDD::traceActionLabel("archivage"), "archivage");
    EXPECT_EQ(FDD::traceActionLabel("suppression_livraison"), AppTranslations::tr("trace_delete_delivery"));
    // A user with an id but no name gives no author at all; the id isn't used in its place.
    EXPECT_FALSE(FDD::traceAuteur(Map{{"utilisateur", Map{{"id", "u1"}}}}));
    EXPECT_EQ(FDD::traceAuteur(Map{{"utilisateur", Map{{"nom", "Awa"}}}}), std::optional<QString>("Awa"));
    EXPECT_TRUE(FDD::traceDetail(Map{{"document_numero", "LF000003"}}, at(3)).startsWith("LF000003 • "));
}

TEST_F(FournisseurDetailStateTest, AfterAPaymentTheBalanceDocumentsPaymentsAndTrailAllShowIt) {
    livraison("l1", at(5), 1000);
    open();
    EXPECT_EQ(state->solde()->montantDu, 1000);
    NouveauPaiement p;
    p.montant = 600;
    p.methode = "Espèces";
    // The payment goes through the account service and not through the screen's state, which
    // therefore knows nothing of it until the refresh. The temporary service lives to the end of
    // the full expression, so it outlasts the awaited task.
    await(FournisseurCompteService(supplierSources()).enregistrerPaiement(shop(), PaiementFournisseur{"f1", std::nullopt, std::nullopt, p}));
    // Both counters are read after the payment and before the refresh, so the expected step of 1
    // belongs to the refresh alone.
    const int paiementsBefore = state->paiementsVersion();
    const int tracesBefore = state->tracesVersion();
    EXPECT_TRUE(await(state->refreshAfterDataChange(true, true)));
    EXPECT_EQ(state->solde()->montantDu, 400);
    EXPECT_EQ(state->livraisons()->at(0)->montantPaye(), 600);
    ASSERT_EQ(state->paiements()->rowCount(), 1);
    EXPECT_EQ(state->paiements()->at(0)->value("montant"), Value(600));
    EXPECT_EQ(state->paiementsVersion(), paiementsBefore + 1);
    EXPECT_EQ(state->tracesVersion(), tracesBefore + 1);
}

TEST_F(FournisseurDetailStateTest, ADeletedDeliveryLeavesEveryTab_AndItsTraceShows) {
    // Stock goes from 10 to 13 with the delivery of 3 and must be back at 10 after the deletion.
    // The delivery is created through the data class because the livraison() helper writes the
    // document without moving stock.
    product("p1", 10);
    LivraisonFournisseurData data(supplierSources());
    const DocumentReference ref = await(data.create(livraisonForm({ligne("p1", 3)}, 3000)));
    Map m = get("livraisons_fournisseur/" + ref.id()).data();
    // A payment and a receipt are added to the stored delivery so that all three lists have
    // something to lose.
    m.insert("paiements", Array{Value(paiement("px", 1000, at(5)))});
    m.insert("recus", Array{Value(Map{{"id", "r1"}, {"nom", "a.pdf"}, {"url", "u"}})});
    set("livraisons_fournisseur/" + ref.id(), m);
    open();
    ASSERT_EQ(state->livraisons()->rowCount(), 1);
    EXPECT_EQ(stockOf("p1"), 13);

    EXPECT_TRUE(await(state->supprimerLivraison(*state->livraisons()->at(0)->livraison)));
    EXPECT_EQ(stockOf("p1"), 10);
    EXPECT_EQ(state->livraisons()->rowCount(), 0);
    EXPECT_EQ(state->recus()->rowCount(), 0);
    EXPECT_EQ(state->paiements()->rowCount(), 0);
    EXPECT_EQ(seen.toasts.back(), std::make_pair(true, AppTranslations::tr("delivery_deleted")));
    waitOrFail([&] { return traces() == 1; }, "the delivery's trace");
    await(state->reloadTraces());
    EXPECT_EQ(state->traces()->rowCount(), 1);
}

TEST_F(FournisseurDetailStateTest, ARefusedDeletionReachesTheErrorToastWithTheWaitClosed) {
    product("p1", 10);
    warehouse("w1", "Dépôt Matoto", {Value(shopRef("B1", "Boutique Kaloum"))});
    LivraisonFournisseurData data(supplierSources());
    await(data.create(livraisonForm({ligne("p1", 5)}, 5000, Value(Map{{"type", "entrepot"}, {"entrepot_id", "w1"}, {"entrepot_nom", "Dépôt Matoto"}}))));
    // Deleting the delivery would take 5 back out of the warehouse, which now holds 1, so it is
    // refused.
    namedRow("p1", "w1", 1, "Produit p1");  // 4 of the 5 moved on
    open();
    EXPECT_FALSE(await(state->supprimerLivraison(*state->livraisons()->at(0)->livraison)));
    EXPECT_EQ(seen.waits, std::vector<bool>({true, false}));
    EXPECT_EQ(seen.toasts, (std::vector<std::pair<bool, QString>>{{false, AppTranslations::tr("transfer_insufficient_source_stock")}}));
    EXPECT_EQ(state->livraisons()->rowCount(), 1);

    // A user without the right to change suppliers is refused before anything is written.
    signInWith({"voirFournisseur"});
    EXPECT_FALSE(state->peutModifier());
    // Cleared so that the second refusal is checked by itself. Its wait opens and closes as well,
    // even though nothing gets written.
    seen = {};
    EXPECT_FALSE(await(state->supprimerLivraison(*state->livraisons()->at(0)->livraison)));
    EXPECT_EQ(seen.waits, std::vector<bool>({true, false}));
    EXPECT_EQ(seen.toasts, (std::vector<std::pair<bool, QString>>{{false, AppTranslations::tr("access_denied")}}));
}

TEST_F(FournisseurDetailStateTest, AFirstLoadThatFailsShowsItsTextInPlace_AFailedReloadKeepsTheListAndToasts) {
    livraison("l1", at(5), 1000);
    world.faulty->failWith(FaultyClient::Kind::QueryRead, docdb::Error("permission-denied", "lecture refusée"));
    open();
    // `loaded` stays false after a failed first load, which separates "couldn't read" from "read,
    // and there is nothing". The error text is kept with each list's status, and no toast repeats
    // it.
    EXPECT_FALSE(state->livraisonsStatus().loaded);
    ASSERT_TRUE(state->livraisonsStatus().error);
    EXPECT_TRUE(state->livraisonsStatus().error->contains("lecture refusée")) << state->livraisonsStatus().error->toStdString();
    EXPECT_TRUE(state->recusStatus().error);
    EXPECT_TRUE(state->paiementsStatus().error);
    EXPECT_TRUE(state->tracesStatus().error);
    EXPECT_TRUE(seen.toasts.empty());

    world.faulty->clearFailure(FaultyClient::Kind::QueryRead);
    // One successful load clears the error that the failed one left behind.
    await(state->loadLivraisons());
    ASSERT_EQ(state->livraisons()->rowCount(), 1);
    EXPECT_FALSE(state->livraisonsStatus().error);

    world.faulty->failWith(FaultyClient::Kind::QueryRead, docdb::Error("permission-denied", "lecture refusée"));
    // With rows already on screen, the failed refresh returns false, keeps them and reports itself
    // by a single toast.
    EXPECT_FALSE(await(state->refreshAfterDataChange(true, true)));
    EXPECT_EQ(state->livraisons()->rowCount(), 1);
    ASSERT_EQ(seen.toasts.size(), 1u);
    EXPECT_FALSE(seen.toasts[0].first);
}
