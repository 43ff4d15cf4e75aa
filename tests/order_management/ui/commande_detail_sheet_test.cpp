// The order's detail sheet on the order screen: opening and following the selected order, the
// footer's buttons, the paid-quantity control through its dialogs, the replaced version and its
// comparison, the print dialog and the delivery-note menu, and the save dialog's folder.
#include "order_management/ui/commande_detail_sheet.h"

#include "../order_management_fixture.h"
#include "documents/ui/receipt_sheets.h"
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "order_management/ui/commande_diff_sheet.h"
#include "order_management/ui/commande_page.h"
#include "order_management/ui/commande_sheet_step_view.h"
#include "order_management/ui/quantite_payee_dialog.h"
#include "pdf/ui/desktop_print_service.h"
#include "pdf/ui/document_preview_dialog.h"
#include "support/recording_print_service.h"
#include "support/render_check.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace order_screen_fixture;

namespace {

// One order line for the tests below. The product sells at 1500, which ties the stored amounts to
// the quantity: 2 make 3000 and 3 make 4500 in the edited order, and 5 make the 7500 split into
// 2500 paid and 5000 due. The extra fields go on the line itself, not on its product.
Map riz(qint64 quantite, Map extra = {}) {
    Map l{{"produit", Map{{"id", "P"}, {"nom", "Riz parfumé 25 kg"}, {"prix_vente", 1500}, {"prix_achat", 1000},
                          {"categorie", Map{{"nom", "Céréales"}}}}},
          {"quantite", quantite}};
    for (const auto& [k, v] : extra) l.insert(k, v);
    return l;
}

// Adds to the order screen's fixture a print service that records, and pages built on the test's
// own database and clock. The tests follow a page's sheets through plain pointers, so the page has
// to be kept for as long as those are used.
class CommandeDetailSheetTest : public OrderScreenTest {
protected:
    ToastCenter toasts{world.clock};
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
    void SetUp() override {
        OrderScreenTest::SetUp();
        testui::installTheme();
        // The paid-quantity test compares a control with a French literal, so the locale is set
        // before a page is built.
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        pdf::setPrintService(printer);
    }
    void TearDown() override {
        // Overlays stack, as a confirmation does over the sheet, so the loop goes on until
        // closeTop reports nothing more to close.
        while (ModalOverlay::closeTop()) {}
        pdf::setPrintService(nullptr);
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        // Lets events queued by the closing run while the fixture's members still exist.
        QCoreApplication::processEvents();
    }
    // Moves the world's clock, then lets Qt handle what became due, in small steps so that work
    // started in one round can go on in the next. The default 20 rounds advance the clock by 20 ×
    // 50 = 1000, settle(2) by 100.
    void settle(int rounds = 20) {
        for (int i = 0; i < rounds; ++i) {
            world.clock.advance(50);
            QCoreApplication::processEvents();
        }
    }
    // Points the document ports at the test's own world, replacing those the sources came with, so
    // a document is made from the orders the test stored.
    CommandePageSources withDocuments(CommandePageSources s) {
        s.documents = CommandeDocumentPorts::defaults(PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), world.printers(), world.http()});
        return s;
    }
    // The shop is written before the page is built, so its document is there at the first read,
    // and settle gives the first loading its turn before a test touches the page. Sources passed
    // in replace the fixture's, but the document ports are set in both cases.
    std::unique_ptr<CommandePage> page(const Boutique& b, QSize size = renders::desktop,
                                       std::optional<CommandePageSources> given = std::nullopt) {
        putShop(b);
        auto p = std::make_unique<CommandePage>(withDocuments(given ? *given : sources()), toasts, CommandePageArgs{b}, nav);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        settle();
        return p;
    }
    // Writes an order dated ten minutes before the world's now and returns it read from the same
    // map, so the copy handed to the page agrees with the stored one. The number 2601151001 given
    // here is the one the sheet's title and the shared file's name are checked against.
    Commande stored(const Boutique& b, const QString& id, Map extra) {
        Map m = orderMap(b, "2601151001", world.clock.now().addSecs(-600), std::move(extra));
        put(id, m);
        return Commande::fromJson(id, m, world.clock);
    }
    // Searches the whole application, since a dialog's button is wanted by its text and not by its
    // place. Hidden buttons are passed over, and null means none is visible, which callers check
    // before clicking.
    static QPushButton* button(const QString& text) {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* b = qobject_cast<QPushButton*>(w); b && b->isVisible() && b->text().trimmed() == text) return b;
        return nullptr;
    }
    // findChildren returns hidden widgets too, so visibility is tested apart. A null result means
    // missing or hidden, which is how the tests assert that a button is not offered.
    template <class W>
    static W* shown(QWidget* in, const char* name) {
        for (W* w : in->findChildren<W*>(QString::fromLatin1(name)))
            if (w->isVisible()) return w;
        return nullptr;
    }
};

}  // namespace

// A tap opens the sheet at its first step; a fresher copy handed to the screen redraws it, and
// the pager restarts when the credit changes.
TEST_F(CommandeDetailSheetTest, TheSheetOpensOnATapAndFollowsTheSelectedOrder) {
    const Boutique b = shop("B1");
    auto p = page(b);
    const Commande o = stored(b, "c1", {{"credit", 1000}, {"montant_payer", 2000}});
    CommandeDetailSheet* sheet = p->openCommandeModal(o);
    settle();
    ASSERT_TRUE(sheet->isOpen());
    EXPECT_EQ(p->state().selectedCommande()->id, "c1");
    EXPECT_EQ(shown<QLabel>(sheet, "sheetNumero")->text(), "2601151001");
    // Two clicks take the pager from step 0 to step 2, so the return to 0 further down can be told
    // from a pager that never moved.
    sheet->pager()->nextButton()->click();
    sheet->pager()->nextButton()->click();
    settle(2);
    EXPECT_EQ(sheet->state().step(), 2);
    // The changed copy is handed to the state without being stored, so the redraw can be put down
    // to updateSelectedCommande.
    Commande paid = o;
    // The 1000 due moves to the 2000 paid: the sum stays 3000 and the credit falls to 0, which
    // sends the pager back and takes the credit button off the footer.
    paid.credit = 0;
    paid.montantPayer = 3000;
    p->state().updateSelectedCommande(paid);
    settle(2);
    EXPECT_EQ(sheet->state().step(), 0);
    EXPECT_EQ(sheet->pager()->step(), 0);
    EXPECT_FALSE(sheet->pager()->previousButton()->isEnabled());
    EXPECT_EQ(shown<QPushButton>(sheet, "footerCredit"), nullptr);
    sheet->close();
    settle(2);
    // The callback must be empty once the sheet is closed, or a later update of the order would
    // call into a sheet that is gone from the screen.
    EXPECT_FALSE(p->state().onSelectedCommandeChanged);
    EXPECT_EQ(p->state().selectedCommande()->id, "c1");  // the list keeps it highlighted
}

TEST_F(CommandeDetailSheetTest, TheFooterByRightsOrderAndShopKind) {
    const Boutique restaurant = shop("R1", "Restauration");
    auto r = page(restaurant);
    CommandeDetailSheet* s = r->openCommandeModal(stored(restaurant, "r1", {{"credit", 500}}));
    settle();
    ASSERT_NE(shown<QPushButton>(s, "footerCredit"), nullptr);
    EXPECT_EQ(shown<QPushButton>(s, "footerCredit")->text(), T("pay_credit"));
    EXPECT_EQ(shown<QPushButton>(s, "footerRetourDef"), nullptr);
    // Closed before the second page is built, because button() looks through the whole application
    // and not through one page.
    s->close();
    // A pro-forma a year old: edit and delete still stand, and delete asks before the trash,
    // which leaves the sheet open.
    const Boutique b = shop("B1", {}, {{"delais", 24}});
    auto p = page(b);
    const Commande proforma = stored(b, "pf", {{"pro_format", true}, {"montant_payer", 0}, {"credit", 0}});
    CommandeDetailSheet* sheet = p->openCommandeModal(proforma);
    settle();
    EXPECT_EQ(shown<QPushButton>(sheet, "footerRetourDef"), nullptr);
    ASSERT_NE(shown<QPushButton>(sheet, "footerEdit"), nullptr);
    shown<QPushButton>(sheet, "footerDelete")->click();
    settle(5);
    QPushButton* yes = button(T("delete"));
    ASSERT_NE(yes, nullptr) << "the confirmation";
    yes->click();
    // Deleting sets a flag and leaves the document in place, so it can still be read here. The
    // write ends some time after the click, hence the wait on the stored value.
    spin([&] { return await(world.db().collection("commandes").doc("pf").get()).data().value("trashed").toBool(); });
    settle();
    EXPECT_TRUE(await(world.db().collection("commandes").doc("pf").get()).data().value("trashed").toBool());
    EXPECT_TRUE(sheet->isOpen());
    EXPECT_EQ(ModalOverlay::top(p.get()), sheet) << "the confirmation closed, the sheet stays";
}

// Quantity 5 marked 2: the dialog opens at 2, refuses 0 and 6, and 5 locks the line.
TEST_F(CommandeDetailSheetTest, ThePaidQuantityControlThroughItsDialogs) {
    const Boutique b = shop("B1", {}, {{"benefice_sur_credit", true}});
    auto p = page(b);
    // 5 × 1500 = 7500, of which 2500 is paid and 5000 due; 2 of the 5 units are already marked as
    // paid.
    const Commande o = stored(b, "c1", {{"credit", 5000}, {"montant_payer", 2500},
                                        {"lignes", Array{riz(5, {{"quantite_entierement_payee", 2}})}}});
    CommandeDetailSheet* sheet = p->openCommandeModal(o);
    settle();
    // Steps count from 0, so this is the second one. The control has to be on screen for shown()
    // to find it.
    sheet->state().goToStep(1);
    settle(2);
    QPushButton* control = shown<QPushButton>(sheet, "lignePaidControl");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->text(), QString("2/5 entièrement payés"));
    control->click();
    settle(5);
    QPushButton* confirm = button(T("confirm"));
    ASSERT_NE(confirm, nullptr) << "the confirmation";
    confirm->click();
    settle(5);
    // The confirmation must have given way to the quantity dialog: the cast yields null if another
    // overlay is on top.
    auto* dialog = qobject_cast<QuantitePayeeDialog*>(ModalOverlay::top(p.get()));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->field()->text(), "2");
    // 0 and 6 lie just outside the accepted 1 to 5. After a refusal the dialog stays open for
    // another try, and its message names the line's quantity as the maximum.
    for (const char* wrong : {"0", "6"}) {
        dialog->field()->setText(QString::fromLatin1(wrong));
        dialog->confirm();
        EXPECT_TRUE(dialog->isOpen());
        EXPECT_TRUE(dialog->error()->isVisible());
        EXPECT_EQ(dialog->error()->text(), QString(T("quantity_paid_error")).replace("@max", "5"));
    }
    dialog->field()->setText("5");
    dialog->confirm();
    // The full quantity, 5 of 5, sets the lock on the stored line; waiting on the document shows
    // that it was saved and not just drawn.
    spin([&] {
        return await(world.db().collection("commandes").doc("c1").get()).data().value("lignes").toArray()[0].toMap()
            .value("entierement_paye_verrouille").toBool();
    });
    settle(5);
    // Looked up again rather than reusing the earlier pointer, as the sheet may have rebuilt its
    // lines after the save.
    QPushButton* locked = shown<QPushButton>(sheet, "lignePaidControl");
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->text(), T("line_entirely_paid_locked"));
    EXPECT_FALSE(locked->isEnabled());
    EXPECT_NE(shown<QLabel>(sheet, "ligneLocked"), nullptr);
    // The credit is still 5000, so the pager keeps its place, unlike in the first test where a
    // changed credit sends it back to 0.
    EXPECT_EQ(sheet->state().step(), 1) << "the figures of the pager did not change";
}

TEST_F(CommandeDetailSheetTest, AnEditedOrderShowsItsOriginalAndTheComparison) {
    const Boutique b = shop("B1");
    auto p = page(b);
    // The earlier version travels inside the order, under historique, with its own number and
    // date. It holds 2 units for 3000 against 3 for 4500 now, so the comparison has a changed row
    // to show.
    Map original = orderMap(b, "2601150999", world.clock.now().addSecs(-3600), {{"lignes", Array{riz(2)}}, {"montant_total", 3000}});
    original.insert("id", "c1");
    const Commande o = stored(b, "c1", {{"historique", original}, {"lignes", Array{riz(3)}}, {"montant_total", 4500}});
    CommandeDetailSheet* sheet = p->openCommandeModal(o);
    settle();
    EXPECT_NE(shown<QLabel>(sheet, "avoirBadge"), nullptr);
    EXPECT_EQ(shown<QPushButton>(sheet, "footerRetourDef"), nullptr);
    shown<QPushButton>(sheet, "originalDiff")->click();
    settle(5);
    auto* diff = qobject_cast<CommandeDiffSheet*>(ModalOverlay::top(p.get()));
    ASSERT_NE(diff, nullptr);
    EXPECT_GE(diff->findChildren<QWidget*>("diffRowChanged").size(), 1);
    diff->close();
    settle(5);
    shown<QPushButton>(sheet, "originalView")->click();
    // Asks the page for its sheet at each poll, as viewing the original may put another sheet in
    // place of the first; the null test covers a moment without one.
    const auto showsOriginal = [&] { return p->detailSheet() && p->detailSheet()->state().order().numeroCommande == "2601150999"; };
    ASSERT_TRUE(waitUntil(world.clock, 50, showsOriginal, "the original order's sheet"));
    EXPECT_EQ(shown<QLabel>(p->detailSheet(), "sheetNumero")->text(), "2601150999");
    // The original carries no historique of its own, so its sheet has no badge.
    EXPECT_EQ(shown<QLabel>(p->detailSheet(), "avoirBadge"), nullptr);
}

// The receipt chip opens the print dialog; without a receipt printer the mini receipt stops at
// the message, and "OK" leaves the user on the detail sheet.
TEST_F(CommandeDetailSheetTest, ThePrintDialogAndTheDeliveryNoteMenu) {
    const Boutique b = shop("B1", {}, {{"suivre_livraison", true}});
    auto p = page(b);
    CommandeDetailSheet* sheet = p->openCommandeModal(stored(b, "c1", {}));
    settle();
    ASSERT_NE(sheet->bonLivraisonButton(), nullptr);
    QMenu* menu = sheet->bonLivraisonButton()->menu();
    QStringList entries;
    for (QAction* a : menu->actions()) entries << a->text();
    EXPECT_EQ(entries, (QStringList{T("print"), T("thermal_receipt"), T("download"), T("share")}));
    // Index 3 is the share entry, by the order of the four texts just compared; moving an entry
    // breaks this line too.
    menu->actions()[3]->trigger();
    spin([&] { return !printer->shared.empty(); });
    ASSERT_EQ(printer->shared.size(), 1u);
    EXPECT_EQ(printer->shared[0].first, "bon_livraison_2601151001.pdf");

    shown<QPushButton>(sheet, "chipReceipt")->click();
    settle(5);
    auto* dialog = qobject_cast<PrintActionSheet*>(ModalOverlay::top(p.get()));
    ASSERT_NE(dialog, nullptr);
    dialog->receiptButton()->click();
    settle(5);
    QPushButton* ok = button("OK");
    ASSERT_NE(ok, nullptr) << "the no-printer message";
    ok->click();
    settle(10);
    // Both the message and the print dialog must have closed for the sheet to be on top again.
    EXPECT_EQ(ModalOverlay::top(p.get()), sheet);
    EXPECT_TRUE(printer->printed.empty());

    // The same steps for a shop without suivre_livraison, where the button is not created at all.
    const Boutique plain = shop("B2");
    auto q = page(plain);
    CommandeDetailSheet* other = q->openCommandeModal(stored(plain, "c2", {}));
    settle();
    EXPECT_EQ(other->bonLivraisonButton(), nullptr);
}

// An order number that holds a path is offered in the documents folder, under a plain name.
TEST_F(CommandeDetailSheetTest, TheSaveDialogKeepsADeliveryNoteInTheDocumentsFolder) {
    // A home of the test's own, with its documents folder.
    QTemporaryDir home;
    // The variable belongs to the whole process, so its value is kept and put back at the end.
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    QDir(home.path()).mkpath("Documents");
    // The desktop service is used directly here, because the recorder set in SetUp would show no
    // preview.
    pdf::DesktopPrintService desktop({});
    await(desktop.share(QByteArray("%PDF-1.4"), QStringLiteral("bon_livraison_12/../../../etc/x.pdf")));
    pdf::DocumentPreviewDialog* preview = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<pdf::DocumentPreviewDialog*>(w); d && d->isVisible()) preview = d;
            return preview != nullptr;
        },
        "the preview"));
    QString suggested;
    // Set before the click, because the save dialog holds up click() until it is closed. The timer
    // fires inside that wait, reads the proposed file and rejects the dialog, so nothing is
    // written.
    QTimer::singleShot(100, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                suggested = d->selectedFiles().value(0);
                d->reject();
            }
    });
    preview->findChild<QToolButton*>("previewSave")->click();
    preview->close();
    // Read while HOME still points at the temporary folder; after the restore it would name
    // another place.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_FALSE(suggested.isEmpty());
    EXPECT_EQ(QFileInfo(suggested).absolutePath(), QDir(folder).absolutePath());
    EXPECT_FALSE(QFileInfo(suggested).fileName().contains('/'));
    EXPECT_FALSE(QFileInfo(suggested).fileName().contains(".."));
    qputenv("HOME", realHome);
}
