// The payments page's state: the late sweep before the list, the selection under the status
// filter, the deletions with their orders, the invoice of a due date, and what each right opens.
#include "real_estate_fixture.h"

#include "cash/caisse.h"
#include "cash/cash_device.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/query_list_model.h"
#include "foundation/view_mode_store.h"
#include "real_estate/immo_transactions_state.h"
#include "real_estate/immobilier_paiement_service.h"
#include "sale/sale_write.h"
#include "support/faulty_client.h"
#include "support/recording_print_service.h"

#include <gtest/gtest.h>

namespace {

using docdb::Map;

// Local midnight of a day, the hour at which the fixture's lease and due dates start.
QDateTime itsAt(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

class ImmoTransactionsStateTest : public RealEstateFixture {
protected:
    // The clock is set first because the dates used below are judged against 5 March 2025, 10:00:
    // a pending due date of 1 March has passed, one of 1 April has not. The lease goes to the
    // store as C1, the id that due() links to by default, and the register is opened last, on the
    // clock already set.
    ImmoTransactionsStateTest() {
        world.clock.setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        lease.id = "C1";
        lease.reference = "CTR202500001";
        lease.dateDebut = itsAt(2025, 1, 1);
        lease.dateFin = itsAt(2026, 1, 1);
        lease.duree = 12;
        lease.periodicitePaiementMois = 1;
        lease.loyerMensuel = 100000;
        lease.boutique = shop().toJson();
        lease.bien = Map{{"id", "P1"}, {"nom", "Villa Sow"}};
        lease.locataire = Map{{"id", "A1"}, {"nom", "Bah"}, {"prenom", "Awa"}};
        set("contrats_location/C1", lease.toJson());
        EXPECT_TRUE(await(Caisse::openDailyCashRegister(shop(), 0, till)));
    }
    // Member initialisers run after the base fixture, so world and session exist, but before the
    // constructor's body, so the clock has not yet been moved to March when this line runs.
    std::shared_ptr<const SaleWrite> writer =
        std::make_shared<const SaleWrite>(world.db(), TestWorld::kv(), world.clock, session, world.guard());
    // Must be ready before the constructor's body, which passes it to the opening of the register.
    CashDevice till = CashDevice::of(world.db(), TestWorld::kv(), world.clock, session, world.guard());
    // Handed to each state that open() makes. Its shared list lets a test count the exports that
    // really went out, whatever text the state returned.
    RecordingPrintService share;
    ContratLocation lease;

    // Starts from the base fixture's sources and adds the sale writer that paid() records with.
    // Each call returns its own value, so a test can replace the database in it without changing
    // what the other helpers use.
    ImmoSources src() {
        ImmoSources s = sources();
        s.saleWrite = writer;
        return s;
    }
    // A due date of the lease as the schedule writes it.
    void due(const QString& id, StatutTransaction statut, const QDateTime& prevue, const QString& contratId = "C1") {
        TransactionImmobiliere t;
        t.id = id;
        t.reference = "TRX-" + id;
        // An empty id leaves the due date with no lease at all, while an id without a stored
        // document, such as C404, leaves a link that leads nowhere. The two cases get different
        // answers from the state.
        t.contrat = contratId.isEmpty() ? Map{} : Map{{"id", contratId}, {"reference", "CTR202500001"}};
        t.bien = lease.bien;
        t.locataire = lease.locataire;
        t.montant = 100000;
        t.datePrevue = prevue;
        t.statut = statut;
        t.boutique = shop().toJson();
        t.dateCreation = world.clock.now();
        t.periodeDebut = prevue;
        // The period ends the day before the next one starts: from 1 February, one month on is 1
        // March, less a day is 28 February. The invoice test reads this very period.
        t.periodeFin = prevue.addMonths(1).addDays(-1);
        set("transactions_immobilieres/" + id, t.toJson());
    }
    // A payment recorded through the service: the paid transaction and its order.
    TransactionImmobiliere paid() {
        // The service picks the due date itself, so two calls in a row give two different
        // payments, which the deletion test relies on. The returned transaction carries the id of
        // its order.
        return await(ImmobilierPaiementService(src()).enregistrerProchaine(shop(), lease, world.clock.now(), "Espèces", std::nullopt,
                                                                            {}, {}))
            .transaction;
    }
    // Waits for the list but not for the late sweep, which may still be running on return. A test
    // that depends on the swept statuses has to await syncRetard() itself.
    std::unique_ptr<ImmoTransactionsState> open(ImmoSources s) {
        auto state = std::make_unique<ImmoTransactionsState>(s, TestWorld::kv(), share, shop());
        shown(*state);
        return state;
    }
    // The list is filled by a later answer of the store, so reading the rows right after
    // construction could see none.
    void shown(ImmoTransactionsState& state) {
        waitOrFail([&] { return state.list()->isLoaded(); }, "the list");
    }
    // Keeps the order of the visible rows, so a comparison checks the sorting too, and the
    // position of an id here is the row number that transactionAt() takes.
    QStringList ids(const ImmoTransactionsState& state) {
        QStringList out;
        for (const TransactionImmobiliere& t : state.visible()) out << t.id;
        return out;
    }
};

// With the clock at 5 March, t1 of 1 March turns late and t2 of 1 April stays pending, so the late
// filter must leave t1 alone.
TEST_F(ImmoTransactionsStateTest, TheOpeningSweepMakesPassedPendingDueDatesLateBeforeTheListShows) {
    due("t1", StatutTransaction::enAttente, itsAt(2025, 3, 1));
    due("t2", StatutTransaction::enAttente, itsAt(2025, 4, 1));
    auto state = open(src());
    // Nothing in the test has started the sweep: it is already under way once the state is open.
    EXPECT_TRUE(state->synchronising());
    // An empty text means that the sweep succeeded; a failure would give its message here.
    EXPECT_EQ(await(state->syncRetard()), "");
    EXPECT_FALSE(state->synchronising());
    state->setFilter(StatutTransaction::enRetard);
    // The sweep's write reaches the list through a later snapshot, so the row is waited for and
    // not read at once.
    waitOrFail([&] { return ids(*state) == QStringList{"t1"}; }, "the late due date listed");
    state->setFilter(std::nullopt);
    // Newest due date first.
    waitOrFail([&] { return ids(*state) == (QStringList{"t2", "t1"}); }, "both, newest first");
}

TEST_F(ImmoTransactionsStateTest, AFailedSweepStillEndsTheWaitAndSaysWhy) {
    // The failing client wraps the same local store, so due() still writes normally and the
    // failure is met by reads made through this client.
    auto faulty = std::make_shared<docdb::FaultyClient>(world.local, world.clock);
    faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error("permission-denied", "Accès refusé"));
    ImmoSources s = src();
    // Replaced after src() has built the sources, so the sale writer keeps the ordinary database
    // and the state alone reads through the failing one.
    s.db = docdb::Database(faulty);
    due("t1", StatutTransaction::enAttente, itsAt(2025, 3, 1));
    auto state = open(s);
    EXPECT_EQ(await(state->syncRetard()), "Accès refusé");
    EXPECT_FALSE(state->synchronising());
    // The list does not depend on the failed read: the row is there, merely without its new
    // status.
    EXPECT_EQ(ids(*state), QStringList{"t1"});
}

// The selection's title and banner and the bulk question say their count in its number, in
// each language.
TEST_F(ImmoTransactionsStateTest, TheSelectionCountsAreSaidInTheirNumber) {
    // The two rows exist so that the count can go from one to two; their dates and statuses do not
    // matter to the texts.
    due("t1", StatutTransaction::enAttente, itsAt(2025, 4, 1));
    due("t2", StatutTransaction::enAttente, itsAt(2025, 2, 1));
    // One row of the table: a language, how many rows are selected, and the three texts expected.
    // The singular and plural differ in the participle in French and in the noun in both
    // languages.
    struct Said {
        const char* locale;
        int selected;
        const char* title;
        const char* banner;
        const char* question;
    };
    for (const Said& c : {Said{"fr_FR", 1, "1 sélectionné", "1 paiement sélectionné", "Supprimer définitivement 1 paiement ?"},
                          Said{"fr_FR", 2, "2 sélectionnés", "2 paiements sélectionnés", "Supprimer définitivement 2 paiements ?"},
                          Said{"en_US", 1, "1 selected", "1 payment selected", "Delete 1 payment permanently?"},
                          Said{"en_US", 2, "2 selected", "2 payments selected", "Delete 2 payments permanently?"}}) {
        AppTranslations::setLocale(QString::fromLatin1(c.locale));
        // A new state for each case, so that the selection starts empty and the count is exactly
        // the one in the table.
        auto state = open(src());
        ASSERT_EQ(ids(*state).size(), 2);
        state->selectFromRow("t1");
        if (c.selected == 2) state->toggleSelect("t2");
        EXPECT_EQ(state->title(), QString::fromUtf8(c.title)) << c.locale;
        EXPECT_EQ(state->bannerText(), QString::fromUtf8(c.banner)) << c.locale;
        // Compared by its beginning because the question is followed by a warning, which the
        // deletion test checks in full.
        EXPECT_TRUE(ImmoTransactionsState::confirmBulkText(c.selected).startsWith(QString::fromUtf8(c.question))) << c.locale;
    }
    // The language is set for the whole program and outlives the states, so French is put back for
    // the tests that compare French texts.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

TEST_F(ImmoTransactionsStateTest, TheSelectionFollowsTheModeTheVisibleRowsAndTheFilter) {
    due("t1", StatutTransaction::enAttente, itsAt(2025, 4, 1));
    due("t2", StatutTransaction::paye, itsAt(2025, 2, 1));
    auto state = open(src());
    ASSERT_EQ(ids(*state).size(), 2);
    // Two rows are visible and none is selected, so the answer is no.
    EXPECT_FALSE(state->allVisibleSelected());

    // Selecting from a row does two things at once: it turns the selection mode on and puts the
    // row in the set.
    state->selectFromRow("t1");
    EXPECT_TRUE(state->selectionMode());
    EXPECT_EQ(state->title(), "1 sélectionné");
    EXPECT_EQ(state->bannerText(), "1 paiement sélectionné");
    state->toggleSelect("");  // a row without id is ignored
    EXPECT_EQ(state->selected().size(), 1);

    // With one row of two selected, the toggle completes the selection; it empties the set when
    // all visible rows are already in it, as the next call shows.
    state->toggleSelectAllVisible();
    EXPECT_TRUE(state->allVisibleSelected());
    // Deselecting all keeps the mode on.
    state->toggleSelectAllVisible();
    EXPECT_TRUE(state->selected().isEmpty());
    EXPECT_TRUE(state->selectionMode());
    EXPECT_EQ(state->bannerText(), "Sélectionnez les paiements à supprimer");

    state->toggleSelect("t1");
    state->toggleSelect("t2");
    state->clearSelection();  // "Vider"
    EXPECT_TRUE(state->selected().isEmpty());
    EXPECT_TRUE(state->selectionMode());

    // One row is selected again first, so that the empty set found below is due to leaving the
    // mode and not to the clearing above.
    state->toggleSelect("t1");
    state->toggleSelectionMode();  // leaving empties the set
    EXPECT_FALSE(state->selectionMode());
    EXPECT_TRUE(state->selected().isEmpty());
    EXPECT_EQ(state->title(), "Paiements");

    state->selectFromRow("t1");
    state->selectFromRow("t2");
    // t2 is paid and stays visible under this filter, yet it leaves the selection too: a change of
    // filter empties the whole set instead of keeping the rows that still show.
    state->setFilter(StatutTransaction::paye);
    EXPECT_TRUE(state->selected().isEmpty());
}

TEST_F(ImmoTransactionsStateTest, PaidOnesAreSettledAndOfferNoDeletion) {
    // Recorded through the service and not with due(), so that each payment has a real order whose
    // survival can be checked at the end.
    const TransactionImmobiliere first = paid();
    const TransactionImmobiliere second = paid();
    due("t9", StatutTransaction::enAttente, itsAt(2025, 6, 1));
    // The payments and the pending row must be in the store before the state opens and starts
    // reading.
    settleWrites();
    auto state = open(src());
    state->setFilter(StatutTransaction::paye);
    waitOrFail([&] { return ids(*state).size() == 2; }, "the two payments");
    state->toggleSelectAllVisible();
    // A selected id that is not visible is not deleted.
    state->toggleSelect("t9");
    // Three ids are selected, but the paid filter hides t9. The deletion works on the selected
    // rows that are visible, hence two.
    EXPECT_EQ(state->aSupprimer().size(), 2);
    EXPECT_EQ(ImmoTransactionsState::confirmBulkText(2),
              "Supprimer définitivement 2 paiements ?\n\nCette action est irréversible. Les factures liées seront aussi supprimées.");
    // Both candidates are settled payments, so the service refuses and the count of deleted rows
    // stays at zero.
    const ImmoTransactionsState::Suppression done = await(state->supprimerSelection());
    EXPECT_EQ(done.error, ImmobilierPaiementService::paiementRegle);
    EXPECT_EQ(done.count, 0);
    EXPECT_FALSE(state->canSupprimer(first));
    settleWrites();
    // A refusal must leave both halves of a payment: the transaction and the order it points to.
    for (const TransactionImmobiliere& t : {first, second}) {
        EXPECT_TRUE(get("transactions_immobilieres/" + t.id).exists());
        EXPECT_TRUE(get("commandes/" + *t.commandeId).exists());
    }
    EXPECT_TRUE(get("transactions_immobilieres/t9").exists());
}

TEST_F(ImmoTransactionsStateTest, ADeletedTransactionLeavesTheSelectionAndARefusalKeepsIt) {
    // Both dates lie after 5 March, so the opening sweep leaves the two rows pending and they may
    // be deleted.
    due("t1", StatutTransaction::enAttente, itsAt(2025, 5, 1));
    due("t2", StatutTransaction::enAttente, itsAt(2025, 6, 1));
    settleWrites();
    // Read back from the store to have the reference that the question must name.
    const TransactionImmobiliere p = TransactionImmobiliere::fromJson("t1", get("transactions_immobilieres/t1").data());
    auto state = open(src());
    state->selectFromRow(p.id);
    state->toggleSelect("t2");
    // The row is taken from the state's own list by its position. An id that is not listed gives
    // -1 from indexOf, so the result is checked before it is used.
    const std::optional<TransactionImmobiliere> listed = state->transactionAt(int(ids(*state).indexOf(p.id)));
    ASSERT_TRUE(listed);
    EXPECT_TRUE(state->confirmDeleteText(*listed).startsWith("Supprimer définitivement " + p.reference));
    EXPECT_EQ(await(state->supprimer(*listed)), "");
    // The deletion removes its own id from the set and leaves t2 selected, ready for the refused
    // attempt below.
    EXPECT_EQ(state->selected(), QSet<QString>{"t2"});
    settleWrites();
    EXPECT_FALSE(get("transactions_immobilieres/t1").exists());

    // Without the right, the service refuses; the set stays as it was.
    signInWith({"consulterTransactionsImmobilieres"});
    // The state was opened with more rights than the user has now; the refusal shows that the
    // right is checked when the deletion is asked.
    const ImmoTransactionsState::Suppression refused = await(state->supprimerSelection());
    EXPECT_EQ(refused.error, "Permission refusée.");
    EXPECT_EQ(refused.count, 0);
    EXPECT_EQ(state->selected(), QSet<QString>{"t2"});
    EXPECT_TRUE(state->selectionMode());
    EXPECT_TRUE(get("transactions_immobilieres/t2").exists());
}

TEST_F(ImmoTransactionsStateTest, EachRightOpensItsActions) {
    // One row for each status, because cashing and printing depend on the status as well as on the
    // right.
    due("pending", StatutTransaction::enAttente, itsAt(2025, 4, 1));
    due("late", StatutTransaction::enRetard, itsAt(2025, 2, 1));
    due("paid", StatutTransaction::paye, itsAt(2025, 1, 1));
    due("cancelled", StatutTransaction::annule, itsAt(2024, 12, 1));
    auto state = open(src());
    // Searches the list again at each call, so it returns the row as last received. The id must be
    // listed, since the result is dereferenced directly.
    const auto tx = [&](const QString& id) { return *state->transactionAt(int(ids(*state).indexOf(id))); };
    // The rights signed in with, then whether they open adding and cashing, and whether they open
    // the documents.
    struct Case {
        QStringList rights;
        bool add, docs;
    };
    for (const Case& c : {Case{{"ajouterPaiementsImmobiliers", "genererDocumentsImmobiliers"}, true, true},
                          Case{{"consulterTransactionsImmobilieres", "genererDocumentsImmobiliers"}, false, true},
                          Case{{"ajouterPaiementsImmobiliers"}, true, false}}) {
        // The user changes while the same state stays open, so each answer below must come from
        // the current rights and not from those at opening.
        signInWith(c.rights);
        SCOPED_TRACE(c.rights.join(",").toStdString());
        EXPECT_EQ(state->canAddPaiements(), c.add);
        EXPECT_EQ(state->canEncaisser(tx("pending")), c.add);
        EXPECT_EQ(state->canEncaisser(tx("late")), c.add);
        // A paid or cancelled due date cannot be cashed, whatever the rights.
        EXPECT_FALSE(state->canEncaisser(tx("paid")));
        EXPECT_FALSE(state->canEncaisser(tx("cancelled")));
        // Without the right to documents the label is empty. With it, an unpaid due date gets its
        // own wording, and a cancelled one has no invoice in any case.
        EXPECT_EQ(state->printLabel(tx("paid")), c.docs ? "Imprimer la facture" : "");
        EXPECT_EQ(state->printLabel(tx("late")), c.docs ? "Imprimer la facture (à payer)" : "");
        EXPECT_EQ(state->printLabel(tx("cancelled")), "");
        // An empty text means that the export was done.
        EXPECT_EQ(await(state->exporter()), c.docs ? "" : "Permission refusée.");
    }
    // Two of the three cases hold the right to documents; the refused export shared nothing.
    EXPECT_EQ(share.shared.size(), 2u);
}

TEST_F(ImmoTransactionsStateTest, TheInvoiceOfAnUnpaidDueDateIsMadeOnceAndAMissingLeaseIsSaid) {
    // t1 has a stored lease, orphan has none, and gone names a lease that is not in the store.
    due("t1", StatutTransaction::enRetard, itsAt(2025, 2, 1));
    due("orphan", StatutTransaction::enAttente, itsAt(2025, 4, 1), "");
    due("gone", StatutTransaction::enAttente, itsAt(2025, 5, 1), "C404");
    auto state = open(src());
    const auto tx = [&](const QString& id) { return *state->transactionAt(int(ids(*state).indexOf(id))); };

    // t1 is late and has no order yet, so preparing its invoice makes one and returns the
    // transaction with the link already set.
    const ImmoTransactionsState::Facturation f = await(state->preparerFacture(tx("t1")));
    EXPECT_EQ(f.error, "");
    ASSERT_TRUE(f.contrat);
    EXPECT_EQ(f.contrat->id, "C1");
    EXPECT_EQ(f.periodeLabel, "01/02/2025 au 28/02/2025");
    ASSERT_TRUE(f.transaction.commandeId);
    settleWrites();
    EXPECT_TRUE(get("commandes/" + *f.transaction.commandeId).exists());
    // The returned transaction knows its order at once, but the list learns it from a later
    // snapshot. Without this wait the second call could pass the old row, still without its link.
    waitOrFail([&] { return tx("t1").commandeId.has_value(); }, "the link listed");
    // Linked now: the same order again.
    EXPECT_EQ(await(state->preparerFacture(tx("t1"))).transaction.commandeId, f.transaction.commandeId);

    // A due date without a lease and one whose lease is not found are told apart by their texts.
    EXPECT_EQ(await(state->preparerFacture(tx("orphan"))).error, "Contrat introuvable pour cette échéance.");
    EXPECT_EQ(await(state->preparerFacture(tx("gone"))).error, "Contrat introuvable");
    EXPECT_EQ(await(state->contratPourEncaisser(tx("orphan"))).error, "Contrat introuvable.");
    // Cashing a due date of a lease gone stops without a word.
    const ImmoTransactionsState::Encaissement gone = await(state->contratPourEncaisser(tx("gone")));
    // No lease and no text together: a caller has to test the lease as well as the error.
    EXPECT_FALSE(gone.contrat);
    EXPECT_EQ(gone.error, "");
    const ImmoTransactionsState::Encaissement found = await(state->contratPourEncaisser(tx("t1")));
    ASSERT_TRUE(found.contrat);
    EXPECT_EQ(found.contrat->reference, "CTR202500001");
}

TEST_F(ImmoTransactionsStateTest, APhoneShowsCardsAndLeavesTheStoredTableAlone) {
    // Written before the state is made, which takes its layout from this stored choice.
    ViewModeStore::write(TestWorld::kv(), LocalKeys::viewTypeImmoTransactions, true);
    auto state = open(src());
    EXPECT_TRUE(state->tableView());
    // True stands for a phone's layout: cards are shown although the table is stored.
    state->noteBuild(true);
    EXPECT_FALSE(state->tableView());
    // On a phone the toggle must not write, or the choice made on a wide screen would be lost.
    state->toggleLayout();
    EXPECT_TRUE(ViewModeStore::isTable(TestWorld::kv(), LocalKeys::viewTypeImmoTransactions));
    // Back on a wide layout, the stored table shows again, and from here the toggle both changes
    // the view and stores it.
    state->noteBuild(false);
    EXPECT_TRUE(state->tableView());
    state->toggleLayout();
    EXPECT_FALSE(state->tableView());
    EXPECT_FALSE(ViewModeStore::isTable(TestWorld::kv(), LocalKeys::viewTypeImmoTransactions));
}

}  // namespace
