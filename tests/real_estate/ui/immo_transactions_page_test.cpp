// The payments page as a person sees it: cards on a phone and the table on a desktop, the
// controls each right shows, the selection banner, a refused list said as such, and "Encaisser"
// opening the payment form on the due date's lease.
#include "immo_paiements_ui_fixture.h"

#include "foundation/local_keys.h"
#include "foundation/query_list_model.h"
#include "foundation/view_mode_store.h"
#include "real_estate/immo_screens.h"
#include "real_estate/ui/immo_recu_sheet.h"
#include "real_estate/ui/immo_transaction_delegate.h"
#include "real_estate/ui/immo_transactions_page.h"
#include "support/faulty_client.h"
#include "ui/message_box_dialog.h"
#include "ui/model_status_view.h"

#include <QListView>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Drives the real page over a seeded store and checks both what is drawn and what ends up in the
// documents.
class ImmoTransactionsPageTest : public ImmoPaiementsUiFixture {
protected:
    // One due date of each kind as seen on 15 March 2025: t1 paid, t2 pending and already past, t3
    // pending and still to come, t4 a cancelled deposit. The tests count on four rows.
    void seed() {
        due("t1", StatutTransaction::paye, QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
        due("t2", StatutTransaction::enAttente, QDateTime(QDate(2025, 2, 1), QTime(0, 0)));
        due("t3", StatutTransaction::enAttente, QDateTime(QDate(2025, 4, 1), QTime(0, 0)));
        due("t4", StatutTransaction::annule, QDateTime(QDate(2024, 12, 1), QTime(0, 0)), TypeTransaction::caution);
    }
    // Waits for the synchronisation to end and for the row count, because the rows may arrive
    // before the page has finished its sweep of late payments.
    void listed(ImmoTransactionsPage& page, int rows) {
        waitOrFail([&] { return !page.state()->synchronising() && page.state()->list()->rowCount() == rows; }, "the rows");
        settlePosted();
    }
    // Returns the control that is visible within root, or null when there is none, so the same
    // call proves both presence and absence.
    template <class W>
    static W* named(QWidget& root, const QString& name) {
        // Rebuilt controls linger hidden until deleted: the visible one is the one shown.
        for (W* w : root.findChildren<W*>(name))
            if (w->isVisibleTo(&root)) return w;
        return nullptr;
    }
};

// The table choice is kept for the desktop; a phone shows cards whatever was stored, and must not
// overwrite that choice.
TEST_F(ImmoTransactionsPageTest, APhoneShowsCardsWithoutToggleAndADesktopTheStoredTable) {
    seed();
    const auto tr = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); };
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        // Table is stored before the phone page opens, so the cards seen there cannot come from
        // the setting.
        ViewModeStore::write(TestWorld::kv(), LocalKeys::viewTypeImmoTransactions, true);
        {
            // Lives in its own block, so the phone page is gone before the desktop one is built on
            // the same store.
            ImmoTransactionsPage page(uiSources(), shop(), nav);
            showAt(page, renders::phone);
            listed(page, 4);
            EXPECT_FALSE(page.state()->tableView());
            EXPECT_EQ(named<QToolButton>(page, "immoTransactionsLayout"), nullptr);
            EXPECT_NE(named<QPushButton>(page, "immoTransactionsFab"), nullptr);
            // The passed pending due date of February is late by now.
            waitOrFail([&] { return get("transactions_immobilieres/t2").data().value("statut") == docdb::Value("En Retard"); }, "the sweep");
            shoot(page, "transactions_cards_390_" + locale,
                  {{tr("payments"), tr("all"), tr("immo_label_paye"), tr("immo_label_en_retard"), "TRX2025-t3", tr("immo_record_payment")},
                   {"immoTransactionsFilters", "immoTransactionsExport", "immoTransactionsSelectMode"},
                   {}});
        }
        // Still the table after the phone's visit: showing cards there did not write to the
        // setting.
        EXPECT_TRUE(ViewModeStore::isTable(TestWorld::kv(), LocalKeys::viewTypeImmoTransactions));
        ImmoTransactionsPage page(uiSources(), shop(), nav);
        showAt(page, renders::desktop);
        listed(page, 4);
        EXPECT_TRUE(page.state()->tableView());
        EXPECT_NE(named<QToolButton>(page, "immoTransactionsLayout"), nullptr);
        shoot(page, "transactions_table_1280_" + locale,
              {{tr("payments"), tr("reference").toUpper(), tr("immo_tenant").toUpper(), tr("immo_due_date").toUpper(), tr("amount").toUpper(),
                tr("actions").toUpper(), "TRX2025-t1"},
               {"immoTransactionsTable"},
               {}});
    }
}

// Controls depend on rights. With consultation alone the list is complete, but whatever adds,
// selects, deletes or exports is left out.
TEST_F(ImmoTransactionsPageTest, AUserWhoMayOnlyConsultSeesNoAddSelectionDeleteOrExport) {
    seed();
    // Comes after the seeding and before the page is built, so the page starts with the reduced
    // rights.
    signInWith({"consulterTransactionsImmobilieres"});
    ImmoTransactionsPage page(uiSources(), shop(), nav);
    showAt(page, renders::phone);
    listed(page, 4);
    EXPECT_EQ(named<QPushButton>(page, "immoTransactionsFab"), nullptr);
    EXPECT_EQ(named<QToolButton>(page, "immoTransactionsSelectMode"), nullptr);
    EXPECT_EQ(named<QToolButton>(page, "immoTransactionsExport"), nullptr);
    // No checkbox and no button on a card: a tap anywhere on it reaches nothing.
    QListView* list = page.listView();
    // The buttons on a card are painted by the delegate and are not widgets, so they cannot be
    // looked up by name. The card is probed instead, at points 12 pixels apart across and 6 down,
    // and none may hit an action.
    for (int row = 0; row < 4; ++row) {
        const QModelIndex index = page.state()->list()->index(row);
        const QRect r = list->visualRect(index);
        for (int y = r.top(); y < r.bottom(); y += 6)
            for (int x = r.left(); x < r.right(); x += 12) ASSERT_FALSE(page.delegate()->actionAt(r, index, QPoint(x, y)));
    }
    // The last argument makes this a long press, which would start the selection for a user
    // allowed to delete.
    page.tapRow(0, list->visualRect(page.state()->list()->index(0)).center(), true);
    EXPECT_FALSE(page.state()->selectionMode());
}

// Goes from the long press to the deleted documents: select, add a second row, press delete in the
// banner, confirm.
TEST_F(ImmoTransactionsPageTest, ALongPressSelectsAndTheBannerDeletesTheSelectionAfterConfirming) {
    seed();
    ImmoTransactionsPage page(uiSources(), shop(), nav);
    showAt(page, renders::phone);
    listed(page, 4);
    // Rows run from the latest due date back, so row 0 is t3 of April.
    const QModelIndex first = page.state()->list()->index(0);
    page.tapRow(0, page.listView()->visualRect(first).center(), true);
    EXPECT_TRUE(page.state()->selectionMode());
    settlePosted();
    // The add button gives way while a selection is in progress.
    EXPECT_EQ(named<QPushButton>(page, "immoTransactionsFab"), nullptr);
    // The phone's bar leaves the select-all and the delete to the banner.
    EXPECT_EQ(named<QToolButton>(page, "immoTransactionsBarSelectAll"), nullptr);
    shoot(page, "transactions_selection_390",
          {{"1 sélectionné", "1 paiement sélectionné", "Tout sélectionner", "Vider", "Supprimer"}, {"immoTransactionsBanner"}, {}});
    // The banner must fit the phone; a row of buttons too wide would push the page beyond its
    // width.
    EXPECT_EQ(page.width(), renders::phone.width());
    // A tap on a card toggles it in selection mode.
    page.tapRow(1, page.listView()->visualRect(page.state()->list()->index(1)).center());
    EXPECT_EQ(page.state()->selected().size(), 2);
    settlePosted();
    QPushButton* remove = named<QPushButton>(page, "immoTransactionsDelete");
    ASSERT_NE(remove, nullptr);
    remove->click();
    // The confirmation is a modal over the page, so it is taken from the top of the overlays. It
    // is there as soon as the click returns.
    auto* dialog = qobject_cast<MessageBoxDialog*>(ModalOverlay::top());
    ASSERT_NE(dialog, nullptr);
    // The button is found by its translated text, so the search follows the current locale.
    QPushButton* yes = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == AppTranslations::tr("yes")) yes = b;
    ASSERT_NE(yes, nullptr);
    yes->click();
    // Two conditions, since the page must both leave selection mode and lose the two rows: 4 - 2 =
    // 2.
    waitOrFail([&] { return !page.state()->selectionMode() && page.state()->list()->rowCount() == 2; }, "the two deleted");
    EXPECT_FALSE(get("transactions_immobilieres/t3").exists());
    // The paid January rent was not selected and must survive the deletion.
    EXPECT_TRUE(get("transactions_immobilieres/t1").exists());
}

// A refused list and an empty one both have no rows; the page must show the error and a way to
// retry, and not claim that there are no payments.
TEST_F(ImmoTransactionsPageTest, ARefusedListSaysItsErrorRatherThanNoPayment) {
    seed();
    // Wraps the same local store, so the seeded payments are there and the refusal alone keeps
    // them from showing.
    auto faulty = std::make_shared<docdb::FaultyClient>(world.local, world.clock);
    faulty->failWith(docdb::FaultyClient::Kind::Listen, docdb::Error("permission-denied", "Accès refusé"));
    // Only the database is replaced in this copy of the sources; the rest stays that of the
    // fixture.
    ImmoSources s = immo();
    s.db = docdb::Database(faulty);
    ImmoTransactionsPage page(uiSources(s), shop(), nav);
    showAt(page, renders::phone);
    waitOrFail([&] { return page.statusView()->shown() == ModelStatusView::Shown::error; }, "the error");
    settlePosted();
    EXPECT_NE(page.statusView()->retryButton(), nullptr);
    EXPECT_EQ(renders::findingsIn(&page, {{"Accès refusé"}, {}, {}}), "");
}

// Two ways lead to the same form: from a due date it opens on that date's lease, from the add
// button it opens with none chosen.
TEST_F(ImmoTransactionsPageTest, EncaisserOpensThePaymentFormOnTheDueDatesLeaseAndTheFabWithoutOne) {
    seed();
    ImmoTransactionsPage page(uiSources(), shop(), nav);
    showAt(page, renders::phone);
    listed(page, 4);
    // The transaction is dereferenced at once, which is sound because listed() has already waited
    // for the four rows.
    page.encaisser(*page.state()->transactionAt(1));
    // The opening is awaited, since it does not have to be there when the call returns.
    waitOrFail([&] { return !nav.openings.empty(); }, "the form");
    const ImmoPaiementFormScreen::Args* args = nav.openings.back().argsOf<ImmoPaiementFormScreen>();
    ASSERT_NE(args, nullptr);
    ASSERT_TRUE(args->contratInitial);
    EXPECT_EQ(args->contratInitial->id, "C1");
    named<QPushButton>(page, "immoTransactionsFab")->click();
    // The navigator keeps the earlier opening, so the second one makes the count 2 and is read
    // from the back.
    waitOrFail([&] { return nav.openings.size() == 2; }, "the form without lease");
    ASSERT_NE(nav.openings.back().argsOf<ImmoPaiementFormScreen>(), nullptr);
    EXPECT_FALSE(nav.openings.back().argsOf<ImmoPaiementFormScreen>()->contratInitial);
}

// The sweep that marks late payments is a help and not a condition: when it fails, the rows must
// still come and the reason is told in a toast.
TEST_F(ImmoTransactionsPageTest, AFailedSweepStillShowsTheListAndSaysWhy) {
    seed();
    auto faulty = std::make_shared<docdb::FaultyClient>(world.local, world.clock);
    // The failure is set on query reads, which the sweep uses. The list comes by listening, the
    // kind refused in the test above, so it is not touched.
    faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error("permission-denied", "Accès refusé"), false, 1);
    ImmoSources s = immo();
    s.db = docdb::Database(faulty);
    ImmoTransactionsPage page(uiSources(s), shop(), nav);
    showAt(page, renders::phone);
    listed(page, 4);
    ASSERT_FALSE(toasts.visible().isEmpty());
    EXPECT_EQ(toasts.visible().front().title, "Erreur");
    EXPECT_EQ(toasts.visible().front().message, "Accès refusé");
}

// An invoice needs an order behind it. Printing a due date that has none creates the order, links
// it to the transaction and then offers the invoice sheet.
TEST_F(ImmoTransactionsPageTest, PrintingAnUnpaidDueDateMakesItsInvoiceOrderAndOffersTheInvoice) {
    seed();
    ImmoTransactionsPage page(uiSources(), shop(), nav);
    showAt(page, renders::phone);
    listed(page, 4);
    // Row 0 is the pending April due date, without an invoice yet.
    const TransactionImmobiliere pending = *page.state()->transactionAt(0);
    ASSERT_EQ(pending.id, "t3");
    // Without this the test could pass on an order that existed before.
    ASSERT_FALSE(pending.commandeId);
    page.genererRecu(pending);
    waitOrFail([&] { return qobject_cast<ImmoRecuSheet*>(ModalOverlay::top()) != nullptr; }, "the invoice sheet");
    // The sheet can be on screen before the writes have settled, so they are waited for before the
    // store is read.
    settleWrites();
    // The link is checked from both ends: the transaction names an order, and a document exists
    // under that id.
    const docdb::Value commande = get("transactions_immobilieres/t3").data().value("commande_id");
    ASSERT_TRUE(commande.isString());
    EXPECT_TRUE(get("commandes/" + commande.toString()).exists());
    qobject_cast<ImmoRecuSheet*>(ModalOverlay::top())->closeButton()->click();
    settlePosted();
    // Offering the invoice prints nothing by itself; closing the sheet must leave the printer
    // unused.
    EXPECT_TRUE(share.printed.empty());
}

}  // namespace
