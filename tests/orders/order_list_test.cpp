/*
 * Checks how the order list decides what to show. The filters turn into a query on the stored
 * orders, and what the query leaves open is tested on each document it returns; an archive is read
 * once and filtered without a query. The tests share a fixture that opens a session, declares the
 * application's indexes and dates orders back from the world's clock. Most build a filter state,
 * change it and compare ids in list order. The others follow the restart signals, the paging of a
 * live model, and scans, which write the number they found back into the filter state.
 */
#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "docdb/query_eval.h"
#include "foundation/dates.h"
#include "foundation/query_list_model.h"
#include "orders/order_list_filter_state.h"
#include "orders/order_list_service.h"
#include "orders/order_scan_state.h"
#include "orders_fixture.h"
#include "support/session_world.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

using namespace orders_fixture;

namespace {

// Keeps the order of the documents, so comparing two results checks their sorting as well as their
// content.
QStringList idsOf(const std::vector<docdb::DocumentSnapshot>& docs) {
    QStringList out;
    for (const auto& d : docs) out << d.id();
    return out;
}

class OrderListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The indexes are declared before a test writes or queries anything, so the queries run on
        // the same declarations as the application's.
        useSession(world);
        declareApplicationIndexes(*world.local);
    }
    // An empty type leaves type_activite out of the map altogether instead of storing an empty
    // string.
    static Boutique shopOfKind(const QString& type) {
        return Boutique::fromJson("b1", type.isEmpty() ? shopCopy() : shopCopy({{"type_activite", type}}));
    }
    // Waits for the write to end, so a query made afterwards finds the order. The extra fields can
    // replace the defaults, but not the dates: datedOrder sets those last, from the given time.
    void put(const QString& id, const QDateTime& at, const Map& extra) {
        await(world.db().collection("commandes").doc(id).set(datedOrder(at, extra)));
    }
    // Several orders of each kind the filters tell apart, newest first within a day.
    void putShop() {
        int s = 0;
        // Each call goes one more minute back, so no two orders share a time and the sort has one
        // right answer. "plain" is 1 minute old, "prod" 2, and so on; within a day, the order of
        // the calls below is therefore the order of the list.
        const auto at = [&](int daysBack) { return today.addDays(-daysBack).addSecs(-60 * ++s); };
        put("plain", at(0), {{"numero_commande", "N-1"}});
        put("prod", at(0), {{"produits", Array{"p9"}}, {"methodes", Array{"Cash"}}});
        put("gros", at(0), {{"commande_en_gros", true}});
        put("web", at(0), {{"vitrine", true}});
        put("websrc", at(0), {{"source", "storefront"}});
        put("transit", at(0), {{"statut_expedition", "en_transit"}});
        put("pret", at(0), {{"statut_pressing", "pret"}});
        // From here to "elsewhere" the orders are dated today but missing from a plain shop's
        // list. "table" comes back in a restaurant, and both pro-formas in pro-forma mode.
        put("archived", at(0), {{"currency_archive_id", "a1"}});
        put("proforma", at(0), {{"pro_format", true}});
        put("table", at(0), {{"pro_format", true}, {"restaurant", true}});
        put("trash", at(0), {{"trashed", true}});
        put("elsewhere", at(0), {{"boutique", shopCopy({{"id", "b2"}})}});
        put("old", at(3), {{"numero_commande", "N-OLD"}});
        put("credit", at(10), {{"credit", 500}});
        // The zero credit is deliberate data: the credit filter must find "credit" and not this
        // order.
        put("remise", at(20), {{"reduction", 200}, {"credit", 0}});
        // The stored terms are lower-case beginnings of the number. A search for "C-7" is expected
        // to match them as well as "c-7".
        put("termOld", at(40), {{"search_terme", Array{"c", "c-", "c-7"}}, {"client", Map{{"id", "k1"}}}});
    }
    // What the list shows in full: the query on the declared indexes, checked against the same
    // query filtered and sorted in memory, then the device-side test.
    QStringList listed(const OrderListFilterState& state) {
        const docdb::Query q = OrderListService::query(state);
        const std::vector<docdb::DocumentSnapshot> got = await(q.get()).docs();
        const std::vector<docdb::DocumentSnapshot> all = await(world.db().collection("commandes").get()).docs();
        // Compared before the device-side test is applied, so a wrong result of the indexed query
        // shows even where that test would have hidden it.
        EXPECT_EQ(idsOf(got), idsOf(docdb::eval::run(q.spec(), all)));
        // The device-side test can only remove documents, so the order the query gave is the order
        // of the list.
        const auto test = OrderListService::localTest(state);
        QStringList out;
        for (const auto& d : got)
            if (test(d)) out << d.id();
        return out;
    }
    // The default argument is evaluated at the call, so a wait that fails is reported at the
    // test's own line and not here.
    static void spin(const std::function<bool()>& done, std::source_location at = std::source_location::current()) {
        waitOrFail(done, "the list to settle", at);
    }

    // Must stay above "today": members are initialised in the order they are declared, and "today"
    // reads this world's clock.
    TestWorld world;
    const QDateTime today = world.clock.now();
};

TEST(OrderFiltersPriority, TheFirstSetFilterIsTheQuerys) {
    using S = OrderFilters::Server;
    // Filter i set together with every later one: i is asked of the database.
    const std::vector<std::pair<S, std::function<void(OrderFilters&)>>> order = {
        {S::terme, [](OrderFilters& f) { f.terme = "c"; }},
        {S::credit, [](OrderFilters& f) { f.credit = true; }},
        {S::remise, [](OrderFilters& f) { f.remise = true; }},
        {S::produit, [](OrderFilters& f) { f.produit = "p"; }},
        {S::methode, [](OrderFilters& f) { f.methode = "Cash"; }},
        {S::client, [](OrderFilters& f) { f.client = "k"; }},
        {S::caissier, [](OrderFilters& f) { f.caissier = "u"; }},
        {S::statutExpedition, [](OrderFilters& f) { f.statutExpedition = "livre"; }},
        {S::statutPressing, [](OrderFilters& f) { f.statutPressing = "pret"; }},
        {S::commandeEnGros, [](OrderFilters& f) { f.commandeEnGros = true; }},
        {S::vitrine, [](OrderFilters& f) { f.vitrine = true; }},
    };
    // Round i sets filter i and all those after it. With i = 3, produit to vitrine are set:
    // produit goes to the query, the period still applies and the rest is left to the device. With
    // i = 10 vitrine stands alone, so nothing is left to test there. The first three, terme,
    // credit and remise, are the ones that look through all days.
    for (size_t i = 0; i < order.size(); ++i) {
        OrderFilters f;
        for (size_t j = i; j < order.size(); ++j) order[j].second(f);
        EXPECT_EQ(f.serverFilter(), order[i].first) << i;
        EXPECT_EQ(f.spansAllDays(), i < 3) << i;
        EXPECT_EQ(f.hasClientSideOrderFilters(), i + 1 < order.size()) << i;
    }
    // A "no" to either flag is never asked of the database, since orders that lack the field must
    // be kept too; the device tests it.
    OrderFilters no;
    no.vitrine = false;
    no.commandeEnGros = false;
    EXPECT_EQ(no.serverFilter(), S::none);
}

TEST_F(OrderListTest, QueryCasesOnTheDeclaredIndexes) {
    putShop();
    // In the order putShop writes them, which is newest first. The cases compare whole lists, so
    // the position matters.
    const QStringList todays = {"plain", "prod", "gros", "web", "websrc", "transit", "pret"};
    // Takes the list by value, so "todays" itself stays complete for the other cases.
    const auto without = [&](QStringList l, const QStringList& gone) {
        for (const QString& g : gone) l.removeAll(g);
        return l;
    };
    using Change = std::function<void(OrderListFilterState&)>;
    // The change is captured by copy because the returned function runs later, when the parameter
    // is gone.
    const auto set = [](std::function<void(OrderFilters&)> c) -> Change {
        return [c](OrderListFilterState& s) { s.update(c); };
    };
    struct Case {
        const char* name;
        QString kind;  // the shop's type
        bool proFormat;
        Change change;
        QStringList expected;
    };
    // The day of "old". In the cases a period of {} means no period at all, while {{day3, day3}}
    // is that single day.
    const QDate day3 = today.date().addDays(-3);
    // Some expectations are easy to misread. "online no" drops both "web" and "websrc", but
    // "online yes" finds only "web", because the query looks at the flag and "websrc" has just a
    // source. The customer k1 has one order, 40 days old, so it appears only once the period is
    // lifted, while credit finds its 10-day-old order under today's period. A filter that does not
    // fit the shop's kind is ignored and today's list stays whole.
    const std::vector<Case> cases = {
        {"today's plain list", "", false, {}, todays},
        {"term over all days", "", false, set([](OrderFilters& f) { f.terme = "c-7"; }), {"termOld"}},
        {"upper-case term", "", false, set([](OrderFilters& f) { f.terme = "C-7"; }), {"termOld"}},
        {"term, customer checked locally", "", false,
         set([](OrderFilters& f) { f.terme = "c-7", f.client = "k2"; }), {}},
        {"credit over all days", "", false, set([](OrderFilters& f) { f.credit = true; }), {"credit"}},
        {"discount over all days", "", false, set([](OrderFilters& f) { f.remise = true; }), {"remise"}},
        {"customer within the days", "", false, set([](OrderFilters& f) { f.client = "k1"; }), {}},
        {"customer over all days", "", false,
         [](OrderListFilterState& s) { s.update([](OrderFilters& f) { f.client = "k1"; }), s.setPeriod({}); },
         {"termOld"}},
        {"product, method checked locally", "", false,
         set([](OrderFilters& f) { f.produit = "p9", f.methode = "Cash"; }), {"prod"}},
        {"product, other method", "", false,
         set([](OrderFilters& f) { f.produit = "p9", f.methode = "Orange Money"; }), {}},
        {"online no", "", false, set([](OrderFilters& f) { f.vitrine = false; }), without(todays, {"web", "websrc"})},
        {"online yes", "", false, set([](OrderFilters& f) { f.vitrine = true; }), {"web"}},
        {"wholesale no keeps orders without the flag", "", false,
         set([](OrderFilters& f) { f.commandeEnGros = false; }), without(todays, {"gros"})},
        {"wholesale yes", "", false, set([](OrderFilters& f) { f.commandeEnGros = true; }), {"gros"}},
        {"wholesale ignored in a cargo shop", "Entreprise de cargo", false,
         set([](OrderFilters& f) { f.commandeEnGros = true; }), todays},
        {"wholesale ignored in a dry-cleaner's", "Pressing & blanchisserie", false,
         set([](OrderFilters& f) { f.commandeEnGros = false; }), todays},
        {"shipment status in a cargo shop", "Entreprise de cargo", false,
         set([](OrderFilters& f) { f.statutExpedition = "en_transit", f.statutPressing = "pret"; }), {"transit"}},
        {"shipment status elsewhere ignored", "", false,
         set([](OrderFilters& f) { f.statutExpedition = "en_transit"; }), todays},
        {"pressing status in a dry-cleaner's", "Pressing & blanchisserie", false,
         set([](OrderFilters& f) { f.statutExpedition = "en_transit", f.statutPressing = "pret"; }), {"pret"}},
        {"pressing status elsewhere ignored", "Entreprise de cargo", false,
         set([](OrderFilters& f) { f.statutPressing = "pret"; }), todays},
        {"a restaurant lists its open tables", "Restauration", false, {},
         {"plain", "prod", "gros", "web", "websrc", "transit", "pret", "table"}},
        {"pro-forma mode lists pro-formas", "Restauration", true, {}, {"proforma", "table"}},
        {"a restaurant's search", "Restauration", false, set([](OrderFilters& f) { f.terme = "C-7"; }), {"termOld"}},
        {"a restaurant's product within the days", "Restauration", false,
         set([](OrderFilters& f) { f.produit = "p9"; }), {"prod"}},
        {"one earlier day", "", false, [&](OrderListFilterState& s) { s.setPeriod({{day3, day3}}); }, {"old"}},
        {"all dates", "", false, [](OrderListFilterState& s) { s.setPeriod({}); },
         todays + QStringList{"old", "credit", "remise", "termOld"}},
    };
    for (const Case& c : cases) {
        OrderListFilterState state(shopOfKind(c.kind), world.db(), world.clock, c.proFormat);
        // The cases without a change hold an empty std::function, and calling one throws.
        if (c.change) c.change(state);
        EXPECT_EQ(listed(state), c.expected) << c.name;
    }
}

// The period is asked of "date_commande" as local days: from the first day's midnight to the
// last moment of the last day.
TEST_F(OrderListTest, APeriodHoldsItsDaysFromMidnightToMidnight) {
    // Four orders stand one millisecond either side of two midnights. For today alone "lastMoment"
    // is in and "nextMidnight" is out; with yesterday added, "yesterdayMidnight" is in and
    // "beforeIt", which belongs to the day before, is out.
    const QDate d = today.date();
    put("nextMidnight", d.addDays(1).startOfDay(), {});
    put("lastMoment", d.addDays(1).startOfDay().addMSecs(-1), {});
    put("yesterdayMidnight", d.addDays(-1).startOfDay(), {});
    put("beforeIt", d.addDays(-1).startOfDay().addMSecs(-1), {});
    OrderListFilterState state(shopOfKind(""), world.db(), world.clock);
    struct Case {
        std::optional<std::pair<QDate, QDate>> period;
        QStringList expected;
    };
    // The last period is given backwards, from tomorrow to two days ago, and must still list all
    // four orders: the two ends are put in order before the query.
    for (const Case& c : std::vector<Case>{{{{d, d}}, {"lastMoment"}},
                                           {{{d.addDays(-1), d}}, {"lastMoment", "yesterdayMidnight"}},
                                           {{{d.addDays(1), d.addDays(-2)}}, {"nextMidnight", "lastMoment", "yesterdayMidnight", "beforeIt"}}}) {
        state.setPeriod(c.period);
        EXPECT_EQ(listed(state), c.expected) << c.period->first.toString().toStdString();
    }
}

TEST_F(OrderListTest, TheListRestartsOnlyWhenItsIdentityChanges) {
    OrderListFilterState state(shopOfKind(""), world.db(), world.clock);
    int restarts = 0, retests = 0;
    QObject::connect(&state, &OrderListFilterState::restartRequested, [&] { ++restarts; });
    QObject::connect(&state, &OrderListFilterState::localTestChanged, [&] { ++retests; });
    struct Step {
        const char* name;
        std::function<void()> act;
        int restarts, retests;
    };
    // The steps build on each other, so their order matters. With the customer in the query,
    // vitrine is left to the device and only asks for a retest. The term then takes the customer's
    // place in the query and covers all days, which is why setting a period right after it changes
    // nothing. A step that restarts the list must not ask for a retest as well.
    const std::vector<Step> steps = {
        {"a server filter", [&] { state.update([](OrderFilters& f) { f.client = "k1"; }); }, 1, 0},
        {"the same value again", [&] { state.update([](OrderFilters& f) { f.client = "k1"; }); }, 0, 0},
        {"a filter tested on the device", [&] { state.update([](OrderFilters& f) { f.vitrine = false; }); }, 0, 1},
        {"a status the shop has none of", [&] { state.update([](OrderFilters& f) { f.statutPressing = "pret"; }); }, 0, 0},
        {"the period", [&] { state.setPeriod({}); }, 1, 0},
        {"a term spans all days: the period is no part of it",
         [&] { state.update([](OrderFilters& f) { f.terme = "n-1"; }); }, 1, 0},
        {"a period under a term", [&] { state.setPeriod({{today.date(), today.date()}}); }, 0, 0},
        {"clear all", [&] { state.clearAll(); }, 1, 0},
        {"show all", [&] { state.showAll(); }, 1, 0},
        {"a move to the trash", [&] { state.orderMovedToTrash(); }, 1, 0},
        {"the statistics' revision", [&] { state.raiseStatsRevision(); }, 1, 0},
    };
    for (const Step& s : steps) {
        // Reset before each step, so the numbers are those of that step alone.
        restarts = retests = 0;
        s.act();
        EXPECT_EQ(restarts, s.restarts) << s.name;
        EXPECT_EQ(retests, s.retests) << s.name;
    }
    EXPECT_EQ(state.statsRevision(), 2);
    // Clear all keeps the credit and discount toggles.
    state.update([](OrderFilters& f) { f.credit = true, f.client = "k1", f.commandeEnGros = false; });
    state.clearAll();
    EXPECT_TRUE(state.chosen().credit);
    EXPECT_TRUE(state.chosen().client.isEmpty());
    // Asks has_value and not the value, because a stored false would be a filter still in force.
    EXPECT_FALSE(state.chosen().commandeEnGros.has_value());
    EXPECT_FALSE(state.period().has_value());
}

TEST_F(OrderListTest, ClientSideFilteringFollowsTheRestaurantsOpenTables) {
    OrderListFilterState shop(shopOfKind(""), world.db(), world.clock);
    OrderListFilterState restaurant(shopOfKind("Restauration"), world.db(), world.clock);
    // The last argument marks an archive. A restaurant's list needs the device test even with no
    // filter set, to tell open tables from other pro-formas; its archive does not.
    OrderListFilterState archive(shopOfKind("Restauration"), world.db(), world.clock, false, true);
    EXPECT_FALSE(shop.ordersNeedClientSideFilter());
    EXPECT_TRUE(restaurant.ordersNeedClientSideFilter());
    EXPECT_FALSE(archive.ordersNeedClientSideFilter());
    // Leaving online orders out cannot be asked of the database, so even a plain shop now needs
    // the device test.
    shop.update([](OrderFilters& f) { f.vitrine = false; });
    EXPECT_TRUE(shop.ordersNeedClientSideFilter());
    // An open table takes both flags and a restaurant's shop: the same map is refused in the plain
    // shop, and pro_format alone is refused in the restaurant.
    const Map table{{"pro_format", true}, {"restaurant", true}};
    EXPECT_TRUE(restaurant.isListedOpenRestaurantOrder(table));
    EXPECT_FALSE(shop.isListedOpenRestaurantOrder(table));
    EXPECT_FALSE(restaurant.isListedOpenRestaurantOrder(Map{{"pro_format", true}}));
}

// A page of online orders first: with the storefront left out, the model asks on until the
// view is filled, and a sale written meanwhile joins the open list.
TEST_F(OrderListTest, PagesOfALiveModelHoldExactlyTheListedOrders) {
    QStringList expected;
    for (int i = 0; i < 45; ++i) {
        // The 32 newest orders are online, far more than the 5 given to the service, so the first
        // pages hold nothing to show. From 32 on every third is online too: 33, 36, 39 and 42.
        // That leaves 9 listed orders, from o32 to o44. The world's clock must stand at least 44
        // minutes past midnight, or the oldest would fall outside today.
        const bool online = i < 32 || i % 3 == 0;
        const QString id = QStringLiteral("o%1").arg(i, 2, 10, QLatin1Char('0'));
        put(id, today.addSecs(-60 * i), online ? Map{{"vitrine", true}} : Map{});
        if (!online) expected << id;
    }
    // Not online, so only the period keeps it out; it would show as an extra last row if paging
    // ran past today.
    put("yesterday", today.addDays(-1), {});
    OrderListFilterState state(shopOfKind(""), world.db(), world.clock);
    state.update([](OrderFilters& f) { f.vitrine = false; });
    OrderListService service(state, 5);
    QueryListModel* model = service.model();
    const auto shown = [&] {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r) out << model->document(r).id();
        return out;
    };
    // Both conditions are needed: the model may have left its loading status and still be fetching
    // another page.
    const auto settled = [&] { return model->status() != QueryListModel::Status::loading && !model->fetching(); };
    spin(settled);
    // Waits after each page before asking whether there is more, since the answer depends on what
    // that page brought.
    while (model->canFetchMore({})) {
        model->fetchMore({});
        spin(settled);
    }
    EXPECT_EQ(shown(), expected);
    EXPECT_TRUE(model->exhausted());

    // Dated after o00, so it has to arrive at the top of the list and not at its end.
    put("new", today.addSecs(30), {});
    // value(0) gives an empty string when there is no row, so the wait also copes with a list that
    // is empty for a moment.
    spin([&] { return shown().value(0) == "new"; });
    EXPECT_EQ(shown(), QStringList{"new"} + expected);

    // Nothing left on the device: the empty state, not an endless wait.
    state.update([](OrderFilters& f) { f.client = "nobody"; });
    // Still the pointer taken at the start: the service has to keep the same model when the query
    // restarts.
    spin(settled);
    EXPECT_EQ(model->status(), QueryListModel::Status::empty);
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(OrderListTest, AnArchiveListsItsOrdersAsReadWithoutDates) {
    OrderListFilterState state(shopOfKind("Restauration"), world.db(), world.clock, false, true);
    const auto archived = [&](const QString& id, const QDateTime& at, Map extra) {
        Map m = order({}, extra);
        m.insert("date_commande", Value(at));
        return Commande::fromJson(id, m, world.clock);
    };
    // The dates are 30, 0 and 90 days back, in no sorted order, so the first comparison shows that
    // the archive keeps the order it was read in.
    const std::vector<Commande> read = {archived("a2", today.addDays(-30), {{"commande_en_gros", true}}),
                                        archived("a1", today, {{"client", Map{{"id", "K1"}}}}),
                                        archived("a3", today.addDays(-90), {})};
    int reads = 0;
    OrderListService service(
        state,
        [&](QString id) -> QCoro::Task<std::vector<Commande>> {
            // Counts the reads, so that the end of the test can tell whether changing a filter
            // loaded the archive again.
            ++reads;
            EXPECT_EQ(id, "arch");
            co_return read;
        },
        "arch");
    spin([&] { return !service.archiveLoading(); });
    // In archive mode there is no live model; the orders come from filteredArchiveCommandes
    // instead.
    EXPECT_EQ(service.model(), nullptr);
    const auto ids = [&] {
        QStringList out;
        for (const Commande& c : service.filteredArchiveCommandes()) out << c.id;
        return out;
    };
    EXPECT_EQ(ids(), QStringList({"a2", "a1", "a3"}));
    // The period (today) does not restrict the archive; the filters tested on the device do.
    state.update([](OrderFilters& f) { f.commandeEnGros = false; });
    // "a2" is wholesale and goes. The other two do not carry the flag at all, which passes as
    // "no".
    EXPECT_EQ(ids(), QStringList({"a1", "a3"}));
    // No query ran: the filter a query would have asked is tested here too.
    state.update([](OrderFilters& f) { f.client = "K1"; });
    EXPECT_EQ(ids(), QStringList({"a1"}));
    // Both filter changes worked on the orders already in memory.
    EXPECT_EQ(reads, 1);
}

TEST_F(OrderListTest, ScansSelectTheOrderOfTheNumber) {
    put("plain", today, {{"numero_commande", "N-1"}});
    put("old", today.addDays(-3), {{"numero_commande", "N-OLD"}});
    struct Case {
        const char* name;
        bool camera, mobile;
        QString code;
        QString selected;  // empty: none found
        QStringList toast;
        bool periodIsTheOrdersDay, sheet;
    };
    // Where the code came from decides what follows. N-OLD from the wedge moves the period to the
    // order's day, three days back, and opens no sheet. From the camera the period stays on today,
    // and the detail sheet opens on a phone but not on a desk. The last case differs from the
    // number just in its letter case and finds nothing: a scan compares the code exactly, while
    // the list's search does not.
    const std::vector<Case> cases = {
        {"wedge, unknown", false, false, "X-9", "", {"no_order", "no_order_barcode"}, false, false},
        {"camera, unknown", true, true, "X-9", "", {"order_not_found", "order_not_found_barcode"}, false, false},
        {"wedge, found", false, true, "N-OLD", "old", {}, true, false},
        {"camera, found on a desk", true, false, "N-OLD", "old", {}, false, false},
        {"camera, found on a phone", true, true, "N-OLD", "old", {}, false, true},
        {"the code as received", false, false, "n-old", "", {"no_order", "no_order_barcode"}, false, false},
    };
    for (const Case& c : cases) {
        OrderListFilterState state(shopOfKind(""), world.db(), world.clock);
        OrderScanState scans(state);
        scans.setMobileLayout(c.mobile);
        QStringList toast;
        QList<bool> overlay;
        int sheets = 0;
        // The signals are connected before the scan starts, so that not even the first change of
        // the overlay is missed.
        QObject::connect(&scans, &OrderScanState::notFound, [&](const QString& t, const QString& m) { toast = {t, m}; });
        QObject::connect(&scans, &OrderScanState::waitingChanged, [&](bool w) { overlay << w; });
        QObject::connect(&scans, &OrderScanState::detailSheetRequested, [&] { ++sheets; });
        c.camera ? scans.scanFromCamera(c.code) : scans.scanFromWedge(c.code);
        // The overlay opens and closes once per scan, so its second change marks the end of the
        // lookup.
        spin([&] { return overlay.size() == 2; });
        EXPECT_EQ(overlay, QList<bool>({true, false})) << c.name;
        EXPECT_EQ(toast, c.toast) << c.name;
        EXPECT_EQ(scans.selected() ? scans.selected()->id : QString(), c.selected) << c.name;
        // The code becomes the search term when an order was found; after a miss the search stays
        // empty.
        EXPECT_EQ(state.chosen().terme, c.selected.isEmpty() ? QString() : c.code) << c.name;
        const QDate day = c.periodIsTheOrdersDay ? today.date().addDays(-3) : today.date();
        EXPECT_EQ(state.period(), std::make_optional(std::pair(day, day))) << c.name;
        EXPECT_EQ(sheets, c.sheet ? 1 : 0) << c.name;
    }
}

TEST_F(OrderListTest, OfTwoScansTheLastToFinishWins) {
    // The number doubles as the order's id, so one winner string can be compared with both the
    // selection and the search term.
    const auto orderOf = [&](const QString& n) {
        return Commande::fromJson(n, order({}, {{"numero_commande", n}, {"date_commande", Value(today)}}), world.clock);
    };
    struct Case {
        int firstMs, secondMs;
        QString winner;
    };
    // In the first case B is back at 100 ms and A at 200, so A wins although it was scanned first.
    // In the second A is back at 100 and B at 200, and B wins.
    for (const Case& c : std::vector<Case>{{200, 100, "A"}, {100, 200, "B"}}) {
        OrderListFilterState state(shopOfKind(""), world.db(), world.clock);
        OrderScanState scans(state, [&](QString code) -> QCoro::Task<std::optional<Commande>> {
            // Sleeps on the world's clock, so the lookups move only when the test advances it and
            // the order of their ends is fixed.
            co_await platform::sleepFor(code == "A" ? c.firstMs : c.secondMs, world.clock);
            co_return orderOf(code);
        });
        scans.scanFromWedge("A");
        scans.scanFromWedge("B");
        EXPECT_TRUE(scans.waiting());
        world.clock.advance(150);
        // At 150 ms one lookup has ended and the other has not: the overlay must stay until both
        // are done.
        EXPECT_TRUE(scans.waiting());
        // Reaches 250 ms, past the slower of the two.
        world.clock.advance(100);
        EXPECT_FALSE(scans.waiting());
        ASSERT_TRUE(scans.selected());
        EXPECT_EQ(scans.selected()->id, c.winner);
        EXPECT_EQ(state.chosen().terme, c.winner);
    }
}

TEST_F(OrderListTest, AFailedScanOnlyClosesTheOverlay) {
    OrderListFilterState state(shopOfKind(""), world.db(), world.clock);
    OrderScanState scans(state, [](QString) -> QCoro::Task<std::optional<Commande>> {
        // The co_return below is never reached, but it makes this lambda a coroutine: the
        // exception is kept in the task and comes out where it is awaited, not at the call.
        throw std::runtime_error("refused");
        co_return std::nullopt;
    });
    int toasts = 0;
    QObject::connect(&scans, &OrderScanState::notFound, [&] { ++toasts; });
    scans.scanFromCamera("N-1");
    spin([&] { return !scans.waiting(); });
    EXPECT_FALSE(scans.waiting());
    // A lookup that failed is not reported as an order that does not exist.
    EXPECT_EQ(toasts, 0);
    EXPECT_FALSE(scans.selected());
    // An empty code starts no wait: the overlay is checked straight after the call, with no turn
    // of the event loop between.
    scans.scanFromCamera("");
    EXPECT_FALSE(scans.waiting());
}

}  // namespace
