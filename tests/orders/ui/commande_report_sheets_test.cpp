/*
 * Opens the order report sheets over a real window and checks what they contain: the sales
 * statistics tabs, the stock history cards and the action tiles, plus the helpers that format
 * their figures. The sheet tests build a result by hand, show it, let posted events run with
 * settlePosted and then find widgets by object name. The last test saves pictures in two languages
 * and two window sizes. Sheets open over one shared window, so one is closed before the next is
 * pictured.
 */
#include "orders/ui/commande_report_sheets.h"

#include "foundation/app_translations.h"
#include "orders/commande_report_figures.h"
#include "ui/bottom_sheet.h"
#include "ui/modal_overlay.h"

#include "render_check.h"
#include "ui_theme_once.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace F = CommandeReportFigures;

namespace {

// findChildren goes through the whole subtree and also returns hidden labels, so text on an
// unselected tab or in a closed card is listed too. Calling contains on this list compares whole
// strings: Produit 1 does not match Produit 12.
QStringList labels(QWidget* in) {
    QStringList out;
    for (QLabel* l : in->findChildren<QLabel*>()) out << l->text();
    return out;
}

// The last value counts lines sold at the wholesale price: products 3, 6, 9 and 12 get one, the
// others none.
SalesArticleStat article(int i, qint64 amount, double quantity) {
    return {QStringLiteral("Produit %1").arg(i), QStringLiteral("Épicerie"), amount, quantity, i % 3 == 0 ? 1 : 0};
}

SalesStatisticsResult twelveProducts() {
    SalesStatisticsResult r;
    r.totalMontantPayer = 1250000;
    r.totalReduction = 15000;
    r.totalCredit = 40000;
    r.totalBenefice = 310000;
    r.nombreCommandes = 37;
    r.nombreCommandesEnGros = 4;
    r.totalLignesPrixGros = 180000;
    r.parMethode = {{"Cash", 900000}, {"Orange Money", 350000}};
    r.paiementsAnterieurs = {{"CMD-0012", "Cash", 25000, QDateTime(QDate(2026, 1, 10), QTime(9, 0))},
                             {"CMD-0009", "Cash", 5000, std::nullopt}};
    // Both lists are filled in rank order: here the amounts fall from 190000 for product 1 to
    // 80000 for product 12, and in the list below the quantities fall from 112 for product 12 to
    // 101 for product 1. The opposite orders show which list a tab draws from.
    for (int i = 1; i <= 12; ++i) r.articlesParMontant.push_back(article(i, 200000 - i * 10000, 13 - i));
    // By quantity the last by amount sells most.
    for (int i = 12; i >= 1; --i) r.articlesParQuantite.push_back(article(i, 200000 - i * 10000, 100 + i));
    r.totalLignes = 1290000;
    r.categories = {{"Épicerie", 1290000, 120, 2}, {"Boissons", 0, 0, 0}};
    r.clients = {{"Mariam Diallo", "620112233", 450000, 6}};
    r.agents = {{"Awa Camara", "awa@example.com", 800000, 25}};
    return r;
}

class CommandeReportSheetsTest : public ::testing::Test {
protected:
    QWidget window;
    Boutique shop = Boutique::fromJson(
        "B1", docdb::Map{{"id", "B1"}, {"nom", "Boutique"}, {"devise", "GNF"}, {"entreprise", docdb::Map{{"id", "E1"}}}});
    void SetUp() override {
        testui::installTheme();
        window.resize(1280, 800);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // A test can leave sheets open, so overlays are closed until closeTop returns false. The last
    // settlePosted lets pending events run while the window still exists.
    void TearDown() override {
        while (ModalOverlay::closeTop(QVariant(), &window)) {}
        settlePosted();
    }
    // Pages have the same index as their tabs: 0 is the summary, 1 the categories, 2 the products.
    static QWidget* tab(BottomSheet* s, int i) { return s->findChild<QStackedWidget*>("reportTabViews")->widget(i); }
    // The picture for a look, and what a person checks in it.
    void render(const QString& name, const renders::Expect& expect) {
        settlePosted();
        window.grab().save(renders::renderDir("orders") + "/" + name + ".png");
        const auto findings = renders::check(&window, expect);
        EXPECT_TRUE(findings.isEmpty()) << name.toStdString() << renders::report(findings);
    }
};

TEST_F(CommandeReportSheetsTest, TwelveProductsGiveTenCardsByAmountAndFiveTilesByQuantity) {
    BottomSheet* s = CommandeReportSheets::showSalesStatistics(shop, "janvier 2026", twelveProducts(), &window);
    settlePosted();
    auto* tabs = s->findChild<QTabBar*>("reportTabs");
    ASSERT_EQ(tabs->count(), 5);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tab(s, 0)->findChildren<QWidget*>("kpiCard").size(), 5);
    const auto tiles = tab(s, 0)->findChildren<QWidget*>("rankTile");
    ASSERT_EQ(tiles.size(), 5);
    EXPECT_TRUE(labels(tiles[0]).contains("Produit 12"));
    const auto cards = tab(s, 2)->findChildren<QWidget*>("productCard");
    ASSERT_EQ(cards.size(), 10);
    EXPECT_TRUE(labels(cards[0]).contains("Produit 1"));
    // Product 1 has no wholesale line, while the third card, product 3, has one because 3 % 3 is
    // 0, so the yes label tells them apart.
    EXPECT_TRUE(labels(cards[0]).contains(AppTranslations::tr("yes")) == false);
    EXPECT_TRUE(labels(cards[2]).contains(AppTranslations::tr("yes")));  // a line sold at the wholesale price
    // The prior-day payments: one with its day, one without.
    const QStringList summary = labels(tab(s, 0));
    EXPECT_TRUE(summary.contains(F::priorPaymentLabel({"CMD-0009", "Cash", 5000, std::nullopt})));
    tabs->setCurrentIndex(2);
    EXPECT_EQ(s->findChild<QStackedWidget*>("reportTabViews")->currentIndex(), 2);
}

TEST_F(CommandeReportSheetsTest, FiguresAsTheSheetsWriteThem) {
    struct Percent {
        qint64 amount, total;
        const char* text;
    };
    // A whole share prints without decimals, and 1 of 3 as 33,3 with a comma. A zero or negative
    // total gives 0 % instead of a division.
    for (const Percent& c : {Percent{1290000, 1290000, "100 %"}, Percent{0, 0, "0 %"}, Percent{1, 3, "33,3 %"},
                             Percent{500, -1, "0 %"}})
        EXPECT_EQ(F::percentText(c.amount, c.total), c.text) << c.amount << "/" << c.total;
    EXPECT_EQ(F::averageUnitPrice(5000, 0), 0);
    // A quantity below one gives 0 here, not 5000 / 0.5 = 10000. The next case rounds 333.33 down
    // to 333.
    EXPECT_EQ(F::averageUnitPrice(5000, 0.5), 0);
    EXPECT_EQ(F::averageUnitPrice(1000, 3), 333);
    EXPECT_EQ(F::averageUnitPrice(5, 2), 3);  // half away from zero
    const QString undated = F::priorPaymentLabel({"N7", "Cash", 100, std::nullopt});
    // The middle dot comes with the day, so an undated payment must not leave one behind.
    EXPECT_FALSE(undated.contains(" · "));
    EXPECT_TRUE(undated.contains("N7"));
    EXPECT_TRUE(F::priorPaymentLabel({"N7", "Cash", 100, QDateTime(QDate(2026, 1, 10), QTime(9, 0))}).contains(" · "));
    EXPECT_EQ(F::stockDateText(std::nullopt), "-");
    EXPECT_EQ(F::stockDateText(QDateTime(QDate(2024, 1, 31), QTime(5, 4))), "31/01/2024 05:04");
    // A whole quantity is written without decimals, and a fraction with a point, unlike the comma
    // of the percentages.
    EXPECT_EQ(F::quantityText(12), "12");
    EXPECT_EQ(F::quantityText(1.5), "1.5");
}

TEST_F(CommandeReportSheetsTest, AStockAfterBelowZeroIsRedAndCardsOpenOnATap) {
    StockHistoryResult r;
    // An entry ends with the stock before, the quantity taken out and the stock after: 2 - 5 = -3
    // and 8 - 1 = 7. The second entry has no date, and the second product has neither category nor
    // entries.
    r.produits = {{"Riz", "Épicerie", {{QDateTime(QDate(2026, 1, 15), QTime(10, 30)), "N2", 2, 5, -3}, {std::nullopt, "N1", 8, 1, 7}}},
                  {"Sel", "", {}}};
    BottomSheet* s = CommandeReportSheets::showStockHistory(r, "janvier 2026", &window);
    settlePosted();
    const auto cards = s->findChildren<QWidget*>("stockProductCard");
    ASSERT_EQ(cards.size(), 2);
    QWidget* entries = cards[0]->findChild<QWidget*>("stockEntries");
    // The entries widget exists from the start but stays hidden until the card's head is tapped,
    // so the test checks visibility and not presence.
    EXPECT_FALSE(entries->isVisible());
    QTest::mouseClick(cards[0]->findChild<QWidget*>("stockProductHead"), Qt::LeftButton);
    settlePosted();
    EXPECT_TRUE(entries->isVisible());
    const auto chips = entries->findChildren<QWidget*>("stockChip");
    // Two entries with three chips each make six. The third chip of an entry is the stock after
    // it: index 2 for -3 and index 5 for 7.
    ASSERT_EQ(chips.size(), 6);
    EXPECT_EQ(chips[2]->findChild<QLabel*>("stockChipValue")->text(), "-3");
    EXPECT_TRUE(chips[2]->property("warning").toBool());
    EXPECT_FALSE(chips[5]->property("warning").toBool());
    EXPECT_TRUE(labels(entries).contains("-"));  // the undated entry
    EXPECT_FALSE(labels(cards[1]).join("|").contains(AppTranslations::tr("category") + ": "));  // no category, no subtitle
}

TEST_F(CommandeReportSheetsTest, EmptyListsSayIt) {
    SalesStatisticsResult none;
    BottomSheet* s = CommandeReportSheets::showSalesStatistics(shop, "x", none, &window);
    settlePosted();
    for (int i = 1; i < 5; ++i) {
        // An empty tab may be the message label itself or a page containing it. findChild looks at
        // descendants and not at the widget it is called on, hence the separate name test.
        auto* empty = tab(s, i)->objectName() == "reportEmpty" ? tab(s, i) : tab(s, i)->findChild<QWidget*>("reportEmpty");
        ASSERT_NE(empty, nullptr) << i;
        EXPECT_EQ(static_cast<QLabel*>(empty)->text(), AppTranslations::tr("no_sales_found_date"));
    }
    // The summary keeps its figures and the wholesale card at zero.
    EXPECT_EQ(tab(s, 0)->findChildren<QWidget*>("kpiCard").size(), 5);
    EXPECT_NE(tab(s, 0)->findChild<QWidget*>("wholesaleCard"), nullptr);
    EXPECT_TRUE(tab(s, 0)->findChildren<QWidget*>("rankTile").isEmpty());
    BottomSheet* stock = CommandeReportSheets::showStockHistory({}, "x", &window);
    settlePosted();
    EXPECT_TRUE(labels(stock).contains(AppTranslations::tr("no_products_found_orders")));
}

TEST_F(CommandeReportSheetsTest, AnActionTileRunsItsActionAndLeavesTheSheetOpen) {
    // The tile's action holds a reference to this counter, so it has to outlive the click.
    int runs = 0;
    BottomSheet* s = CommandeReportSheets::showActions({{"trending_up", "Statistiques", std::nullopt, [&] { ++runs; }}}, &window);
    settlePosted();
    const auto tiles = s->findChildren<QWidget*>("reportActionTile");
    ASSERT_EQ(tiles.size(), 1);
    EXPECT_EQ(tiles[0]->findChildren<QLabel*>().size(), 3);  // icon, label, chevron: no subtitle
    QTest::mouseClick(tiles[0], Qt::LeftButton);
    settlePosted();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(s->isOpen());
}

TEST_F(CommandeReportSheetsTest, Renders) {
    StockHistoryResult stock;
    stock.produits = {{"Huile 1L", "Épicerie", {{QDateTime(QDate(2026, 1, 15), QTime(10, 30)), "CMD-0042", 2, 5, -3}}},
                      {"Riz parfumé 25 kg", "Épicerie",
                       {{QDateTime(QDate(2026, 1, 15), QTime(9, 5)), "CMD-0041", 40, 2, 38}, {std::nullopt, "CMD-0030", 42, 2, 40}}}};
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            window.resize(size);
            settlePosted();
            const QString tag = locale + "_" + QString::number(size.width());
            CommandeReportSheets::showActions({{"trending_up", AppTranslations::tr("sales_statistics"), QStringLiteral("01/01/2026 - 15/01/2026"), {}},
                                               {"inventory", AppTranslations::tr("stock_history"), std::nullopt, {}}},
                                              &window);
            render("order_report_actions_" + tag, {{AppTranslations::tr("sales_statistics"), AppTranslations::tr("stock_history")}, {}, {}});
            // The sheet is closed before the next one opens; otherwise it would still be in the
            // window for the next picture.
            ModalOverlay::closeTop(QVariant(), &window);
            settlePosted();
            BottomSheet* stats = CommandeReportSheets::showSalesStatistics(shop, "01/01/2026 - 15/01/2026", twelveProducts(), &window);
            render("order_report_statistics_" + tag, {{"Produit 12"}, {"reportTabs", "kpiCard", "rankTile"}, {}});
            stats->findChild<QTabBar*>("reportTabs")->setCurrentIndex(2);
            render("order_report_products_" + tag, {{"Produit 1"}, {"productCard"}, {}});
            stats->findChild<QTabBar*>("reportTabs")->setCurrentIndex(1);
            render("order_report_categories_" + tag, {{"Épicerie", "Boissons"}, {}, {}});
            ModalOverlay::closeTop(QVariant(), &window);
            settlePosted();
            BottomSheet* s = CommandeReportSheets::showStockHistory(stock, "01/01/2026 - 15/01/2026", &window);
            settlePosted();
            // The first card is opened so that its order number, CMD-0042, is on screen for the
            // check.
            QTest::mouseClick(s->findChildren<QWidget*>("stockProductHead")[0], Qt::LeftButton);
            render("order_report_stock_" + tag, {{"Huile 1L", "Riz parfumé 25 kg", "CMD-0042"}, {"stockProductHead"}, {}});
            ModalOverlay::closeTop(QVariant(), &window);
            settlePosted();
        }
    }
    // The locale is shared by the whole process and TearDown does not reset it, so it is put back
    // here for later tests.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

}  // namespace
