// The inventory scan sheet in its bottom sheet: the sheet, its dialogs and the new-product form
// rendered at desktop and phone widths in both languages, and the wedge reader's keys, the
// buttons and the save reaching its state.
#include "../inventaire_scan_sheet_fixture.h"
#include "catalogue/ui/barcode_wedge_filter.h"
#include "stock_control/ui/inventaire_scan_sheet.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "ui/bottom_sheet.h"
#include "ui/form_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using docdb::Map;

namespace {

// Opens the sheet on a real host widget and drives it through its buttons, fields and state. Each
// test calls openSheet first, then uses the returned sheet for its dialogs and lines, and bottom
// for the panel around it.
class InventaireScanSheetRenderTest : public InventaireScanSheetFixture {
protected:
    // Two known products, with 10 and 3 in stock, under the codes ean(1) and ean(2). Codes such as
    // ean(90) belong to neither and lead to the unknown-barcode dialog.
    void SetUp() override {
        testui::installTheme();
        coded("p1", 10, ean(1));
        coded("p2", 3, ean(2));
    }
    // Overlays can be stacked, so they are closed from the top until none is left, and pending
    // events then run while the fixture still exists. French is put back for the tests that
    // follow.
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        AppTranslations::setLocale(QStringLiteral("fr_FR"));
    }
    // Moves the test clock on by 6 x 60 = 360 in small steps, with a turn of the event loop after
    // each, so that work started by one step can finish in a later one.
    void pump() {
        for (int i = 0; i < 6; ++i) {
            world.clock.advance(60);
            test_wait::turn();
        }
    }
    // Replacing host destroys the previous one with its children, so a sheet pointer from an
    // earlier call must not be used again. The host is shown and made active before the sheet
    // opens on it. The wait for the warehouses uses EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    InventaireScanSheet* openSheet(QSize size, std::function<void(bool)> onClosed = {}) {
        host = std::make_unique<QWidget>();
        host->resize(size);
        host->show();
        QApplication::setActiveWindow(host.get());
        bottom = InventaireScanSheet::open(controlSources(), toasts, &scanner, shop(), host.get(), std::move(onClosed));
        auto* w = bottom->findChild<InventaireScanSheet*>();
        EXPECT_TRUE(waitUntil([&] { return w->state().entrepotsLoaded(); }, "the warehouses"));
        pump();
        return w;
    }
    // The dialog may not exist yet while this waits, hence the null check first. Both the name and
    // visibility must match, so a previous dialog still on screen does not count.
    static ::testing::AssertionResult shows(InventaireScanSheet* w, const char* name) {
        return waitUntil([&] { return w->dialog() && w->dialog()->objectName() == name && w->dialog()->isVisible(); }, name);
    }
    // Triggers the button directly, without a mouse event, so its position is not tested. A failed
    // ASSERT here leaves only this helper, and the calling test goes on.
    void click(QWidget* root, const char* name) {
        auto* b = root->findChild<QAbstractButton*>(name);
        ASSERT_TRUE(b) << name;
        b->click();
        pump();
    }
    // Replaces the field's whole text instead of adding to it, so an empty string clears it.
    void type(QWidget* root, const char* name, const QString& text) {
        auto* e = root->findChild<QLineEdit*>(name);
        ASSERT_TRUE(e) << name;
        e->setText(text);
    }

    // Members are destroyed in reverse order: the host and the sheet on it go before the toasts
    // and the scanner that the sheet was given. Both run on the world's clock, which pump() moves.
    ToastCenter toasts{world.clock};
    BarcodeWedgeFilter scanner{world.clock};
    std::unique_ptr<QWidget> host;
    // Becomes null by itself once the sheet is deleted.
    QPointer<BottomSheet> bottom;
};

}  // namespace

// Four passes, two languages by two widths, each walking one sheet through the same scans. No pass
// saves the count, so the next again finds p1 at 10 in stock and a single existing category.
TEST_F(InventaireScanSheetRenderTest, TheSheetItsDialogsAndTheNewProductFormRenderInBothLanguagesAtBothWidths) {
    const QString dir = renders::renderDir("stock_control");
    for (const QString& locale : {QStringLiteral("fr_FR"), QStringLiteral("en_US")}) {
        AppTranslations::setLocale(locale);
        for (const auto& [size, tag] : {std::pair{renders::desktop, "desktop"}, std::pair{renders::phone, "phone"}}) {
            const std::string at = std::string(tag) + " " + locale.toStdString();
            const QString png = QStringLiteral("_") + tag + "_" + locale.left(2) + ".png";
            InventaireScanSheet* w = openSheet(size);
            // Below 700 wide the panel takes 96% of the host's height, otherwise 92%: on a host
            // 1000 high, 960 or 920, give or take 2.
            EXPECT_NEAR(bottom->panelGeometry().height(), size.height() * (size.width() < 700 ? 0.96 : 0.92), 2) << at;
            EXPECT_EQ(renders::findingsIn(bottom, {.texts = {tr("inventory_scan"), tr("inventory_location"), tr("location_rayon"),
                                                             tr("location_entrepot"), tr("inventory_scan_hid_hint"), tr("inventory_scan_empty"),
                                                             "0 " + tr("articles").toLower(), tr("cancel"), tr("save")},
                                                   .objectNames = {"scanManualButton", "scanCloseButton", "scanNote"}}),
                      "")
                << at;
            EXPECT_TRUE(bottom->grab().save(dir + "/inventaire_scan_empty" + png));

            // Codes go straight into the state's queue here; the keyboard path has its own test
            // below.
            w->state().enqueue(ean(1));
            ASSERT_TRUE(shows(w, "inventaireQuantityDialog")) << at;
            pump();
            EXPECT_EQ(renders::findingsIn(w->dialog(), {.texts = {"Produit p1", tr("inventory_scan_current_stock") + ": 10",
                                                                  tr("inventory_scan_enter_qty"), tr("cancel"), tr("save")}}),
                      "")
                << at;
            EXPECT_TRUE(host->grab().save(dir + "/inventaire_scan_quantity" + png));
            // 7 counted against 10 in stock gives the -3 checked further down.
            type(w->dialog(), "quantityField", "7");
            click(w->dialog(), "quantitySave");

            w->state().enqueue(ean(90));
            ASSERT_TRUE(shows(w, "inventaireUnknownDialog")) << at;
            pump();
            EXPECT_EQ(renders::findingsIn(w->dialog(), {.texts = {tr("inventory_unknown_barcode_title"),
                                                                  trParams("inventory_unknown_barcode_body", {{"code", ean(90)}}),
                                                                  tr("inventory_attach_barcode_hint"), tr("inventory_create_product_auto"),
                                                                  tr("inventory_attach_barcode"), tr("inventory_ignore_barcode")}}),
                      "")
                << at;
            EXPECT_TRUE(host->grab().save(dir + "/inventaire_scan_unknown" + png));
            // Choosing to attach closes the question and leaves a banner on the sheet until a
            // product is picked.
            click(w->dialog(), "unknownAttach");
            EXPECT_EQ(renders::findingsIn(bottom, {.texts = {trParams("inventory_waiting_attach", {{"code", ean(90)}}),
                                                             tr("inventory_cancel_attach")},
                                                   .objectNames = {"attachBanner"}}),
                      "")
                << at;
            // With the attachment waiting, the code of a known product still leads to the quantity
            // dialog.
            w->state().enqueue(ean(2));
            ASSERT_TRUE(shows(w, "inventaireQuantityDialog")) << at;
            type(w->dialog(), "quantityField", "2");
            click(w->dialog(), "quantitySave");

            // A second unknown code takes the other way out, creating a product.
            w->state().enqueue(ean(91));
            ASSERT_TRUE(shows(w, "inventaireUnknownDialog")) << at;
            click(w->dialog(), "unknownCreate");
            ASSERT_TRUE(shows(w, "inventaireNewProductDialog")) << at;
            pump();
            // The lines' category comes first; a new one is the list's last entry.
            auto* categories = w->dialog()->findChild<QComboBox*>("newProductCategory");
            // One existing category plus the entry for a new one. The field for the new name stays
            // hidden until that last entry is chosen.
            ASSERT_EQ(categories->count(), 2) << at;
            EXPECT_EQ(categories->itemText(0), "Divers") << at;
            EXPECT_FALSE(w->dialog()->findChild<QLineEdit*>("newProductNewCategory")->isVisible()) << at;
            categories->setCurrentIndex(1);
            pump();
            EXPECT_EQ(renders::findingsIn(w->dialog(), {.texts = {tr("inventory_new_product_title"), ean(91), tr("product_name"), tr("category"),
                                                                  tr("inventory_new_category_name"), tr("sale_price"), tr("purchase_price"),
                                                                  tr("inventory_scan_enter_qty"), tr("cancel"), tr("save")}}),
                      "")
                << at;
            EXPECT_TRUE(host->grab().save(dir + "/inventaire_scan_new_product" + png));
            // Only the name, the new category and the quantity are filled in; the form is accepted
            // with its price fields untouched.
            type(w->dialog(), "newProductName", "Savon de Marseille");
            type(w->dialog(), "newProductNewCategory", "Hygiène");
            type(w->dialog(), "newProductQuantity", "4");
            click(w->dialog(), "newProductSave");
            // Waits for both the third line and the closed dialog, since the next checks read the
            // sheet underneath.
            ASSERT_TRUE(waitUntil([&] { return w->state().lines().size() == 3 && !w->dialog(); }, "the new line")) << at;
            pump();

            // The footer adds up units, not lines: 7 + 2 + 4 = 13.
            EXPECT_EQ(renders::findingsIn(bottom, {.texts = {"Savon de Marseille", "Produit p2", "Produit p1", "13 " + tr("articles").toLower()},
                                                   .objectNames = {"scanFeedback", "scanLines"}}),
                      "")
                << at;
            // The newest line comes first, so p1, scanned first, is at index 2.
            const auto& lines = w->state().lines();
            EXPECT_EQ(InventaireScanLineDelegate::stockText(lines[2]), tr("inventory_scan_current_stock") + ": 10") << at;
            EXPECT_EQ(InventaireScanLineDelegate::deltaText(lines[2]), QStringLiteral("Δ -3")) << at;
            // The card's name keeps its room beside the four buttons, even on a phone.
            QListView* list = w->lineList();
            // The first row's rectangle serves to measure every line's text, as the rows share one
            // layout.
            const QRect row = list->visualRect(list->model()->index(0, 0));
            EXPECT_EQ(w->compactLines(), size.width() < 700) << at;
            const QRect name = InventaireScanLineDelegate::partRect(row, InventaireScanLineDelegate::Part::none, w->compactLines());
            for (const InventaireScanLine& l : lines) {
                // Measured in the name's own font and weight, because bold text is wider. The
                // second check does the same for the stock and difference, joined by two spaces.
                EXPECT_GE(name.width(), QFontMetrics(Theme::font(Theme::tokens().type.control, 700)).horizontalAdvance(l.produit.nom)) << at;
                EXPECT_GE(name.width(), QFontMetrics(Theme::font(Theme::tokens().type.small, 500)).horizontalAdvance(
                                            InventaireScanLineDelegate::stockText(l) + "  " + InventaireScanLineDelegate::deltaText(l)))
                    << at;
            }
            // The remove button must lie wholly inside the visible list, not run off its edge.
            EXPECT_TRUE(list->viewport()->rect().contains(
                InventaireScanLineDelegate::partRect(row, InventaireScanLineDelegate::Part::remove, w->compactLines())))
                << at;
            EXPECT_TRUE(bottom->grab().save(dir + "/inventaire_scan_lines" + png));

            click(w, "scanManualButton");
            ASSERT_TRUE(shows(w, "inventaireManualDialog")) << at;
            EXPECT_EQ(renders::findingsIn(w->dialog(), {.texts = {tr("scan_barcode"), tr("barcode_code"), tr("cancel"), tr("add")}}), "") << at;
            EXPECT_TRUE(host->grab().save(dir + "/inventaire_scan_manual" + png));
            // Cancelled, so the lines counted so far are left as they are.
            click(w->dialog(), "manualCancel");

            click(w, "chipEntrepot");
            EXPECT_EQ(renders::findingsIn(bottom, {.texts = {tr("select_warehouse")}, .objectNames = {"scanEntrepots"}}), "") << at;
            EXPECT_TRUE(bottom->grab().save(dir + "/inventaire_scan_entrepot" + png));
            // Closed without saving, then pumped so that closing can finish before the next pass
            // replaces the host.
            bottom->close();
            pump();
        }
    }
}

TEST_F(InventaireScanSheetRenderTest, WedgeKeysButtonsAndTheSaveReachTheState) {
    // Empty means the callback has not run, which a plain bool could not tell from a close without
    // saving.
    std::optional<bool> closedWith;
    InventaireScanSheet* w = openSheet(renders::desktop, [&](bool saved) { closedWith = saved; });
    // The reader types fast and ends with Enter.
    QTest::keyClicks(w, ean(1));
    QTest::keyClick(w, Qt::Key_Return);
    ASSERT_TRUE(shows(w, "inventaireQuantityDialog"));
    // A dialog is above: the reader's next code is not the sheet's.
    QTest::keyClicks(w, ean(2));
    // If this code were taken, a second dialog would follow the first one; the closed dialog and
    // the single line checked below show that it was not.
    QTest::keyClick(w, Qt::Key_Return);
    pump();
    // An empty quantity is refused: the dialog stays open and shows its error.
    type(w->dialog(), "quantityField", "");
    click(w->dialog(), "quantitySave");
    ASSERT_TRUE(w->dialog());
    EXPECT_TRUE(w->dialog()->findChild<QLabel*>("scanDialogError")->isVisible());
    type(w->dialog(), "quantityField", "1");
    click(w->dialog(), "quantitySave");
    ASSERT_TRUE(waitUntil([&] { return !w->dialog(); }, "the dialog closed"));
    ASSERT_EQ(w->state().lines().size(), 1u);

    // The list's taps land on the card's parts; minus stops at 0.
    const auto tapPart = [&](InventaireScanLineDelegate::Part part) {
        // The card's buttons are painted by the delegate and are not widgets, so a real click is
        // sent to the viewport at the centre of the part. The row's rectangle is read again for
        // each tap.
        QListView* list = w->lineList();
        const QRect row = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, InventaireScanLineDelegate::partRect(row, part, w->compactLines()).center());
        pump();
    };
    // From 1, minus gives 0 and a second minus leaves it there; two taps on plus then give 2.
    tapPart(InventaireScanLineDelegate::Part::minus);
    EXPECT_EQ(w->state().lines()[0].quantite, 0);
    tapPart(InventaireScanLineDelegate::Part::minus);
    EXPECT_EQ(w->state().lines()[0].quantite, 0);
    tapPart(InventaireScanLineDelegate::Part::plus);
    tapPart(InventaireScanLineDelegate::Part::plus);
    EXPECT_EQ(w->state().lines()[0].quantite, 2);
    tapPart(InventaireScanLineDelegate::Part::quantity);
    ASSERT_TRUE(shows(w, "inventaireQuantityDialog"));
    EXPECT_EQ(w->dialog()->findChild<QLineEdit*>("quantityField")->text(), "2");
    type(w->dialog(), "quantityField", "1");
    click(w->dialog(), "quantitySave");
    ASSERT_TRUE(waitUntil([&] { return !w->dialog(); }, "the dialog closed"));
    w->findChild<QLineEdit*>("scanNote")->setText("Rayon 2");
    click(w, "scanSave");
    // The save finishes later, so the test waits for the callback instead of reading it right
    // after the click.
    ASSERT_TRUE(waitUntil([&] { return closedWith.has_value(); }, "the sheet closed"));
    EXPECT_TRUE(*closedWith);
    ASSERT_FALSE(toasts.visible().isEmpty());
    EXPECT_EQ(toasts.visible().back().message, tr("inventory_scan_saved"));
    ASSERT_EQ(inventaires().size(), 1u);
    EXPECT_EQ(inventaires().front().data().value("note").toString(), "Rayon 2");
    // Saving sets the stock to the counted quantity, from 10 to 1.
    EXPECT_EQ(field("produits/p1", "stock").toInt(), 1);

    // Cleared first, or the wait below would end at once on the earlier result. Opening again also
    // destroys the old sheet, so w is reassigned.
    closedWith.reset();
    w = openSheet(renders::phone, [&](bool saved) { closedWith = saved; });
    click(w, "scanCloseButton");
    ASSERT_TRUE(waitUntil([&] { return closedWith.has_value(); }, "the sheet closed"));
    // Closing by the button reports false, the sign that nothing was saved.
    EXPECT_FALSE(*closedWith);
}
