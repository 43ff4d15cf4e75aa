/*
 * Drives the price wizard and the barcode reader, scanner and management sheets inside one window,
 * and checks both what they show and what reaches the stored products. A test seeds products,
 * opens a sheet on them, clicks or types, and lets posted work finish before it reads anything
 * back. The wizard, the toasts and the barcode filter share the world's fake clock, while slides
 * also need a little real time. The last test draws the sheets in two languages and two widths and
 * checks the pictures.
 */
#include "catalogue/ui/barcode_wedge_filter.h"
#include "categories/categories_fixture.h"
#include "categories/ui/barcode_management_sheet.h"
#include "categories/ui/barcode_reader_sheet.h"
#include "categories/ui/barcode_scanner_sheet.h"
#include "categories/ui/price_update_wizard_sheet.h"
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "support/render_check.h"
#include "ui/bottom_sheet.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/primary_button.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace K = ProduitKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {
// A complete EAN-13: the first twelve digits, weighted 1 and 3 in turn, add up to 89, so the check
// digit is 1.
const QString kEan = QStringLiteral("4006381333931");

class CategoryToolSheetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testui::installTheme();
        window.resize(renders::desktop);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // Sheets are closed one at a time while the window they lie over still exists, and each
    // closing settles before the next is looked for. The locale outlives a test, so one that
    // switched it would otherwise change the texts the next one compares.
    void TearDown() override {
        while (ModalOverlay::closeTop(QVariant(), &window)) settle();
        settle();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    static void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }
    // Lets the entrance and page slides end on the fake clock and Qt's timers.
    void pass(int ms) {
        // Time moves in steps of 20 ms, so timers due along the way can fire in order and start
        // new ones: pass(400) makes 20 steps, and a value between steps rounds up.
        for (int t = 0; t < ms; t += 20) {
            w.cw.world.clock.advance(20);
            QTest::qWait(1);
        }
        QTest::qWait(std::min(ms, 350));  // the pager's slide runs on Qt's animation clock
        settle();
    }
    // Stores p1 to pn and returns the same data in the form the sheets take. Prices grow with the
    // number, so p3 sells at 3000 and was bought at 1800. codes[0] belongs to p1; a product past
    // the end of codes gets no barcode field at all, rather than an empty list.
    std::vector<Produit> seed(int n, std::vector<Array> codes = {}) {
        std::vector<Produit> out;
        for (int i = 1; i <= n; ++i) {
            const QString id = QStringLiteral("p%1").arg(i);
            // Only p2 has a long name, for the checks on upper case and on text that does not fit
            // its row.
            Map data{{K::nom, i == 2 ? QStringLiteral("Jus d'orange pressé du matin, bouteille de un litre") : "Article " + id},
                     {K::prixVente, 1000 * i}, {K::prixAchat, 600 * i},
                     {K::categorie, Map{{"id", "c1"}, {"nom", "BOISSONS"}, {"boutique", Map{{"id", "b1"}}}}}};
            if (size_t(i - 1) < codes.size()) data.insert(K::codeBarres, codes[size_t(i - 1)]);
            w.cw.put("produits/" + id, data);
            out.push_back(Produit::fromJson(id, data));
        }
        return out;
    }
    static Boutique shop(const QString& devise = "GNF") {
        Boutique b = CategoriesWorld::shop();
        b.devise = devise;
        return b;
    }
    PriceUpdateWizardSheet* wizard(std::vector<Produit> products, const QString& devise = "GNF", std::function<void()> done = {}) {
        auto* s = PriceUpdateWizardSheet::open(std::move(products), shop(devise), ProduitBulkWriter(w.cw.session, w.cw.db(), w.cw.world.guard()),
                                               w.cw.world.clock, w.cw.images, toasts, &window, std::move(done));
        // The entrance has to end before a test looks for fields or clicks buttons.
        pass(500);
        return s;
    }
    Map stored(const QString& id) {
        // A write may still be on its way after a click, so it is let through before the read.
        settle();
        return w.cw.data("produits/" + id);
    }
    // Keys as a reader types them: gapMs apart on the fake clock, then Enter.
    void type(const QString& text, qint64 gapMs) {
        for (QChar c : text) {
            w.cw.world.clock.advance(gapMs);
            press(Qt::Key(c.unicode()), QString(c));
        }
        // Enter follows after the same gap as the characters, so the whole run keeps one pace.
        w.cw.world.clock.advance(gapMs);
        press(Qt::Key_Return, QStringLiteral("\r"));
        settle();
    }
    void press(Qt::Key key, const QString& text) {
        // Keys go to the widget with the focus, as real ones would, or to the window when there is
        // none. sendEvent delivers at once, so the fake clock still shows this key's time while it
        // is handled.
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(to, &down);
    }
    void shoot(const QString& name, const renders::Expect& expect, const QString& tag) {
        settle();
        EXPECT_TRUE(window.grab().save(renders::renderDir("categories") + "/" + name + "_" + tag + ".png"));
        // The findings are compared as text with an empty one, so a failure prints what was found
        // and not just that something was.
        EXPECT_EQ(renders::findingsIn(&window, expect), "") << name.toStdString() << " " << tag.toStdString();
    }

    // The world is declared first because the toasts and the filter take its clock when they are
    // built. Members are destroyed in reverse order, so the clock outlives both.
    CategoriesWorld w;
    ToastCenter toasts{w.cw.world.clock};
    QWidget window;
    BarcodeWedgeFilter wedge{w.cw.world.clock};
};
}  // namespace

// Walks six pages forward and back. The first page has a neighbour on one side only, hence at most
// two built pages; further in there may be three.
TEST_F(CategoryToolSheetsTest, TheWizardReadsTypedMoneyAndBuildsOnlyNearbyPages) {
    auto* s = wizard(seed(6), "USD");
    EXPECT_LE(s->pager()->builtPages(), 2);
    QLineEdit* sale = s->pager()->saleField(0);
    ASSERT_TRUE(sale);
    QTest::keyClicks(sale, "12.50");
    EXPECT_EQ(sale->text(), "12,50");
    s->mainButton()->click();
    pass(400);
    // Dollars are stored in cents: the typed 12,50 becomes 1250 and replaces the seeded 1000.
    EXPECT_EQ(stored("p1").value(K::prixVente), Value(1250));
    EXPECT_EQ(s->state().currentIndex(), 1);
    EXPECT_LE(s->pager()->builtPages(), 3);
    EXPECT_TRUE(s->previousButton()->isVisible());
    // Saving moved to index 1, so four skips reach index 5, the last of the six products.
    for (int i = 0; i < 4; ++i) {
        s->skipButton()->click();
        pass(400);
    }
    EXPECT_EQ(s->state().currentIndex(), 5);
    EXPECT_LE(s->pager()->builtPages(), 3);
    EXPECT_EQ(s->mainButton()->text(), tr("finish"));
    // Back to the first page: built again, with the emptied fields.
    for (int i = 0; i < 5; ++i) {
        s->previousButton()->click();
        pass(400);
    }
    // A page that is not built has no field, so the pointer is checked before its text is read.
    ASSERT_TRUE(s->pager()->saleField(0));
    EXPECT_EQ(s->pager()->saleField(0)->text(), "");
}

// Closing halfway is not finishing: neither the callback nor the signal may come, yet the two
// prices saved page by page stay. p3 was not reached and keeps its seeded 3000.
TEST_F(CategoryToolSheetsTest, ClosingTheWizardKeepsItsSavesWithoutCallback) {
    int done = 0;
    auto* s = wizard(seed(3), "GNF", [&] { ++done; });
    QSignalSpy finished(&s->state(), &PriceUpdateWizardState::finished);
    for (int i = 0; i < 2; ++i) {
        // Field i belongs to page i, so each save has to be followed by the slide to the next page
        // before the loop types again.
        QTest::keyClicks(s->pager()->saleField(i), "7000");
        s->mainButton()->click();
        pass(400);
    }
    s->sheet()->close();
    settle();
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(stored("p1").value(K::prixVente), Value(7000));
    EXPECT_EQ(stored("p2").value(K::prixVente), Value(7000));
    EXPECT_EQ(stored("p3").value(K::prixVente), Value(3000));
}

// With a single product the first page is also the last: there is nothing to go back to, the main
// button already finishes, and skipping ends the wizard just as saving would.
TEST_F(CategoryToolSheetsTest, TheWizardsFinishCallsBackOnce) {
    int done = 0;
    auto* s = wizard(seed(1), "GNF", [&] { ++done; });
    EXPECT_FALSE(s->previousButton()->isVisible());
    EXPECT_EQ(s->mainButton()->text(), tr("finish"));
    s->skipButton()->click();
    settle();
    EXPECT_EQ(done, 1);
}

TEST_F(CategoryToolSheetsTest, TheReaderTakesFastRunsOnly) {
    auto products = seed(2);
    BarcodeReaderSheet* reader = BarcodeReaderSheet::open(w.cw.session, w.cw.db(), w.cw.guard(), products, shop(), wedge, toasts, &window);
    settle();
    EXPECT_EQ(reader->nameLabel()->text(), "ARTICLE P1");
    EXPECT_EQ(reader->nextButton()->text(), "Passer au suivant");
    // A 300 ms pause splits the run: what came before is dropped.
    for (QChar c : QStringLiteral("400638")) {
        w.cw.world.clock.advance(50);
        press(Qt::Key(c.unicode()), QString(c));
    }
    // type() adds its own 50 ms before the first digit, so the two halves end up 350 ms apart,
    // against 50 ms inside each half.
    w.cw.world.clock.advance(300);
    type(QStringLiteral("1333931"), 50);
    settle();
    // The halves joined together are exactly kEan, so finding it on p1 would mean that the pause
    // had been ignored.
    EXPECT_FALSE(Produit::barcodesContain(stored("p1").value(K::codeBarres).toArray(), kEan));

    BarcodeReaderSheet* again = BarcodeReaderSheet::open(w.cw.session, w.cw.db(), w.cw.guard(), products, shop(), wedge, toasts, &window);
    settle();
    type(kEan, 50);
    settle();
    // A run without a pause is saved on p1, and the sheet then moves on by itself to p2. As p2 is
    // the last product, the button now offers to end.
    EXPECT_EQ(stored("p1").value(K::codeBarres).toArray().back(), Value(kEan));
    EXPECT_EQ(again->nameLabel()->text(), "JUS D'ORANGE PRESSÉ DU MATIN, BOUTEILLE DE UN LITRE");
    EXPECT_EQ(again->nextButton()->text(), "Terminer");
    // Closing may delete the sheet, and QPointer turns null when that happens, so both a deleted
    // and a merely closed sheet pass.
    QPointer<BottomSheet> sheet = again->sheet();
    again->nextButton()->click();
    settle();
    EXPECT_TRUE(!sheet || !sheet->isOpen());
    // p2 was shown but nothing was read for it, so it must not even have gained an empty barcode
    // field.
    EXPECT_FALSE(stored("p2").contains(K::codeBarres));
}

// The scanner is moved to p3, its last product, before the reader is opened from it. The reader
// works through the whole list, so it must show p1 and not the product left on the scanner.
TEST_F(CategoryToolSheetsTest, TheReaderStartsFromTheFirstProductWhateverIsShown) {
    BarcodeScannerSheet* scanner = BarcodeScannerSheet::open(w.cw.session, w.cw.db(), w.cw.guard(), seed(3), shop(), wedge, w.cw.images, toasts, &window);
    settle();
    scanner->nextButton()->click();
    scanner->nextButton()->click();
    EXPECT_EQ(scanner->state().currentIndex(), 2);
    EXPECT_FALSE(scanner->nextButton()->isEnabled());
    scanner->scanButton()->click();
    settle();
    auto* top = qobject_cast<BottomSheet*>(ModalOverlay::top(&window));
    ASSERT_TRUE(top);
    EXPECT_EQ(top->objectName(), "barcodeReaderSheet");
    EXPECT_EQ(top->findChild<QLabel*>("productName")->text(), "ARTICLE P1");
}

// Only p1 has barcodes, two of them. The chip's cross asks first, and the code goes only once the
// question is answered with yes.
TEST_F(CategoryToolSheetsTest, TheManagementChipRemovesItsCodeAfterYes) {
    BarcodeManagementSheet* m = BarcodeManagementSheet::open(w.cw.session, w.cw.db(), w.cw.guard(), seed(2, {Array{Value(kEan), Value("96385074")}}), shop(), w.cw.images, toasts, &window);
    settle();
    // The cross is known as a rectangle in the list's viewport, not as a widget, so the click is
    // sent to the viewport at its centre. An empty rectangle means that the code has no chip,
    // which the last check of this test relies on.
    const QRect close = m->chipCloseRect(0, kEan);
    ASSERT_FALSE(close.isEmpty());
    QTest::mouseClick(m->list()->viewport(), Qt::LeftButton, {}, close.center());
    settle();
    auto* question = qobject_cast<MessageBoxDialog*>(ModalOverlay::top(&window));
    ASSERT_TRUE(question);
    QPushButton* yes = nullptr;
    // The button is found by its translated label; a dialog without such a button leaves the
    // pointer null and stops the test before the click.
    for (QPushButton* b : question->findChildren<QPushButton*>())
        if (b->text() == tr("yes")) yes = b;
    ASSERT_TRUE(yes);
    yes->click();
    settle();
    EXPECT_EQ(stored("p1").value(K::codeBarres).toArray(), (Array{Value("96385074")}));
    // The sheet's own copy of the product must follow the store, or the removed chip would still
    // be drawn.
    EXPECT_EQ(m->state().products()[0].codeBarres.size(), 1u);
    EXPECT_TRUE(m->chipCloseRect(0, kEan).isEmpty());
}

TEST_F(CategoryToolSheetsTest, Renders) {
    // Seven products are more than the bulk preview lists, which brings up its line about further
    // products. Nothing is saved below, so all four rounds of two locales and two sizes start from
    // the same data.
    const auto products = seed(7, {Array{Value(kEan), Value("96385074"), Value("5901234123457")}});
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, QSize(390, 844)}) {
            window.resize(size);
            settle();
            // Locale and width keep the pictures apart, as in barcode_reader_<locale>_390.png.
            const QString tag = locale + "_" + QString::number(size.width());
            auto* s = wizard(products);
            QTest::keyClicks(s->pager()->saleField(0), "1500");
            shoot("wizard_individual", {{tr("update_prices"), tr("new_sale_price"), tr("save_and_next"), "Article p1"},
                                        {"pricePager", "modeSelector"},
                                        {}},
                  tag);
            s->state().setMode(PriceUpdateWizardState::Mode::bulk);
            QTest::keyClicks(s->bulkSaleField(), "2500");
            // The long name of p2 is expected to be cut here, so it is listed with the reason and
            // does not count as a finding.
            shoot("wizard_bulk", {{tr("preview_changes"), tr("apply_to_all"), tr("new_prices")},
                                  {"bulkPreview", "moreProducts"},
                                  {{"Jus d'orange pressé du matin, bouteille de un litre", "a long name cut in its row"}}},
                  tag);
            ModalOverlay::closeTop(QVariant(), &window);
            settle();

            BarcodeScannerSheet::open(w.cw.session, w.cw.db(), w.cw.guard(), products, shop(), wedge, w.cw.images, toasts, &window);
            shoot("barcode_scanner", {{tr("scan_barcode"), tr("existing_barcodes") + ":", kEan}, {"existingCodes", "scan"}, {}}, tag);
            // The reader opens over the scanner, which stays underneath; that is why two sheets
            // are closed after its picture.
            QTest::mouseClick(ModalOverlay::top(&window)->findChild<QPushButton*>("scan"), Qt::LeftButton);
            shoot("barcode_reader", {{tr("scan_with_reader"), "ARTICLE P1", "Passer au suivant"}, {"autoAdvance"}, {}}, tag);
            ModalOverlay::closeTop(QVariant(), &window);
            ModalOverlay::closeTop(QVariant(), &window);
            settle();

            BarcodeManagementSheet::open(w.cw.session, w.cw.db(), w.cw.guard(), products, shop(), w.cw.images, toasts, &window);
            shoot("barcode_management", {{tr("barcode_management"), tr("close")}, {"barcodeProducts"}, {}}, tag);
            ModalOverlay::closeTop(QVariant(), &window);
            settle();

            // Without products the scanner shows its empty state in place of a name and a scan
            // button.
            BarcodeScannerSheet::open(w.cw.session, w.cw.db(), w.cw.guard(), {}, shop(), wedge, w.cw.images, toasts, &window);
            shoot("barcode_scanner_empty", {{tr("no_article_to_scan"), tr("all_articles_have_barcode")}, {"emptyTitle"}, {}}, tag);
            ModalOverlay::closeTop(QVariant(), &window);
            settle();
        }
    }
}
