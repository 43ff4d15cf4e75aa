// The scan sheet's state: its queue of codes and the dialogs they open, the lines, the place
// counted and the save, driven as the sheet's view drives it.
#include "inventaire_scan_sheet_fixture.h"

#include <QSignalSpy>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {
// Tests open the sheet, hand it codes with enqueue() as a scanner would, wait with asked() for the
// dialog a code leads to and answer it. settle() then waits until no code is queued or being
// handled; checking lines before that could read a state still at work.
class InventaireScanSheetStateTest : public InventaireScanSheetFixture {};
}  // namespace

TEST_F(InventaireScanSheetStateTest, ACodeReadDuringTheQuantityDialogIsLostAndTheQueueEmptiedWhenItOpens) {
    coded("p1", 10, ean(1));
    coded("p2", 4, ean(2));
    coded("p3", 4, ean(3));
    auto& s = open();
    // The delay keeps the first lookup running, so that the second code has to wait in the queue.
    world.faulty->setLatency(docdb::FaultyClient::Kind::QueryRead, 300);
    s.enqueue(ean(1));
    s.enqueue(ean(2));  // waiting while the first is looked up
    // The first code has left the queue as soon as it is handled, so just the second is seen
    // waiting.
    EXPECT_EQ(s.queue(), QStringList{ean(2)});
    world.faulty->setLatency(docdb::FaultyClient::Kind::QueryRead, 0);
    // At most 1000 ms pass, well beyond the delay of 300, and the loop stops once the dialog is
    // there. The turn after each step lets the resumed lookup go on.
    for (int i = 0; i < 10 && s.dialog() == Dialog::none; ++i) {
        world.clock.advance(100);
        test_wait::turn();
    }
    ASSERT_TRUE(asked(Dialog::quantity));
    // Opening the dialog drops the waiting code of p2. The code of p3, read while the dialog is
    // open, is not queued either.
    EXPECT_TRUE(s.queue().isEmpty());
    EXPECT_EQ(s.quantityQuestion()->nom, "Produit p1");
    EXPECT_EQ(s.quantityQuestion()->stock, 10);
    s.enqueue(ean(3));
    EXPECT_TRUE(s.queue().isEmpty());
    ASSERT_TRUE(s.submitQuantity("7"));
    settle();
    EXPECT_EQ(s.dialog(), Dialog::none);
    // Neither lost code comes back after the answer, so they have to be scanned again.
    EXPECT_EQ(names(), QStringList{"Produit p1"});
    EXPECT_EQ(s.lines()[0].quantite, 7);
    EXPECT_EQ(s.feedback(), "Produit p1 · 7");
}

TEST_F(InventaireScanSheetStateTest, AListedProductOpensItsCountWithoutAReadAndMovesUpOnSave) {
    // Held as EAN-13 with a leading zero, read as its UPC-A form.
    const QString upc = QStringLiteral("036000291452");
    coded("p1", 10, QStringLiteral("0") + upc);
    coded("p2", 5, ean(2));
    auto& s = open();
    // The newest line goes on top, so p2, counted second, precedes p1.
    count(upc, 3);
    count(ean(2), 4);
    ASSERT_EQ(names(), (QStringList{"Produit p2", "Produit p1"}));

    // Reset here so that reads() covers just the two rescans below, which are answered from the
    // lines already listed.
    world.faulty->resetCalls();
    // The line was made by scanning the 12-digit form; the 13-digit form with its leading zero
    // must find the same line.
    s.enqueue(QStringLiteral("0") + upc);
    ASSERT_TRUE(asked(Dialog::quantity));
    EXPECT_EQ(reads(), 0);
    EXPECT_EQ(s.quantityQuestion()->initial, 3);
    // Cancelling changes neither the count of 3 nor the order; moving a line up is left to a
    // submitted quantity.
    s.cancelQuantity();
    settle();
    EXPECT_EQ(names(), (QStringList{"Produit p2", "Produit p1"}));
    EXPECT_EQ(s.lines()[1].quantite, 3);

    s.enqueue(upc);
    ASSERT_TRUE(asked(Dialog::quantity));
    EXPECT_EQ(reads(), 0);
    ASSERT_TRUE(s.submitQuantity("8"));
    settle();
    EXPECT_EQ(names(), (QStringList{"Produit p1", "Produit p2"}));
    EXPECT_EQ(s.lines()[0].quantite, 8);
    // 8 for p1 and 4 for p2. The new count replaced the 3 instead of being added to it.
    EXPECT_EQ(s.totalQuantite(), 12);
}

TEST_F(InventaireScanSheetStateTest, TheQuantityDialogTakesZeroRefusesEmptyAndMinusStopsAtZero) {
    coded("p1", 10, ean(1));
    auto& s = open();
    s.enqueue(ean(1));
    ASSERT_TRUE(asked(Dialog::quantity));
    // Empty, blank, negative, non-numeric and fractional texts are refused alike. The dialog stays
    // open with its error, so the user can correct the entry.
    for (const char* bad : {"", "  ", "-2", "abc", "1.5"}) {
        EXPECT_FALSE(s.submitQuantity(bad)) << bad;
        EXPECT_EQ(s.quantityQuestion()->error, tr("inventory_scan_qty_invalid")) << bad;
    }
    EXPECT_EQ(s.dialog(), Dialog::quantity);
    // Zero is a valid count, and the spaces around it are ignored.
    ASSERT_TRUE(s.submitQuantity(" 0 "));
    settle();
    ASSERT_EQ(s.lines().size(), 1u);
    s.decrement(0);
    EXPECT_EQ(s.lines()[0].quantite, 0);
    // From 0, two steps up and one down give 1. Had the earlier decrement gone to -1, this would
    // end at 0.
    s.increment(0);
    s.increment(0);
    s.decrement(0);
    EXPECT_EQ(s.lines()[0].quantite, 1);
}

TEST_F(InventaireScanSheetStateTest, UntrackedUnreadableAndUnknownCodesMakeNoLine) {
    coded("p1", 10, ean(1), false);
    auto& s = open();
    s.enqueue(ean(1));
    settle();
    EXPECT_EQ(s.feedback(), tr("inventory_product_not_tracked"));
    EXPECT_TRUE(s.feedbackIsError());

    // Ten misread codes within a second tell it once; past 1.5 s it is told again.
    QSignalSpy told(&s, &InventaireScanSheetState::feedbackChanged);
    // Ten different codes, each with a wrong check digit, so what is held back is the repeated
    // message and not a repeated code. The first is told at 0 ms, and the loop ends at 1000 ms.
    for (int i = 0; i < 10; ++i) {
        s.enqueue(ean(100 + i, false));
        world.clock.advance(100);
    }
    EXPECT_EQ(told.count(), 1);
    EXPECT_EQ(s.feedback(), tr("barcode_unreadable"));
    // 1000 + 600 = 1600 ms since the message was told, just past the 1.5 s.
    world.clock.advance(600);
    s.enqueue(ean(7, false));
    EXPECT_EQ(told.count(), 2);

    // This code has a right check digit but no product, so it leads to the question instead of the
    // unreadable message.
    s.enqueue(ean(9));
    ASSERT_TRUE(asked(Dialog::unknown));
    EXPECT_EQ(s.unknownCode(), ean(9));
    s.answerUnknown(Answer::ignore);
    settle();
    EXPECT_EQ(s.dialog(), Dialog::none);
    EXPECT_FALSE(s.paused());
    EXPECT_TRUE(s.lines().empty());
}

TEST_F(InventaireScanSheetStateTest, AnUnknownCodeIsAttachedToTheNextListedProductScanned) {
    coded("p1", 10, ean(1));
    auto& s = open();
    // Puts p1 in the list first, as the product the unknown code will go to.
    count(ean(1), 2);
    s.enqueue(ean(50));
    ASSERT_TRUE(asked(Dialog::unknown));
    EXPECT_TRUE(s.canAttach());
    s.answerUnknown(Answer::attach);
    settle();
    EXPECT_EQ(s.pendingAttachCode(), ean(50));
    EXPECT_FALSE(s.feedbackIsError());

    // Scanning the waiting code itself finds no product to attach to. It gives an error without a
    // new question, and the code goes on waiting.
    s.enqueue(ean(50));
    settle();
    EXPECT_EQ(s.feedback(), tr("inventory_attach_target_unknown"));
    EXPECT_EQ(s.pendingAttachCode(), ean(50));

    s.enqueue(ean(1));
    ASSERT_TRUE(asked(Dialog::quantity));
    // The code is attached as soon as the product is found, while its quantity is still being
    // asked; the attachment does not wait for the answer.
    EXPECT_FALSE(s.pendingAttachCode());
    EXPECT_EQ(s.lines()[0].barcodesToAttach, QStringList{ean(50)});
    ASSERT_TRUE(s.submitQuantity("6"));
    settle();
    EXPECT_EQ(s.lines()[0].quantite, 6);
    // The attached code now finds the line.
    s.enqueue(ean(50));
    ASSERT_TRUE(asked(Dialog::quantity));
    EXPECT_EQ(s.quantityQuestion()->initial, 6);
    s.cancelQuantity();
    settle();

    // Cancelling forgets the code.
    s.enqueue(ean(51));
    ASSERT_TRUE(asked(Dialog::unknown));
    s.answerUnknown(Answer::attach);
    settle();
    s.cancelAttach();
    EXPECT_FALSE(s.pendingAttachCode());
    EXPECT_TRUE(s.feedback().isEmpty());
}

TEST_F(InventaireScanSheetStateTest, WithoutTheProductRightAnUnknownCodeCanOnlyBeIgnored) {
    signInWith({"creerInventaire"});
    auto& s = open();
    s.enqueue(ean(50));
    ASSERT_TRUE(asked(Dialog::unknown));
    EXPECT_FALSE(s.canAttach());
    EXPECT_FALSE(s.canCreate());
    // The state checks the right itself: an answer to create is taken like ignore, even if a view
    // were to send it.
    s.answerUnknown(Answer::create);
    settle();
    EXPECT_EQ(s.dialog(), Dialog::none);
    EXPECT_FALSE(s.pendingAttachCode());
    EXPECT_TRUE(s.lines().empty());
}

TEST_F(InventaireScanSheetStateTest, SwitchingPlaceReadsTheLinesAgainAndDropsALateRead) {
    coded("p1", 10, ean(1));
    namedRow("p1", "W1", 4, "Produit p1");
    auto& s = open();
    ASSERT_EQ(s.entrepots().size(), 1u);
    count(ean(1), 9);
    // The last field is the counted quantity. The new product goes on top, so p1 is at index 1
    // from here on.
    create(ean(60), {"Savon Lux", "Hygiène", "", "", "3"});
    ASSERT_EQ(names(), (QStringList{"Savon Lux", "Produit p1"}));

    // Choosing the warehouse side and choosing a warehouse are two steps. In between, onEntrepot()
    // is already true while the place still reads as the shop floor.
    s.chooseEntrepotChip();
    EXPECT_TRUE(s.onEntrepot());
    EXPECT_TRUE(s.emplacement().isRayon());  // no warehouse chosen yet
    s.chooseEntrepot("W1");
    ASSERT_TRUE(waitUntil([&] { return s.lines()[1].stockActuel == 4; }, "the warehouse's row"));
    // The product made in this scan has no row in W1, so its current stock is 0.
    EXPECT_EQ(s.lines()[0].stockActuel, 0);

    // The floor's read ends after the warehouse is chosen again: it is dropped.
    world.faulty->setLatency(docdb::FaultyClient::Kind::DocumentRead, 400);
    // This read starts under the 400 ms delay. The delay is lifted before W1 is chosen again, so
    // the older read ends after the newer one.
    s.chooseRayon();
    world.faulty->setLatency(docdb::FaultyClient::Kind::DocumentRead, 0);
    s.chooseEntrepot("W1");
    // 1000 ms let the late floor read finish. If it were applied, p1 would show the floor's 10
    // instead of the row's 4.
    for (int i = 0; i < 10; ++i) world.clock.advance(100);
    test_wait::turn();
    EXPECT_EQ(s.lines()[1].stockActuel, 4);
    EXPECT_EQ(s.emplacement().entrepotId, QString("W1"));
}

TEST_F(InventaireScanSheetStateTest, SavingRefusesAWarehouseNotChosenAndAFailureKeepsEverything) {
    coded("p1", 10, ean(1));
    int calls = 0;
    // Fails on the first call and succeeds on later ones. The co_return makes the lambda a
    // coroutine, so the exception reaches whoever awaits the task instead of leaving the call
    // itself.
    auto failing = LedgerCommitter([&calls](docdb::WriteBatch, QString) -> QCoro::Task<bool> {
        if (++calls == 1) throw std::runtime_error("Exception: Réseau coupé");
        co_return true;
    });
    auto& s = open(failing);
    s.save();
    EXPECT_EQ(s.feedback(), tr("inventory_scan_no_lines"));
    count(ean(1), 7);
    s.setNote("  Rayon boissons ");
    s.chooseEntrepotChip();
    // The warehouse side is chosen without a warehouse, so the save stops with a message and
    // saving() stays false.
    s.save();
    EXPECT_EQ(s.feedback(), tr("select_warehouse"));
    EXPECT_FALSE(s.saving());

    s.chooseRayon();
    s.save();
    // One call in total shows that the two refused saves before did not reach the committer.
    ASSERT_TRUE(waitUntil([&] { return !s.saving() && calls == 1; }, "the failed save"));
    // The "Exception: " prefix is taken off before the text is shown.
    EXPECT_EQ(s.feedback(), "Réseau coupé");
    EXPECT_TRUE(s.feedbackIsError());
    EXPECT_FALSE(s.paused());
    ASSERT_EQ(s.lines().size(), 1u);
    EXPECT_EQ(s.lines()[0].quantite, 7);
    // The state keeps the note as typed, spaces included, so a failed save gives the user back the
    // same text.
    EXPECT_EQ(s.note(), "  Rayon boissons ");
    EXPECT_TRUE(inventaires().empty());
}

TEST_F(InventaireScanSheetStateTest, ASaveCommitsTheLinesThePlaceAndTheNote) {
    coded("p1", 10, ean(1));
    namedRow("p1", "W1", 4, "Produit p1");
    auto& s = open();
    s.chooseEntrepot("W1");
    count(ean(1), 6);
    // With W1 chosen before the scan, the line compares with the row's 4 and not with the floor's
    // 10.
    EXPECT_EQ(s.lines()[0].stockActuel, 4);
    s.setNote("  Dépôt ");
    QSignalSpy saved(&s, &InventaireScanSheetState::saved);
    s.save();
    ASSERT_TRUE(waitUntil([&] { return saved.count() == 1; }, "the save"));
    ASSERT_EQ(inventaires().size(), 1u);
    const Map doc = inventaires().front().data();
    // The note is trimmed on its way into the record.
    EXPECT_EQ(doc.value("note").toString(), "Dépôt");
    EXPECT_EQ(doc.value("entrepot_id").toString(), "W1");
    // The row goes from 4 to the counted 6, while the floor's 10 is left alone.
    EXPECT_EQ(rowQty("p1", "W1"), 6);
    EXPECT_EQ(field("produits/p1", "stock").toInt(), 10);
}

TEST_F(InventaireScanSheetStateTest, ManualEntryKeepsTheWaitingCodesAndFeedsItsOwn) {
    coded("p1", 10, ean(1));
    auto& s = open();
    s.enterManually();
    ASSERT_TRUE(asked(Dialog::manual));
    EXPECT_TRUE(s.paused());
    // The typed code is trimmed and then goes the way of a scanned one, so it opens the quantity
    // dialog.
    s.answerManual(QStringLiteral("  ") + ean(1) + QStringLiteral(" "));
    ASSERT_TRUE(asked(Dialog::quantity));
    EXPECT_EQ(s.quantityQuestion()->nom, "Produit p1");
    s.cancelQuantity();
    settle();
    s.enterManually();
    ASSERT_TRUE(asked(Dialog::manual));
    // No value means the entry was cancelled; the dialog closes and scanning resumes.
    s.answerManual(std::nullopt);
    ASSERT_TRUE(asked(Dialog::none));
    EXPECT_FALSE(s.paused());
}

TEST_F(InventaireScanSheetStateTest, ASheetClosedWithAQuestionOpenLeavesItsWorkQuietly) {
    coded("p1", 10, ean(1));
    auto& s = open();
    s.enqueue(ean(1));
    ASSERT_TRUE(asked(Dialog::quantity));
    // Destroys the state while its question is unanswered, so the reference s must not be used
    // from here on. The turn that follows gives leftover work a chance to run.
    sheet.reset();
    test_wait::turn();
    EXPECT_TRUE(inventaires().empty());
}

TEST_F(InventaireScanSheetStateTest, ACodeWhoseReadEndsAfterManualEntryOpenedGoesAndTheEntryStillAnswers) {
    coded("p1", 10, ean(1));
    namedRow("p1", "W1", 4, "Produit p1");
    auto& s = open();
    s.chooseEntrepot("W1");
    settle();
    // The delay keeps the row's read under way, so manual entry can open while the code is still
    // being handled.
    world.faulty->setLatency(docdb::FaultyClient::Kind::DocumentRead, 300);
    s.enqueue(ean(1));  // found, its row being read
    s.enterManually();
    ASSERT_TRUE(asked(Dialog::manual));
    world.faulty->setLatency(docdb::FaultyClient::Kind::DocumentRead, 0);
    // 500 ms go past the read's 300, so it ends while the manual dialog is showing.
    for (int i = 0; i < 5; ++i) world.clock.advance(100);
    settle();
    // The finished code must not replace the manual dialog with its quantity question. Otherwise
    // the answer below would meet the wrong dialog.
    EXPECT_EQ(s.dialog(), Dialog::manual);
    s.answerManual(std::nullopt);
    ASSERT_TRUE(asked(Dialog::none));
    EXPECT_FALSE(s.paused());
    EXPECT_TRUE(s.lines().empty());
}
