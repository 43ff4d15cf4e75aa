#include "product_list/produit_alerts_state.h"

#include "catalogue/lot_produit.h"
#include "catalogue/produit_filters.h"
#include "docdb/local_client.h"
#include "product_list/produit_figures_fixture.h"

#include <gtest/gtest.h>

namespace K = ProduitKeys;
namespace F = ProduitFilters;
using docdb::Map;
using docdb::Value;
using Counts = ProduitAlertsState::Counts;
using Kind = docdb::FaultyClient::Kind;

namespace {
// A shop that tracks expiry, its clock on 15 January 2026.
void putAlerts(FiguresWorld& w) {
    w.shopExtra.insert("suivre_peremption", true);
    w.put("out", "Sucre", {{K::suivreStock, true}, {K::stock, 0}, {K::seuilCritique, 5}});
    w.put("low", "Riz", {{K::suivreStock, true}, {K::stock, 3}, {K::seuilCritique, 3}});
    w.put("fine", "Lait", {{K::suivreStock, true}, {K::stock, 30}, {K::seuilCritique, 3}});
    w.put("soon", "Yaourt", {{K::suivreStock, true}, {K::suivrePeremption, true}, {K::stock, 4}, {K::prochainePeremption, "2026-01-20"}});
    w.put("gone", "Jus", {{K::suivreStock, true}, {K::suivrePeremption, true}, {K::stock, 4}, {K::prochainePeremption, "2026-01-10"}});
    // Dated but not followed for expiry: no alert of it.
    w.put("undated", "Eau", {{K::suivreStock, true}, {K::stock, 4}, {K::prochainePeremption, "2026-01-10"}});
}
}  // namespace

TEST(ProduitAlertsState, FourCountsOfTheWholeShopAndAStockOfZeroUnderItsThresholdCountsTwice) {
    FiguresWorld w;
    putAlerts(w);
    w.cw.put("categories/c2", Map{{"nom", "Autre"}, {"boutique", Map{{"id", "b1"}}}});
    auto s = w.open();
    s->setShown(true);
    w.settle();
    EXPECT_EQ(s->alerts().counts(), (Counts{1, 2, 1, 1}));
    EXPECT_EQ(s->alerts().counts().total(), 5);

    // A category chosen: the counts stay the shop's; the alert's filter lists that category's.
    w.put("out2", "Sel", {{K::suivreStock, true}, {K::stock, 0}, {K::categorie, Map{{"id", "c2"}, {"nom", "Autre"}, {"boutique", Map{{"id", "b1"}}}}}});
    s->loadCategories();
    w.settle();
    s->setCategorie(QStringLiteral("c2"));
    s->alerts().refresh();
    w.settle();
    EXPECT_EQ(s->alerts().counts().outOfStock, 2);
    s->showAlert(F::outOfStock);
    w.settle();
    EXPECT_EQ(s->stockFilter(), F::outOfStock);
    ASSERT_EQ(s->list()->rowCount(), 1);
    EXPECT_EQ(s->list()->document(0).id(), "out2");
}

TEST(ProduitAlertsState, WithoutExpiryTrackingTheExpiryCountsAreZero) {
    FiguresWorld w;
    putAlerts(w);
    w.shopExtra.insert("suivre_peremption", false);
    auto s = w.open();
    s->setShown(true);
    w.settle();
    EXPECT_EQ(s->alerts().counts(), (Counts{1, 2, 0, 0}));
}

TEST(ProduitAlertsState, TheOutOfStockAndExpiryCountsComeFromIndexRows) {
    FiguresWorld w;
    putAlerts(w);
    auto s = w.open();
    const qint64 before = w.cw.world.local->aggregatesFromIndexRows();
    s->setShown(true);
    w.settle();
    EXPECT_EQ(w.cw.world.local->aggregatesFromIndexRows() - before, 3) << "out of stock, expiring soon and expired";
}

TEST(ProduitAlertsState, CountedOnOpeningEveryMinuteAndOnReturnNeverBetween) {
    FiguresWorld w(FiguresWorld::faulty());
    putAlerts(w);
    auto s = w.open();
    s->setShown(true);
    w.settle();
    ASSERT_EQ(s->alerts().counts().outOfStock, 1);
    // A sale elsewhere empties the rice: nothing is asked again before the minute.
    w.put("low", "Riz", {{K::suivreStock, true}, {K::stock, 0}, {K::seuilCritique, 3}});
    w.settle();  // the figures follow the change; the alerts do not
    w.faultyClient().resetCalls();
    w.cw.world.clock.advance(ProduitAlertsState::kRefreshMs - 1300);
    CatalogueWorld::spin();
    EXPECT_EQ(s->alerts().counts().outOfStock, 1);
    EXPECT_EQ(w.faultyClient().calls(Kind::QueryRead) + w.faultyClient().calls(Kind::Aggregate), 0);
    w.cw.world.clock.advance(1000);
    w.settle();
    EXPECT_EQ(s->alerts().counts().outOfStock, 2);

    // Hidden, nothing is counted; back on top, at once.
    s->setShown(false);
    w.put("fine", "Lait", {{K::suivreStock, true}, {K::stock, 0}, {K::seuilCritique, 3}});
    w.cw.world.clock.advance(3 * ProduitAlertsState::kRefreshMs);
    CatalogueWorld::spin();
    EXPECT_EQ(s->alerts().counts().outOfStock, 2);
    s->setShown(true);
    w.settle();
    EXPECT_EQ(s->alerts().counts().outOfStock, 3);
}

TEST(ProduitAlertsState, APageClosedWhileItsCountsRunLeavesThemWithoutReadingIt) {
    FiguresWorld w;
    putAlerts(w);
    // Closed after each number of background steps, so that some close between two counts.
    for (int steps = 0; steps < 12; ++steps) {
        auto s = w.open();
        s->setShown(true);
        // Not a wait: this many turns exactly, to close the page between two of its counts.
        for (int turn = steps; turn > 0; --turn) QCoreApplication::processEvents();
        s.reset();
        w.settle();
    }
    auto s = w.open();
    s->setShown(true);
    w.settle();
    EXPECT_EQ(s->alerts().counts(), (Counts{1, 2, 1, 1}));
}
