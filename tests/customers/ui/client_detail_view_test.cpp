// The customer detail as a person sees it, French and English, on a desktop and a phone: the
// pane beside the cards with its three tabs, the orders sheet in its three sizes, an order's
// print choices and the three payment modals. The PNGs are kept for a look.
#include "customers/ui/client_page.h"

#include "../client_page_fixture.h"
#include "checkout/cash_register_flow.h"
#include "customers/ui/client_detail_view.h"
#include "customers/ui/client_orders_sheet.h"
#include "customers/ui/commande_tile_delegate.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/local_keys.h"
#include "foundation/write_guard_service.h"
#include "sale/sale_write.h"
#include "support/render_check.h"
#include "ui/chip.h"
#include "ui/modal_overlay.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// Answers at once, with false or with no target, so a cash register flow never waits for a person
// in these tests.
struct NoQuestions : CashRegisterFlow::Presenter {
    QCoro::Task<bool> showSheet(Boutique, CashRegisterFlow::Mode, bool) override { co_return false; }
    QCoro::Task<std::optional<CashRegisterFlow::PriorOrderCashTarget>> askPriorOrderCashTarget(QString) override {
        co_return std::nullopt;
    }
};

// Gives each test two customers, of whom only c2 has orders: o1 fully paid and o2 with credit
// left. Tests that need other figures write over these documents before they build the page.
class ClientDetailViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        testui::installTheme();
        w.putClient("c1", "Mariama Camara");
        w.putClient("c2", "Mamadou Saliou Diallo");
        // The product's name serves as its id as well. The quantity is a Value so that a line can
        // hold a whole number or a fraction such as 2.5.
        const auto line = [](const QString& nom, const Value& q, qint64 prix, const QString& cat) {
            return Map{{"id", nom}, {"produit", Map{{"id", nom}, {"nom", nom}, {"prix_vente", prix}, {"categorie", Map{{"nom", cat}}}}},
                       {"quantite", q}, {"prix", prix}};
        };
        // The lines come to 2 × 185,000 + 3 × 65,000 + 2.5 × 4,000 = 370,000 + 195,000 + 10,000 =
        // 575,000, which is the amount paid on o1 and leaves it no credit.
        const Array lignes{line("Riz parfumé 25 kg", 2, 185000, "Céréales"), line("Huile végétale 5 L", 3, 65000, "Épicerie"),
                           line("Savon de Marseille", 2.5, 4000, "Hygiène")};
        w.putOrder("o1", "c2", Value(0),
                   {{"numero_commande", "2601120001"}, {"lignes", lignes}, {"montant_payer", 575000},
                    {"date_commande", Value(QDateTime(QDate(2026, 1, 12), QTime(9, 30)))}});
        // Holds the first line only, worth 370,000: 235,000 paid and 135,000 left as credit. It is
        // dated two days after o1, which makes it the newest order.
        w.putOrder("o2", "c2", Value(135000),
                   {{"numero_commande", "2601140007"}, {"lignes", Array{lignes[0]}}, {"montant_payer", 235000},
                    {"date_commande", Value(QDateTime(QDate(2026, 1, 14), QTime(16, 5)))}});
    }
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        // Renders ends in English, and the other tests compare French texts such as "1 article".
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // Builds the page with all its detail ports filled, so printing and the payment modals can be
    // opened. The same till goes to the sources and to the cash flow, and the page is returned
    // only after it has settled.
    std::unique_ptr<ClientPage> page(QSize size) {
        const CashDevice till = CashDevice::of(w.db(), TestWorld::kv(), w.world().clock, w.session, w.world().guard());
        ClientDetailPorts ports;
        ports.sources.till = till;
        ports.sources.writer =
            std::make_shared<const SaleWrite>(w.db(), TestWorld::kv(), w.world().clock, w.session, w.world().guard());
        ports.print.emplace(PrintSources{w.db(), TestWorld::kv(), w.world().clock, QString(), w.world().guard(), w.world().printers(), w.world().http()});
        ports.cash = std::make_shared<CashRegisterFlow>(till, std::make_shared<NoQuestions>());
        auto p = std::make_unique<ClientPage>(w.shop, false, w.nav, w.sources(), toasts,
                                              std::nullopt, ports);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        w.settle(40);
        return p;
    }
    // Built by hand rather than read from the database. Its id has to match the stored c2 for the
    // orders to be found, and the name and phone are texts that the orders sheet render looks for.
    Customer diallo() {
        Customer c;
        c.id = "c2";
        c.nom = "Mamadou Saliou Diallo";
        c.telephone = "620c2";
        return c;
    }
    // Settles, saves the image, then expects findingsIn to return an empty string; when it does
    // not, the failure names the screen and the tag. The tag is part of the file name, so
    // languages and sizes do not overwrite each other.
    void look(QWidget* root, const QString& name, const QString& tag, const renders::Expect& e) {
        w.settle(20);
        EXPECT_TRUE(root->grab().save(renders::renderDir("customers") + "/" + name + "_" + tag + ".png"));
        EXPECT_EQ(renders::findingsIn(root, e), "") << name.toStdString() << " " << tag.toStdString();
    }
    void closeAll(QWidget* p) {
        while (ModalOverlay::closeTop(QVariant(), p)) {}
        w.settle(10);
    }
    // Opens the print choices and the three payment modals in turn, closing each before the next
    // so that an image shows one at a time. The page must already have c2 selected and its orders
    // loaded, because o2 is looked up in them.
    void modals(ClientPage& p, const QString& tag) {
        // Copied by value, so it stays valid if the list of orders is reloaded while the modals
        // open and close.
        const Commande o2 = *std::find_if(p.detail().commandes().begin(), p.detail().commandes().end(),
                                          [](const Commande& c) { return c.id == "o2"; });
        p.openPrintDialog(o2);
        look(&p, "client_order_print", tag, {{T("print_invoice_title"), T("print_invoice"), T("download_invoice"), T("mini_receipt")}, {}, {}});
        closeAll(&p);
        p.payerCredit(o2);
        look(&p, "client_credit_modal", tag, {{T("credit_payment"), T("order") + " #2601140007"}, {}, {}});
        closeAll(&p);
        p.payerCreditPartiel();
        look(&p, "client_partial_modal", tag, {{T("partial_credit_payment")}, {}, {}});
        closeAll(&p);
        p.payerTousLesCredits();
        // The count is 1 because o2 is the only order with credit left.
        look(&p, "client_full_modal", tag, {{T("full_credit_payment"), CountText::tr("orders_with_credit", 1)}, {}, {}});
        closeAll(&p);
    }
    ClientPageWorld w;
    ToastCenter toasts{w.world().clock};
};

}  // namespace

TEST_F(ClientDetailViewTest, ThePaneShowsTheFiguresTabsAndTiles) {
    // Stored before the page is built: the grid view is the one with the detail pane beside the
    // cards.
    TestWorld::kv().write(LocalKeys::viewTypeClient, QStringLiteral("grid"));
    auto p = page(renders::desktop);
    p->state().select(diallo());
    w.settle();
    ClientDetailView* view = p->paneDetail();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->tabButtons().size(), 3);
    EXPECT_TRUE(view->tabButtons()[0]->isSelected());
    // Shown because of the 135,000 still owed on o2.
    EXPECT_TRUE(view->findChild<QWidget*>("clientCreditBanner"));
    // "see_all_in_analyses" selects the third tab.
    view->findChild<QPushButton*>("seeAllInAnalysesButton")->click();
    EXPECT_EQ(p->detail().tab(), ClientDetailState::insights);
    EXPECT_TRUE(view->tabButtons()[2]->isSelected());
    view->tabButtons()[1]->click();
    ASSERT_TRUE(view->tiles());
    // The newest order comes first: o2 of 14 January, then o1 of 12 January.
    const Commande* newest = static_cast<ClientCommandesModel*>(view->ordersList()->model())->at(0);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->id, "o2");
    EXPECT_TRUE(view->tiles()->texts(*newest).contains(T("settle_credit")));
    // Counts order lines, not units: o2 has one line whose quantity is 2.
    EXPECT_TRUE(view->tiles()->texts(*newest).contains(QString("1 article")));
    // Either character would mean that a translated text reached the tile with a placeholder still
    // unfilled.
    for (const QString& t : view->tiles()->texts(*newest)) EXPECT_FALSE(t.contains('@') || t.contains('{')) << t.toStdString();
    const Commande* paid = static_cast<ClientCommandesModel*>(view->ordersList()->model())->at(1);
    // o1 has nothing left to pay, so its tile offers no settlement.
    EXPECT_FALSE(view->tiles()->texts(*paid).contains(T("settle_credit")));
}

// Follows a debt from its creation to every place that shows it: the order list, the figures, the
// banner, the tile and the customer's total credit. It uses c1, who has no orders at the start, so
// each figure comes from this one debt.
TEST_F(ClientDetailViewTest, ARecordedDebtShowsAsCreditToSettleInTheDetail) {
    // Set before page(), which hands the shop to the page.
    w.shop.entreprise = Map{{"id", "e1"}};
    TestWorld::kv().write(LocalKeys::viewTypeClient, QStringLiteral("grid"));
    auto p = page(renders::desktop);
    const Customer mariama = Customer::fromDocument("c1", w.catalogue.data("clients/c1"));
    p->state().select(mariama);
    w.settle();
    // Checked before the debt exists, so the banner found later can only come from it.
    EXPECT_FALSE(p->paneDetail()->findChild<QWidget*>("clientCreditBanner"));
    // The amount goes in as typed text; "25 000" has to be read as 25,000.
    ASSERT_TRUE(await(p->state().createCreditOrder(mariama, "25 000")).ok);
    w.settle(40);
    ASSERT_EQ(p->detail().commandes().size(), 1u);
    EXPECT_EQ(p->detail().figures().remainingCredit, 25000);
    ClientDetailView* view = p->paneDetail();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->findChild<QWidget*>("clientCreditBanner"));
    view->tabButtons()[1]->click();
    w.settle();
    const Commande* debt = static_cast<ClientCommandesModel*>(view->ordersList()->model())->at(0);
    ASSERT_TRUE(debt);
    const QStringList texts = view->tiles()->texts(*debt);
    EXPECT_TRUE(texts.contains(T("settle_credit")));
    EXPECT_TRUE(texts.contains(T("credit") + ": 25 000 FG")) << texts.join(" | ").toStdString();
    // The tile's side bar is red while credit is left.
    const QRect tile = view->ordersList()->visualRect(view->ordersList()->model()->index(0, 0));
    // visualRect gives viewport coordinates, so the viewport is grabbed rather than the whole
    // list; otherwise the sampled point would be shifted by the frame.
    const QImage shot = view->ordersList()->viewport()->grab().toImage();
    // The point lies 2 pixels in from the tile's left edge, within the bar, and 40 down, away from
    // the top corner.
    EXPECT_EQ(shot.pixelColor(tile.left() + 2, tile.top() + 40).rgb(), Theme::errorRed.rgb());
    // Asked once before settling and again after it. Only the second answer is dereferenced, once
    // any loading has had time to finish.
    p->state().creditOf("c1");
    w.settle();
    EXPECT_EQ(p->state().creditOf("c1")->totalCredit, 25000);
}

TEST_F(ClientDetailViewTest, ACustomerWithoutCreditShowsTheGreyCellAndNoBanner) {
    // Written under o2's id to replace the order that SetUp left with 135,000 of credit. Both
    // orders of c2 then have nothing left to pay.
    w.putOrder("o2", "c2", Value(0), {{"numero_commande", "N2"}, {"date_commande", Value(QDateTime(QDate(2026, 1, 14), QTime(9, 0)))}});
    TestWorld::kv().write(LocalKeys::viewTypeClient, QStringLiteral("grid"));
    auto p = page(renders::desktop);
    p->state().select(diallo());
    w.settle();
    ClientDetailView* view = p->paneDetail();
    ASSERT_TRUE(view);
    auto* cell = view->findChild<QWidget*>("clientCreditCell");
    ASSERT_TRUE(cell);
    // Without credit the cell shows a dash, not a zero amount.
    EXPECT_EQ(cell->findChild<QLabel*>("clientStatValue")->text(), "—");
    EXPECT_FALSE(view->findChild<QWidget*>("clientCreditBanner"));
}

// Walks each language through three widths: the wide pane with its tabs, the middle band, and the
// phone. Each block builds its own page, so no selection or open sheet carries over.
TEST_F(ClientDetailViewTest, Renders) {
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        const QString lang = locale.left(2);
        {
            const QString tag = lang + "_1280";
            TestWorld::kv().write(LocalKeys::viewTypeClient, QStringLiteral("grid"));
            auto p = page(renders::desktop);
            p->state().select(diallo());
            w.settle();
            look(p.get(), "client_detail_summary", tag,
                 {{T("total_purchases"), T("remaining_credit"), T("partial_payment"), T("pay_all"), T("most_purchased_products"),
                   T("preferred_categories"), "Riz parfumé 25 kg"},
                  {"clientDetailView", "clientCreditBanner", "compteClientProfileButton"},
                  {}});
            // Switches through the state instead of a click; the view has to follow it for the
            // list to be found.
            p->detail().setTab(ClientDetailState::orders);
            look(p.get(), "client_detail_orders", tag, {{}, {"clientOrdersList"}, {}});
            p->detail().setTab(ClientDetailState::insights);
            // The heading is displayed in capitals, so the expected text is raised to upper case
            // too.
            look(p.get(), "client_detail_insights", tag, {{T("most_purchased_products").toUpper()}, {"clientRankingList"}, {}});
            // Needs the orders of c2, which the settle after select() has loaded by now.
            modals(*p, tag);
            ClientOrdersSheet* sheet = p->openOrdersSheet();
            look(p.get(), "client_orders_sheet", tag, {{"Mamadou Saliou Diallo", "620c2"}, {"clientOrdersSheetPanel", "openCompteClientButton"}, {}});
            EXPECT_EQ(sheet->panel()->width(), 1203);
            closeAll(p.get());
        }
        {
            // The band under 1,200: 0.88 of the width, at least 880.
            const QString tag = lang + "_1000";
            TestWorld::kv().write(LocalKeys::viewTypeClient, QStringLiteral("table"));
            auto p = page(QSize(1000, 800));
            p->state().select(diallo());
            ClientOrdersSheet* sheet = p->openOrdersSheet();
            look(p.get(), "client_orders_sheet", tag, {{T("total_purchases")}, {"clientOrdersSheetPanel"}, {}});
            // 0.88 × 1,000 = 880, which is also the minimum, so both rules give the same width
            // here.
            EXPECT_EQ(sheet->panel()->width(), 880);
            closeAll(p.get());
        }
        {
            const QString tag = lang + "_390";
            auto p = page(renders::phone);
            p->state().select(diallo());
            ClientOrdersSheet* sheet = p->openOrdersSheet();
            look(p.get(), "client_orders_sheet", tag, {{T("total_purchases"), T("summary"), T("orders"), T("client_insights")},
                                                       {"clientOrdersSheetPanel", "clientCreditBanner"}, {}});
            // On a phone the sheet takes the full width.
            EXPECT_EQ(sheet->panel()->width(), 390);
            p->detail().setTab(ClientDetailState::orders);
            look(p.get(), "client_orders_sheet_orders", tag, {{}, {"clientOrdersList"}, {}});
            closeAll(p.get());
            // modals() reads the selected customer's orders, so the customer is selected again
            // once the sheet is closed.
            p->state().select(diallo());
            modals(*p, tag);
        }
    }
}
