/*
 * Checks which expense entries each filter lists for one shop and period, through the get and
 * paginate queries and through the query of a single type. A case passes two stages: the query
 * runs on the declared indexes and must match an in-memory run of the same query, then the
 * device's test drops what the query alone lets through. One set of entries, told apart by their
 * ids, serves all cases, so an expected result reads as a list of those ids. Newest-first order is
 * checked on its own at the end, since the helpers sort what they return.
 */
#include "expenses_fixture.h"

#include "docdb/local_client.h"
#include "docdb/query_eval.h"

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// Sorted, so two lists compare whatever order they came in, while a document listed twice still
// shows. Expected lists must be in alphabetical order too.
QStringList idsOf(const std::vector<docdb::DocumentSnapshot>& docs) {
    QStringList out;
    for (const auto& d : docs) out << d.id();
    out.sort();
    return out;
}

class DepenseQueriesTest : public ExpensesTest {
protected:
    // The base entry is an expense of type t1 by cashier U1 in shop B1. Values in extra replace
    // whole top-level fields: a new "caissier" map is not merged with the base one.
    void put(const QString& id, int daysBack, const Map& extra) {
        // Each call goes one minute further back: the first entry lies 60 seconds before the
        // clock's time, the third 180. This gives the entries of one day a fixed order, and needs
        // a clock at least eleven minutes past midnight, or the eleventh entry falls on the day
        // before.
        const QDateTime at = world.clock.now().addDays(-daysBack).addSecs(-60 * ++count_);
        Map m{{"numero_depense", id.toUpper()},
              {"montant", 1000},
              {"date_depense", Value(at)},
              {"date_only", Dates::dateTimeToInt(at)},
              {"boutique", Map{{"id", "B1"}}},
              {"caissier", Map{{"id", "U1"}}},
              {"type_mouvement_cash", Map{{"id", "t1"}, {"nom", "Loyer"}, {"boutique", Map{{"id", "B1"}}}}},
              {"search_terme", Array{"x"}}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        await(world.db().collection("depenses").doc(id).set(m));
    }
    // A shop's week of entries of each kind the filters tell apart.
    void putShop() {
        put("out", 0, {});
        // The null type is what makes this entry money in; the others carry a type map and count
        // as money out.
        put("in", 0, {{"type_mouvement_cash", Value()}});
        put("bob", 0, {{"caissier", Map{{"id", "U2"}}}});
        put("rent2", 0, {{"type_mouvement_cash", Map{{"id", "t2"}, {"nom", "Transport"}, {"boutique", Map{}}}}});
        put("cat", 0, {{"categories", Array{Map{{"id", "c1"}}}}, {"search_terme", Array{"x", "q"}}});
        put("prod", 0, {{"produits", Array{Map{{"id", "p1"}}}}, {"search_terme", Array{"x", "q"}}, {"caissier", Map{{"id", "U2"}}}});
        put("both", 0, {{"categories", Array{Map{{"id", "c2"}}}}, {"produits", Array{Map{{"id", "p1"}}}}});
        put("termonly", 0, {{"search_terme", Array{"q"}}});
        put("old", 3, {});
        // Has the same type name as the base entry but belongs to B2, so no list for B1 may hold
        // it.
        put("elsewhere", 0, {{"boutique", Map{{"id", "B2"}}},
                             {"type_mouvement_cash", Map{{"id", "t9"}, {"nom", "Loyer"}, {"boutique", Map{{"id", "B2"}}}}}});
        // A text amount cannot be read as an entry, yet the query still returns the document; the
        // device's test is what drops it.
        put("broken", 0, {{"montant", "mille"}});
    }
    // What a reader lists: the query on the declared indexes (the same as in memory), then the
    // device's test.
    QStringList listed(const docdb::Query& q, const DepenseFilters& f) {
        const std::vector<docdb::DocumentSnapshot> got = await(q.get()).docs();
        // The in-memory run gets the whole collection, other shops and days included, so it shows
        // a query that returns too much as well as one that returns too little.
        const std::vector<docdb::DocumentSnapshot> all = await(world.db().collection("depenses").get()).docs();
        EXPECT_EQ(idsOf(got), idsOf(docdb::eval::run(q.spec(), all)));
        const auto test = Depense::localTest(f);
        std::vector<docdb::DocumentSnapshot> shown;
        for (const auto& d : got)
            if (test(d)) shown.push_back(d);
        return idsOf(shown);
    }
    int count_ = 0;
};

}  // namespace

TEST_F(DepenseQueriesTest, QueryCasesOnTheDeclaredIndexes) {
    putShop();
    const QDate today = world.clock.now().date();
    const std::pair<QDate, QDate> period{today, today};
    const QStringList todays = {"bob", "both", "cat", "in", "out", "prod", "rent2", "termonly"};  // "broken" is skipped
    const auto set = [](std::function<void(DepenseFilters&)> c) {
        DepenseFilters f;
        c(f);
        return f;
    };
    // Two expected lists, because get and paginate part ways when a product and a cashier are both
    // set.
    struct Case {
        const char* name;
        DepenseFilters filters;
        QStringList get, paginate;
    };
    // In the search row, "Q" finds the stored term "q" in cat, prod and termonly. Of these only
    // prod is by U2, so getting all three shows that the cashier was left out.
    const std::vector<Case> cases = {
        {"none", {}, todays, todays},
        {"money in", set([](auto& f) { f.transactionType = "entree"; }), {"in"}, {"in"}},
        {"money out", set([](auto& f) { f.transactionType = "sortie"; }),
         {"bob", "both", "cat", "out", "prod", "rent2", "termonly"}, {"bob", "both", "cat", "out", "prod", "rent2", "termonly"}},
        {"another kind's text asks for both", set([](auto& f) { f.transactionType = "Entree"; }), todays, todays},
        {"a cashier", set([](auto& f) { f.caissier = "U2"; }), {"bob", "prod"}, {"bob", "prod"}},
        {"a search ignores the cashier", set([](auto& f) { f.search = "Q", f.caissier = "U2"; }),
         {"cat", "prod", "termonly"}, {"cat", "prod", "termonly"}},
        {"a product: get ignores the cashier, paginate keeps it", set([](auto& f) { f.produit = "p1", f.caissier = "U1"; }),
         {"both", "prod"}, {"both"}},
        {"the category wins over the product", set([](auto& f) { f.categorie = "c1", f.produit = "p1"; }), {"cat"}, {"cat"}},
        {"a search with a category, the category on the device", set([](auto& f) { f.search = "q", f.categorie = "c1"; }),
         {"cat"}, {"cat"}},
        {"a search with a product, the product on the device", set([](auto& f) { f.search = "q", f.produit = "p1"; }),
         {"prod"}, {"prod"}},
        {"a type", set([](auto& f) { f.type = "t2"; }), {"rent2"}, {"rent2"}},
        {"a search with money out", set([](auto& f) { f.search = "q", f.transactionType = "sortie"; }), {"cat", "prod", "termonly"},
         {"cat", "prod", "termonly"}},
        {"a product with money in", set([](auto& f) { f.produit = "p1", f.transactionType = "entree"; }), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listed(Depense::get(world.db(), "B1", period, c.filters), c.filters), c.get);
        EXPECT_EQ(listed(Depense::paginate(world.db(), "B1", period, c.filters), c.filters), c.paginate);
    }
    // One type's entries, as its totals read them: the cashier only without a search.
    TypeMouvementCash loyer{"t1", "Loyer", Map{{"id", "B1"}}};
    const auto ofType = [&](const QString& cashier, const QString& search) {
        // With empty filters the device's test knows nothing of the type, cashier or search, so
        // the query itself has to settle them.
        return listed(loyer.getDepenses(world.db(), cashier, period, search), {});
    };
    EXPECT_EQ(ofType("", ""), (QStringList{"bob", "both", "cat", "out", "prod", "termonly"}));
    EXPECT_EQ(ofType("U2", ""), (QStringList{"bob", "prod"}));
    EXPECT_EQ(ofType("U2", "q"), (QStringList{"cat", "prod", "termonly"}));
    // Both ends of a range are its days, whole; the list comes newest first.
    const QDate old = today.addDays(-3);
    EXPECT_EQ(listed(Depense::paginate(world.db(), "B1", {old, old}, {}), {}), QStringList{"old"});
    QStringList week = todays + QStringList{"old"};
    // listed returns sorted ids, so "old" has to move from the end to its place between "in" and
    // "out".
    week.sort();
    EXPECT_EQ(listed(Depense::get(world.db(), "B1", {old, today}, {}), {}), week);
    QStringList newestFirst;
    // Read without the device's test, so "broken" is on this page. "old" comes last although it
    // was put before "broken", as the order follows the date and not the writing. The named
    // snapshot stays alive through the loop.
    const docdb::QuerySnapshot page = await(Depense::paginate(world.db(), "B1", {old, today}, {}).get());
    for (const auto& d : page.docs()) newestFirst << d.id();
    EXPECT_EQ(newestFirst, (QStringList{"out", "in", "bob", "rent2", "cat", "prod", "both", "termonly", "broken", "old"}));
}
