/*
 * Checks the figures above the product list: the number of products, their value at sale price and
 * their value at purchase price. Tests fill a shop, open the page state, then search, filter,
 * delete, move stock or import, and settle so that reloads can finish before the figures are read.
 * Whether the page is shown matters: changes made while it is hidden are counted when it shows
 * again. Two tests run the paged walk over products on its own, for its cursor and for the way it
 * waits and stops.
 */
#include "product_list/produit_stats_state.h"

#include "catalogue/produit_filters.h"
#include "foundation/money.h"
#include "product_list/produit_alerts_state.h"
#include "product_list/produit_figures_fixture.h"
#include "catalogue/produit_walk.h"
#include "spreadsheet/excel_service.h"
#include "stock/mouvement.h"
#include "stock/mouvement_write.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace K = ProduitKeys;
namespace F = ProduitFilters;
using docdb::Map;
using docdb::Value;
using Kind = docdb::FaultyClient::Kind;

namespace {
// Expected amounts go through the money formatter, so the tests do not depend on which space it
// puts between thousands. One check below fixes the written form itself.
QString gnf(qint64 v) { return Money::moneyFormat(Value(v), QStringLiteral("GNF")); }

// The tracked products give 4 x 1000 + 2 x 500 = 5000 at sale price and 4 x 600 + 2 x 300 = 3000
// at purchase price. The third is untracked: it raises the count to 3, but its 9 x 7000 must stay
// out of the values.
void putThree(FiguresWorld& w) {
    w.put("a", "Riz", {{K::suivreStock, true}, {K::stock, 4}, {K::prixVente, 1000}, {K::prixAchat, 600}});
    w.put("b", "Huile", {{K::suivreStock, true}, {K::stock, 2}, {K::prixVente, 500}, {K::prixAchat, 300}});
    w.put("c", "Service", {{K::stock, 9}, {K::prixVente, 7000}, {K::prixAchat, 5000}});
}
}  // namespace

TEST(ProduitStatsState, TrackedProductsMakeTheValuesAndEveryProductCounts) {
    FiguresWorld w;
    putThree(w);
    auto s = w.open();
    ASSERT_TRUE(s->stats().loaded());
    EXPECT_EQ(valuesOf(s->stats().figures()), (QStringList{"3", gnf(5000), gnf(3000)}));
    // The formatter may separate thousands with a narrow or an ordinary no-break space. Both are
    // turned into plain spaces so that the text can be compared.
    EXPECT_EQ(QString(gnf(5000)).replace(QChar(0x202F), ' ').replace(QChar(0xA0), ' '), "5 000 FG");
    EXPECT_EQ(s->stats().figures()[0].titre, AppTranslations::tr("total_articles"));
}

TEST(ProduitStatsState, ACashierAndAPressingShopSeeTheCountAloneWhileTheAggregateAnswers) {
    struct Case {
        const char* name;
        std::optional<QString> role;
        bool pressing;
        bool online;
        QStringList figures;
        bool readsDocuments;
    };
    // Offline, both cases have to read documents to count. The pressing shop then shows the values
    // as well, while the cashier still sees the count alone.
    const std::vector<Case> cases = {
        {"cashier online", QStringLiteral("Caissier"), false, true, {"3"}, false},
        {"cashier offline", QStringLiteral("Caissier"), false, false, {"3"}, true},
        {"pressing online", std::nullopt, true, true, {"3"}, false},
        {"pressing offline", std::nullopt, true, false, {"3", gnf(5000), gnf(3000)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FiguresWorld w(FiguresWorld::faulty());
        if (c.pressing) w.shopExtra.insert("type_activite", "Pressing & blanchisserie");
        putThree(w);
        w.cw.signInAs(c.role);
        if (c.online) w.online();
        // Reset after the products are written and just before opening, so the calls counted below
        // are those made by the page.
        w.faultyClient().resetCalls();
        auto s = w.open();
        EXPECT_EQ(valuesOf(s->stats().figures()), c.figures);
        // A count answered by the aggregate needs no document, so online the number of query reads
        // must stay at 0.
        EXPECT_EQ(w.faultyClient().calls(Kind::QueryRead) > 0, c.readsDocuments);
    }
}

TEST(ProduitStatsState, ALoadSupersededByAKeystrokeLeavesTheLatestTextsFigures) {
    FiguresWorld w(FiguresWorld::faulty());
    putThree(w);
    w.put("d", "Riz brisé", {{K::suivreStock, true}, {K::stock, 1}, {K::prixVente, 100}});
    auto s = w.open();
    ASSERT_EQ(valuesOf(s->stats().figures()).value(0), "4");
    // "r" loads slowly; "ri" and then "riz b" come while it runs.
    w.faultyClient().setLatency(Kind::QueryRead, 1000);
    s->setSearch("r");
    w.settle();
    EXPECT_TRUE(s->stats().loading());
    // Later loads are made fast while the one for "r" is still slow, so the oldest answer would
    // come last and could overwrite the newest.
    w.faultyClient().setLatency(Kind::QueryRead, 0);
    s->setSearch("ri");
    w.cw.world.clock.advance(100);
    s->setSearch("riz b");
    // Longer than the 1000 of the slow load, so its answer has had time to arrive before the
    // figures are checked. Just "Riz brisé" matches: 1 x 100, and no purchase price gives 0.
    w.settle(2000);
    EXPECT_FALSE(s->stats().loading());
    EXPECT_EQ(valuesOf(s->stats().figures()), (QStringList{"1", gnf(100), gnf(0)}));
}

TEST(ProduitStatsState, ADeleteFromThePageAndAReturnFromTheEditorCountAgain) {
    FiguresWorld w;
    putThree(w);
    w.put("d", "Sel", {{K::suivreStock, true}, {K::stock, 0}});
    auto s = w.open();
    s->setShown(true);
    w.settle();
    ASSERT_EQ(valuesOf(s->stats().figures()).value(0), "4");
    ASSERT_EQ(s->alerts().counts().outOfStock, 1);
    // The row is looked up by id because the list's order is not what this test is about. The copy
    // also outlasts the deleted row.
    std::optional<Produit> gone;
    for (int row = 0; row < s->list()->rowCount(); ++row)
        if (s->produitAt(row)->id == "d") gone = s->produitAt(row);
    ASSERT_TRUE(gone);
    ASSERT_TRUE(s->deleteProduit(*gone));
    w.settle(400);
    EXPECT_EQ(valuesOf(s->stats().figures()).value(0), "3");
    EXPECT_EQ(s->alerts().counts().outOfStock, 0);

    // Back from the editor, which added one.
    ASSERT_TRUE(s->openCreate());
    // Stands for the editor covering the page. The product added meanwhile must not move the count
    // from 3 until the page is shown again.
    s->setShown(false);
    w.put("e", "Sucre");
    w.settle(400);
    EXPECT_EQ(valuesOf(s->stats().figures()).value(0), "3");
    s->setShown(true);
    w.settle(400);
    EXPECT_EQ(valuesOf(s->stats().figures()).value(0), "4");
}

TEST(ProduitStatsState, BelowTheThresholdTheFiguresCountWhatTheViewShows) {
    FiguresWorld w;
    w.put("a", "Riz", {{K::suivreStock, true}, {K::stock, 5}, {K::seuilCritique, 5}, {K::prixVente, 10}});
    w.put("b", "Huile", {{K::suivreStock, true}, {K::stock, 6}, {K::seuilCritique, 5}, {K::prixVente, 10}});
    auto s = w.open();
    s->setStockFilter(F::belowCriticalThreshold);
    w.settle();
    EXPECT_EQ(s->list()->rowCount(), 1);
    // 5 is at its threshold and counts, 5 x 10 = 50. 6 is above it, so the figures must not read 2
    // products and 110.
    EXPECT_EQ(valuesOf(s->stats().figures()), (QStringList{"1", gnf(50), gnf(0)}));
}

TEST(ProduitWalk, PagesFollowEachOtherByCursorAndKeepEveryProductOnce) {
    FiguresWorld w;
    // All 23 share one name and one stock, so a cursor that went by the name alone could skip or
    // repeat products at a page edge.
    for (int i = 0; i < 23; ++i) w.put(QString("p%1").arg(i, 2, 10, QChar('0')), "Riz", {{K::suivreStock, true}, {K::stock, 3}});
    QStringList seen;
    int pages = 0;
    const bool done = await(ProduitWalk::walk(
        w.cw.guard(), Produit::paginate(w.cw.db(), w.cw.world.clock, "b1", {}, std::nullopt, F::inStock),
        [&](const std::vector<Produit>& page) {
            ++pages;
            for (const auto& p : page) seen << p.id;
        },
        {}, 10));
    EXPECT_TRUE(done);
    // Pages of 10 give 10, 10 and 3. The size of the set below equals the size of the list when no
    // id came twice.
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(seen.size(), 23);
    EXPECT_EQ(QSet<QString>(seen.begin(), seen.end()).size(), 23);
}

// A walk behind the list reads nothing while the list answers, and a stop ends its wait.
TEST(ProduitWalk, AWalkGivesWayWhileTheListAnswers) {
    FiguresWorld w;
    for (int i = 0; i < 3; ++i) w.put(QString("p%1").arg(i), "Riz", {{K::suivreStock, true}, {K::stock, 3}});
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped while waiting" : "way given");
        // The walk's callbacks hold these flags and the counter by reference, so the test can
        // change them while the walk waits. They must outlive it, which is why it is awaited
        // inside the loop.
        bool busy = true;
        bool stop = false;
        int pages = 0;
        auto walking = ProduitWalk::walk(
            w.cw.guard(), Produit::paginate(w.cw.db(), w.cw.world.clock, "b1", {}, std::nullopt, F::inStock), [&](const std::vector<Produit>&) { ++pages; }, [&] { return stop; },
            10, ProduitWalk::GiveWay{[&] { return busy; }, &w.cw.world.clock});
        w.settle(1000);
        EXPECT_EQ(pages, 0);
        if (stopped) stop = true;
        else busy = false;
        w.settle(100);
        EXPECT_EQ(pages, stopped ? 0 : 1);
        // The result tells the two endings apart: true when the walk reached its end, false when
        // it was stopped.
        EXPECT_EQ(await(std::move(walking)), !stopped);
    }
}

// The figures follow the products their query selects: a stock movement through the stock
// writer and an import change them on the open page, and changes made while it is hidden are
// counted when it shows again.
TEST(ProduitStatsState, TheFiguresFollowAStockMovementAndAnImportWithoutReopening) {
    FiguresWorld w;
    w.put("a", "Riz", {{K::suivreStock, true}, {K::stock, 4}, {K::prixVente, 1000}, {K::prixAchat, 600}});
    auto s = w.open();
    s->setShown(true);
    w.settle();
    ASSERT_EQ(valuesOf(s->stats().figures()), (QStringList{"1", gnf(4000), gnf(2400)}));
    const auto until = [&](const QStringList& figures) {
        // The limit of 10 seconds runs on real time, so figures that never arrive end in a failed
        // check and not in an endless loop.
        QElapsedTimer real;
        real.start();
        while (valuesOf(s->stats().figures()) != figures && real.elapsed() < 10'000) w.settle();
        return valuesOf(s->stats().figures()) == figures;
    };
    // A movement as the movement form writes it.
    const auto move = [&](const QString& type, qint64 quantite) {
        MouvementDraft d;
        d.boutique = w.shop().toJson();
        d.typeMouvement = type;
        // The product is read from the database for each movement, so the second one starts from
        // the stock the first one left.
        d.lignes.push_back({Produit::fromJson("a", w.cw.data("produits/a")), quantite, std::nullopt});
        ASSERT_TRUE(await(MouvementWrite::write(std::move(d), w.cw.db(), w.cw.world.guard(), w.cw.world.clock, LedgerCommitter(w.cw.world.guard()))));
    };

    move(Mouvement::entree, 20);
    // 4 + 20 = 24 in stock, so 24 x 1000 and 24 x 600.
    EXPECT_TRUE(until({"1", gnf(24000), gnf(14400)})) << "after the movement";

    ExcelService excel(w.cw.session, w.cw.db(), w.cw.world.guard(), w.cw.world.folder() + "/Documents");
    const ExcelImportSummary summary = await(excel.saveProduitsToFirestore(
        {ExcelRow{2, Map{{"nom", "Sucre"}, {"stock", 3}, {"prix_vente", 500}, {"prix_achat", 400}}},
         ExcelRow{3, Map{{"nom", "Sel"}, {"stock", 10}, {"prix_vente", 100}, {"prix_achat", 50}}}},
        w.shop()));
    ASSERT_EQ(summary.created, 2);
    // The import adds 3 x 500 + 10 x 100 = 2500 at sale price and 3 x 400 + 10 x 50 = 1700 at
    // purchase price. The rows do not mention stock tracking, yet their stock has to enter the
    // values.
    EXPECT_TRUE(until({"3", gnf(26500), gnf(16100)})) << "after the import";

    s->setShown(false);
    move(Mouvement::sortie, 4);
    w.settle(1000);
    EXPECT_EQ(valuesOf(s->stats().figures()), (QStringList{"3", gnf(26500), gnf(16100)})) << "hidden, nothing is read";
    s->setShown(true);
    // The movement out leaves 20 of the rice: 20000 + 2500 at sale price and 12000 + 1700 at
    // purchase price.
    EXPECT_TRUE(until({"3", gnf(22500), gnf(13700)})) << "shown again";
}
