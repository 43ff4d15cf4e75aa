// The customer detail's orders, figures and rankings, and its state over the list page.
#include "cash/currency_archive_support.h"
#include "client_page_fixture.h"
#include "customers/client_detail_state.h"
#include "customers/client_orders.h"
#include "customers/client_page_rules.h"
#include "foundation/app_translations.h"
#include "foundation/record_fields.h"
#include "shell/shell_routes.h"
#include "clock/clock.h"

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;
using Ranked = ClientOrders::Ranked;

namespace {

// Dates an order read without its date.
const platform::FakeClock kClock;

// A null Value, or no categorie, leaves its key out of the line, so a test can give a line with a
// field absent rather than null.
Map line(const Value& nom, const Value& quantite, const Value& prix, const std::optional<QString>& categorie) {
    Map produit;
    if (!nom.isNull()) produit.insert("nom", nom);
    if (!prix.isNull()) produit.insert("prix_vente", prix);
    if (categorie) produit.insert("categorie", Map{{"nom", *categorie}});
    Map l{{"id", "l"}, {"produit", produit}};
    if (!quantite.isNull()) l.insert("quantite", quantite);
    return l;
}

Commande order(const QString& id, Array lignes, qint64 credit = 0, qint64 paid = 0) {
    Map m{{"lignes", lignes}, {"credit", credit}, {"montant_payer", paid}};
    return Commande::fromJson(id, m, kClock);
}

// Dates count back from 15 January 2026 at 9:00, so a larger daysAgo is an older order: 3 gives 12
// January and number N3.
Map stored(const QString& clientId, int daysAgo, qint64 credit, Map extra = {}) {
    Map m{{"client", Map{{"id", clientId}}},
          {"boutique", Map{{"id", "b1"}}},
          {"credit", credit},
          {"pro_format", false},
          {"trashed", false},
          {"numero_commande", QStringLiteral("N%1").arg(daysAgo)},
          {"date_commande", Value(QDateTime(QDate(2026, 1, 15), QTime(9, 0)).addDays(-daysAgo))}};
    // extra is written last, so a key given there replaces the default, as trashed or boutique do
    // below.
    for (const auto& [k, v] : extra) m.insert(k, v);
    return m;
}

}  // namespace

TEST(ClientOrderFigures, RankingsCountUnitsAndListPricesLargestFirst) {
    const std::vector<Commande> orders = {
        order("a", Array{line("Riz", Value(), 1000, QString("Céréales")), line("Huile", 2.5, 3000, QString("Épicerie"))}, 0, 7000),
        order("b", Array{line("Savon", 3, 500, std::nullopt), line(Value(), 1, 200, QString("Céréales"))}, 4000, 1000),
    };
    const ClientOrders::Figures f = ClientOrders::figures(orders);
    EXPECT_EQ(f.count, 2);
    // 7000 + 1000 paid, and 0 + 4000 still owed.
    EXPECT_EQ(f.totalPayments, 8000);
    EXPECT_EQ(f.remainingCredit, 4000);
    // A line without quantity counts 1; 2.5 counts 2, at twice the list price; equal values keep
    // the order they were met in.
    EXPECT_EQ(f.products, (std::vector<Ranked>{{"Savon", 3}, {"Huile", 2}, {"Riz", 1}, {T("unknown_product"), 1}}));
    // Huile is 2 × 3000 = 6000, Savon without a category 3 × 500 = 1500, and Céréales 1 × 1000 for
    // Riz plus 1 × 200 for the nameless line = 1200.
    EXPECT_EQ(f.categories, (std::vector<Ranked>{{"Épicerie", 6000}, {T("uncategorized"), 1500}, {"Céréales", 1200}}));

    const ClientOrders::Figures one = ClientOrders::figures({order("c", Array{line("Riz", 1, 1000, QString("Céréales"))})});
    EXPECT_EQ(one.products.size(), 1u);
    EXPECT_EQ(one.categories.size(), 1u);

    // An entry that is not a map makes the call throw instead of being skipped. The order is built
    // inside the checked expression, so a throw while parsing it would count too.
    EXPECT_THROW(ClientOrders::figures({order("d", Array{Value("not a line")})}), records::RecordError);
}

TEST(ClientArchiveOrders, TheCustomersArchivedSalesNewestFirstAndTheirCredit) {
    auto archived = [](const QString& id, const QString& client, int day, qint64 credit, bool proFormat = false) {
        Map m{{"client", Map{{"id", client}}}, {"credit", credit}, {"pro_format", proFormat},
              {"date_commande", Value(QDateTime(QDate(2026, 1, day), QTime(9, 0)))}};
        return Commande::fromJson(id, m, kClock);
    };
    // c1 has sales on the 3rd, 9th and 5th, hence b, c, a. The pro format p and the other
    // customer's x are left out.
    const std::vector<Commande> all = {archived("a", "c1", 3, 1000), archived("b", "c1", 9, 0), archived("p", "c1", 8, 500, true),
                                       archived("x", "c2", 7, 700), archived("c", "c1", 5, 2500)};
    QStringList ids;
    for (const Commande& c : CurrencyArchiveSupport::commandesForClient("c1", all)) ids << c.id;
    EXPECT_EQ(ids, (QStringList{"b", "c", "a"}));
    // 1000 from a and 2500 from c. b owes nothing, so it is in the list above but not in the count
    // of 2.
    EXPECT_EQ(CurrencyArchiveSupport::creditInfoForClient("c1", all), (CustomerCreditInfo{3500, 2}));
    EXPECT_EQ(CurrencyArchiveSupport::creditInfoForClient("nobody", all), (CustomerCreditInfo{0, 0}));
}

TEST(ClientDetailState, LoadsTheSelectedCustomersSalesAndOpensOneInOrderManagement) {
    ClientPageWorld w;
    w.putClient("c1", "Awa");
    auto put = [&w](const QString& id, const Map& m) { await(w.db().doc("commandes/" + id).set(m)); };
    put("o1", stored("c1", 3, 0));
    put("o2", stored("c1", 1, 1500));
    // From here on the stored orders each miss one condition: pro format, trashed, carrying an
    // archive id, another customer, another shop. One of them in the list would point to the
    // filter that failed.
    put("pf", stored("c1", 2, 900, {{"pro_format", true}}));
    put("tr", stored("c1", 2, 900, {{"trashed", true}}));
    put("ar", stored("c1", 2, 900, {{"currency_archive_id", "X1"}}));
    put("other", stored("c2", 2, 900));
    put("elsewhere", stored("c1", 2, 900, {{"boutique", Map{{"id", "b2"}}}}));
    auto page = w.page();
    // Built on the page, and declared after it so that it is destroyed first. With nobody selected
    // yet the phase is Empty, not a loading one.
    ClientDetailState detail(*page, w.nav, ClientDetailSources{});
    EXPECT_EQ(detail.phase(), ClientDetailState::Phase::Empty);

    Customer awa;
    awa.id = "c1";
    awa.nom = "Awa";
    page->select(awa);
    w.settle();
    ASSERT_EQ(detail.phase(), ClientDetailState::Phase::Ready);
    QStringList ids;
    for (const Commande& c : detail.commandes()) ids << c.id;
    EXPECT_EQ(ids, (QStringList{"o2", "o1"})) << "newest first, the others left out";
    EXPECT_TRUE(detail.showsCreditBanner());
    EXPECT_FALSE(detail.maySettle()) << "no till given";

    // The tab goes back to the summary on a reload, not on a redraw.
    detail.seeAllInAnalyses();
    EXPECT_EQ(detail.tab(), ClientDetailState::insights);
    page->select(awa);
    w.settle();
    EXPECT_EQ(detail.tab(), ClientDetailState::insights) << "the same customer and key: nothing read again";
    page->renewRefreshKey();
    w.settle();
    EXPECT_EQ(detail.tab(), ClientDetailState::summary);

    const QString key = page->refreshKey();
    // The task is kept so the pushed route can be checked first. Awaiting it lets the rest run,
    // after which the refresh key must differ from the one saved above.
    auto opening = detail.openCommande(detail.commandes().front());
    ASSERT_EQ(w.nav.pushed.size(), 1);
    EXPECT_EQ(w.nav.pushed[0].first, ModuleRoutes::commandes);
    const Map args = w.nav.pushed[0].second;
    EXPECT_EQ(args.value(ModuleArgs::commandeId), Value("o2"));
    EXPECT_EQ(args.value(ModuleArgs::proFormat), Value(false));
    EXPECT_EQ(args.value(ModuleArgs::openRestaurantOrders), Value(false));
    EXPECT_EQ(args.value(ModuleArgs::boutique).toMap().value("id"), Value("b1"));
    await(std::move(opening));
    EXPECT_NE(page->refreshKey(), key) << "renewed once order management closed";
}

TEST(ClientDetailState, ACustomerWithoutSalesShowsTheEmptyState) {
    ClientPageWorld w;
    auto page = w.page();
    ClientDetailState detail(*page, w.nav, ClientDetailSources{});
    Customer c;
    c.id = "none";
    page->select(c);
    w.settle();
    // A finished load without orders ends in the same phase as having nobody selected.
    EXPECT_EQ(detail.phase(), ClientDetailState::Phase::Empty);
    EXPECT_FALSE(detail.showsCreditBanner());
}

TEST(ClientOrdersSheetSize, APhoneFromTheBottomElseACentredPanelInItsBand) {
    struct Case {
        QSize window;
        bool mobile;
        QRect rect;
        int radius;
        bool topOnly;
    };
    // The phone sheet is 776 high of 844, full width and flush with the bottom, so it starts at
    // 68. The others take nine tenths of the height, such as 720 of 800, and are centred. The
    // width is 94% at 1280 (1203) and 88% at 1000 and 1199 (880 and 1055), while 2400 gets 1800.
    // At 900 the sheet is 900 − 2 × 24 = 852 wide.
    const std::vector<Case> cases = {
        {{390, 844}, true, {0, 844 - 776, 390, 776}, 24, true},
        {{1280, 800}, false, {38, 40, 1203, 720}, 20, false},
        {{2400, 1000}, false, {300, 50, 1800, 900}, 20, false},
        {{1000, 800}, false, {60, 40, 880, 720}, 20, false},
        {{900, 700}, false, {24, 35, 852, 630}, 20, false},  // never past the side margins
        {{1199, 800}, false, {(1199 - 1055) / 2, 40, 1055, 720}, 20, false},
    };
    for (const Case& c : cases) {
        const ClientPageRules::OrdersSheet s = ClientPageRules::ordersSheet(c.window, c.mobile);
        EXPECT_EQ(s.rect, c.rect) << c.window.width();
        EXPECT_EQ(s.radius, c.radius);
        EXPECT_EQ(s.topCornersOnly, c.topOnly);
    }
}
