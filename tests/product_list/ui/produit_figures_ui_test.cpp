// The product list's figures strip, alerts badge and sheet, transfer indicator, label sheet and
// stock preview, driven through the page.
#include "product_list/ui/produit_page.h"

#include "catalogue/catalogue_world.h"
#include "catalogue/produit_filters.h"
#include "foundation/app_translations.h"
#include "pdf/pdf_printing.h"
#include "product_list/produit_alerts_state.h"
#include "product_list/produit_list_fixture.h"
#include "product_list/produit_stats_state.h"
#include "product_list/ui/produit_list_view.h"
#include "product_list/ui/produit_stats_strip.h"
#include "session/session_user_source.h"
#include "shell/shell_routes.h"
#include "support/pdf_preview_wait.h"
#include "support/recording_print_service.h"
#include "support/render_check.h"
#include "ui/badge_button.h"
#include "ui/bottom_sheet.h"
#include "ui/field_box.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace K = ProduitKeys;
namespace F = ProduitFilters;
using docdb::Map;

namespace {

// Records module routes with their arguments, so a test can tell where a button leads without
// building the target screen.
struct ShopNavigator : PageNavigator {
    std::vector<std::pair<QString, docdb::Map>> pushed;
    void push(const QString& route, const docdb::Map& args) override { pushed.emplace_back(route, args); }
};

// Googletest builds a new fixture for each test, so records, pushed routes and print jobs do not
// carry over. The theme, print service and locale are global to the process, and the last two are
// put back in TearDown.
class ProduitFiguresUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        testui::installTheme();
        pdf::setPrintService(printer);
    }
    void TearDown() override {
        // closeTop() is repeated until it reports nothing left to close, since sheets can lie on
        // top of each other. The event pass then lets the closing finish before the members they
        // use are destroyed.
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        pdf::setPrintService(nullptr);
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // Posted events run first so that timers they start exist before the clock moves. The second
    // pass handles what those timers post.
    void settle(int ms = 300) {
        settlePosted();
        cw.world.clock.advance(ms);
        settlePosted();
    }
    Boutique shop(bool expiry) const {
        return Boutique::fromJson("b1", Map{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "e1"}}}, {"type_activite", "Commerce générale"},
                                            {"suivre_peremption", expiry}});
    }
    // The size is set before the page is shown, so its first layout is already the one for that
    // width. The final settle lets the list, figures and badges load, and callers can check them
    // at once.
    std::unique_ptr<ProduitPage> page(QSize size, bool expiry = true) {
        auto p = std::make_unique<ProduitPage>(shop(expiry), false, nav, ProduitPageSources{TestWorld::kv(), cw.world.clock, session, cw.db(), cw.images, cw.guard(), cw.world.http()}, toasts);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        settle();
        return p;
    }
    // Each product serves a different alert. The rice sits exactly at its threshold of 3, the oil
    // has a past expiry date, and the sugar is both out of stock and under its threshold of 5. The
    // waiting transfer is addressed to this shop, b1, and feeds the transfers badge.
    void putCatalogue() {
        cw.put("categories/c1", Map{{"nom", "Boissons"}, {"boutique", Map{{"id", "b1"}}}});
        cw.put("produits/p1", inShop("Riz blanc parfumé 25 kg", {{K::suivreStock, true}, {K::stock, 3}, {K::seuilCritique, 3},
                                                               {K::prixVente, 185000}, {K::prixAchat, 160000}}));
        cw.put("produits/p2", inShop("Huile", {{K::suivreStock, true}, {K::suivrePeremption, true}, {K::stock, 12},
                                               {K::prochainePeremption, "2026-01-11"}, {K::prixVente, 25000}, {K::prixAchat, 21000}}));
        cw.put("produits/p5", inShop("Sucre", {{K::suivreStock, true}, {K::stock, 0}, {K::seuilCritique, 5}, {K::prixVente, 12000}}));
        cw.put("transferts_boutiques/t1", Map{{"boutiqueSrc", Map{{"id", "b2"}, {"entreprise", Map{{"id", "e1"}}}}},
                                              {"boutiqueDest", Map{{"id", "b1"}}}, {"status", "en_attente"},
                                              {"date", docdb::Value(QDateTime(QDate(2026, 1, 14), QTime(9, 0)))}});
    }
    template <typename T = BottomSheet>
    T* sheet(ProduitPage& p, const char* name) {
        // Searches the page's whole widget tree by object name and gives null when nothing
        // matches, so tests assert the result before using it.
        return p.findChild<T*>(QString::fromLatin1(name));
    }
    // Matches the visible text, so callers pass the translated label. It gives null when no button
    // carries it.
    static QPushButton* button(QWidget* in, const QString& text) {
        for (auto* b : in->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    // The user belongs to enterprise e1, the same one as the shop and the transfer's source. This
    // must run before the page opens, as the tests that look at transfers do.
    void signInWithEnterprise() {
        Utilisateur u;
        u.id = "u1";
        u.nom = "Awa";
        u.entreprise = Map{{"id", "e1"}};
        LocalSession::setSessionUser(cw.world.kv(), u);
    }

    // Declared first because the toast clock and the session reference below come from it.
    // Destruction runs the other way round, so it goes last.
    CatalogueWorld cw;
    ToastCenter toasts{cw.world.clock};
    ShopNavigator nav;
    const LocalSessionUserSource& session = cw.world.session();
    // Shared with the print service set in SetUp, so the test can still read the recorded jobs
    // after the page has handed them over.
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
};

}  // namespace

TEST_F(ProduitFiguresUiTest, TheStripTheBadgesAndAnAlertsTileLeadingToItsFilter) {
    putCatalogue();
    signInWithEnterprise();
    auto p = page(renders::desktop);
    ASSERT_EQ(p->statsStrip()->cards().size(), 3);
    EXPECT_EQ(p->statsStrip()->cards()[0]->figure().value, "3");
    // The badge counts alerts and not products: three products give four, because an empty stock
    // of 0 is also under the sugar's threshold.
    EXPECT_EQ(p->alertsButton()->count(), 4) << "Sucre twice, the rice at its threshold, the expired oil";
    EXPECT_EQ(p->transfersButton()->count(), 1);
    p->transfersButton()->click();
    ASSERT_EQ(nav.pushed.size(), 1u);
    EXPECT_EQ(nav.pushed[0].first, ModuleRoutes::transferts);

    p->alertsButton()->click();
    settle();
    auto* alerts = sheet(*p, "productAlertsSheet");
    ASSERT_TRUE(alerts);
    QWidget* tile = alerts->findChild<QWidget*>("alertOutOfStock");
    ASSERT_TRUE(tile);
    QTest::mouseClick(tile, Qt::LeftButton);
    settle();
    EXPECT_FALSE(alerts->isOpen());
    // The tile has to close the sheet and also set the page's own filter. List and strip then both
    // come down to the one product without stock.
    EXPECT_EQ(p->state().stockFilter(), F::outOfStock);
    EXPECT_EQ(p->state().list()->rowCount(), 1);
    EXPECT_EQ(p->statsStrip()->cards()[0]->figure().value, "1") << "the figures follow the filter";
}

TEST_F(ProduitFiguresUiTest, NoAlertsShowTheirTextAlone) {
    // Stock 12 with no threshold and no expiry date meets none of the alert rules. The button must
    // still open the sheet, with its text in place of the tiles.
    cw.put("produits/p1", inShop("Huile", {{K::suivreStock, true}, {K::stock, 12}}));
    auto p = page(renders::desktop);
    EXPECT_EQ(p->alertsButton()->count(), 0);
    p->alertsButton()->click();
    settle();
    auto* alerts = sheet(*p, "productAlertsSheet");
    ASSERT_TRUE(alerts);
    EXPECT_TRUE(alerts->findChild<QLabel*>("noProductAlerts"));
    EXPECT_FALSE(alerts->findChild<QWidget*>("alertOutOfStock"));
}

TEST_F(ProduitFiguresUiTest, ALongPressOpensTheLabelSheetAndARefusedQuantityPrintsNothing) {
    putCatalogue();
    auto p = page(renders::desktop);
    QListView* list = p->listView()->list();
    const QRect row = list->visualRect(p->state().list()->index(0));
    // The row's rectangle is in viewport coordinates, so the mouse events go to the viewport and
    // not to the list widget.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row.center());
    // The last argument delays the release to 50 ms past the long-press limit. A shorter hold
    // would count as an ordinary click.
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row.center(), int(ProduitListDelegate::kLongPressMs) + 50);
    settle();
    auto* labels = sheet(*p, "barcodeLabelSheet");
    ASSERT_TRUE(labels) << "a long press asks for the labels";
    auto* quantity = labels->findChild<QLineEdit*>("labelQuantity");
    quantity->setText("100000");
    button(labels, tr("print"))->click();
    settle();
    // A refused quantity keeps the sheet open, so the user can correct the number. The test does
    // just that, on the same sheet.
    EXPECT_TRUE(labels->isOpen());
    EXPECT_TRUE(printer->printed.empty());
    quantity->setText("2");
    button(labels, tr("print"))->click();
    settle();
    // Two labels make one print job, not two.
    ASSERT_EQ(printer->printed.size(), 1u);
    EXPECT_TRUE(printer->printed[0].jobName.startsWith("etiquette_"));
}

TEST_F(ProduitFiguresUiTest, ThePrintButtonPreviewsTheStockList) {
    putCatalogue();
    auto p = page(renders::desktop);
    p->printButton()->click();
    settle(200);
    auto* preview = sheet(*p, "articleStockPreviewSheet");
    ASSERT_TRUE(preview);
    // The three chips share one object name, so they are counted by it.
    EXPECT_EQ(preview->findChildren<QWidget*>("summaryChip").size(), 3);
}

TEST_F(ProduitFiguresUiTest, Renders) {
    putCatalogue();
    signInWithEnterprise();
    const QString dir = renders::renderDir("product_list");
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        // Set before the page is built, so its texts are created in the language under test.
        AppTranslations::setLocale(locale);
        // A tablet held upright too: three cards share its width.
        for (const QSize size : {renders::desktop, renders::phone, QSize(700, 900)}) {
            const QString tag = locale + "_" + QString::number(size.width());
            for (bool expiry : {true, false}) {
                // A new page for each combination, destroyed at the end of the pass, so a filter
                // or an open sheet cannot reach the next picture.
                auto p = page(size, expiry);
                // Keeps the alerts picture of a shop without expiry from overwriting the one with
                // it.
                const QString suffix = expiry ? QString() : QStringLiteral("_noexpiry");
                if (expiry) {
                    EXPECT_TRUE(p->grab().save(dir + "/figures_" + tag + ".png"));
                    // The check lists the texts and widgets that must be found on the page. An
                    // empty answer means it has nothing to report.
                    EXPECT_EQ(renders::findingsIn(p.get(), {{tr("total_articles"), tr("total_sale_value"), tr("total_purchase_value")},
                                                           {"produitStatsStrip", "alertsButton", "transfersButton"},
                                                           {}}),
                              "")
                        << tag.toStdString();
                }
                p->alertsButton()->click();
                settle();
                QStringList sections{tr("product_alerts_title"), tr("stock_alerts_section"), tr("out_of_stock")};
                // The expiry section is expected just for a shop that tracks expiry. The stock
                // section must be there in both passes.
                if (expiry) sections << tr("expiry_alerts_section") << tr("view_expired_products");
                EXPECT_TRUE(p->grab().save(dir + "/alerts" + suffix + "_" + tag + ".png"));
                EXPECT_EQ(renders::findingsIn(p.get(), {sections, {"productAlertsSheet"}, {}}), "") << tag.toStdString();
                // Sheets are closed before the next one opens, so that each picture shows a single
                // sheet.
                while (ModalOverlay::closeTop()) {}
                settle();
                // Labels and stock preview are rendered once per size and language, in the pass
                // with expiry.
                if (!expiry) continue;
                p->printBarcodeLabels(*p->state().produitAt(0));
                settle();
                EXPECT_TRUE(p->grab().save(dir + "/labels_" + tag + ".png"));
                EXPECT_EQ(renders::findingsIn(p.get(), {{tr("print_barcode_labels"), tr("quantity_labels")}, {"barcodeLabelSheet"}, {}}), "")
                    << tag.toStdString();
                while (ModalOverlay::closeTop()) {}
                p->printList();
                settle(200);
                // Advancing the test clock is not enough here: the PDF view turns up in its own
                // time. Waiting for it, and then for its pages to be drawn, keeps the picture from
                // showing a blank preview.
                ASSERT_TRUE(waitUntil([&] { return p->findChild<QPdfView*>() != nullptr; }, "the stock list's preview"));
                EXPECT_TRUE(previewPagesDrawn(p.get()));
                EXPECT_TRUE(p->grab().save(dir + "/stock_preview_" + tag + ".png"));
                EXPECT_EQ(renders::findingsIn(p.get(), {{tr("total_article"), tr("total_sale_label")}, {"articleStockPreviewSheet"}, {}}), "")
                    << tag.toStdString();
                // Closes the preview and lets that finish while the page still exists, since the
                // page is destroyed at the end of this pass.
                while (ModalOverlay::closeTop()) {}
                settle();
            }
        }
    }
}
