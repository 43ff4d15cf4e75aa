// Queries of many filters, as a client may send them: repeated and redundant filters give the
// query's own result through the plan of the query without them, contradictory ones nothing,
// and no statement of a plan joins more index probes than the planner's bound.
#include "docdb/composite_plan.h"
#include "docdb/document_store.h"
#include "docdb/query_eval.h"
#include "docdb/query_plan.h"
#include "support/pg_test_cluster.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

using namespace docdb;

namespace {

// At least 31 documents are needed for one to hold every flag at 1 (p030); 200 give six of them.
// The reference reads exactly the ids below this count.
constexpr int kDocs = 200;
constexpr int kFlags = 30;  // fields f00..f29: all 1 on every 31st document

// The leading zeros make ids sort as text in the order of their numbers, which the range from p150
// and the cursor at p050 count on. More than a thousand documents would break that.
QString idOf(int i) { return QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')); }

// Two shops, stock of three kinds (and missing), names with ties, search terms, and flags.
Map filterProduit(int i) {
    // A name comes back every 41 documents: p000, p041 and p082 are all n00. A page ordered by
    // name therefore meets ties, and has to break them as the reference does.
    Map m{{"boutique", i % 2 ? "B1" : "B2"}, {"nom", QStringLiteral("n%1").arg((i * 37) % 41, 2, 10, QLatin1Char('0'))}};
    // The first rule that fits wins: p013 holds a text, p017 the real 2.5, p019 no stock at all
    // and p003 the integer 3.
    if (i % 13 == 0) m.insert("stock", "beaucoup");
    else if (i % 17 == 0) m.insert("stock", 2.5);
    else if (i % 19 != 0) m.insert("stock", i % 7);
    m.insert("termes", i % 3 ? Array{"c"} : Array{"c", "co"});
    // A document has at most one flag at 0: p005 fails only f05, and p030 fails none. A plan that
    // lost the filter on f05 would let p005 in, so no flag filter can go missing unnoticed.
    for (int k = 0; k < kFlags; ++k) m.insert(QStringLiteral("f%1").arg(k, 2, 10, QLatin1Char('0')), i % 31 == k ? 0 : 1);
    return m;
}

Filter ff(const char* field, Filter::Op op, Value v) { return Filter{QString::fromUtf8(field), op, std::move(v)}; }

QuerySpec produits(std::vector<Filter> filters, std::vector<OrderBy> order = {}, std::optional<qint64> limit = {}) {
    QuerySpec q;
    q.collectionPath = "produits";
    q.filters = std::move(filters);
    q.orderBy = std::move(order);
    q.limit = limit;
    return q;
}

std::vector<Filter> times(int n, const Filter& one) { return std::vector<Filter>(size_t(n), one); }

// The left list is taken by value, so joining a query's filters to themselves leaves that query as
// it was.
std::vector<Filter> operator+(std::vector<Filter> a, const std::vector<Filter>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Holds one store per test, filled with the same documents on the engine the parameter names. A
// test gets its expected ids from reference(), the planner's from run(), and the SQL behind them
// from statementsOf().
class QueryPlanFiltersTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        db = GetParam() == Engine::Sqlite ? std::make_unique<store::DocumentStore>(QString())
                                          : std::make_unique<store::DocumentStore>(store::openPostgresEngine(testpg::freshSchema()));
        db->begin();
        const qint64 coll = db->collectionKey("produits", true);
        for (int i = 0; i < kDocs; ++i) db->put(coll, idOf(i), nullptr, filterProduit(i), i + 1);
        db->commit();
        // Set only after the commit, so the statements that stored the documents are not recorded.
        db->preparing = [this](const QString& sql) { statements.push_back(sql); };
    }

    // The paths keep the order of the result, so comparing two lists checks the ordering as well
    // as the documents found.
    std::vector<QString> run(const QuerySpec& q) {
        eval::validate(q);
        std::vector<QString> out;
        for (const auto& d : plan::run(*db, q, SnapshotMetadata{})) out.push_back(d.path());
        return out;
    }

    // The reference evaluation over every stored document.
    std::vector<QString> reference(const QuerySpec& q) {
        // Each document is fetched by its id and the query is evaluated in memory, so the expected
        // result owes nothing to the planner. Only the seeded ids are read, and each must exist
        // since the fetched pointer is used at once; a document a test adds does not show here.
        std::vector<DocumentSnapshot> all;
        const qint64 coll = db->collectionKey("produits", false);
        for (int i = 0; i < kDocs; ++i)
            all.emplace_back("produits/" + idOf(i), std::optional<Map>(db->get(coll, idOf(i))->data), SnapshotMetadata{});
        std::vector<QString> out;
        for (const auto& d : eval::run(q, all)) out.push_back(d.path());
        return out;
    }

    // The statements a query's run prepares.
    std::vector<QString> statementsOf(const QuerySpec& q) {
        // Drops what earlier runs and the reference's reads left behind. The list is returned as a
        // copy because the next call clears it, and a test compares the results of two calls in
        // one expression.
        statements.clear();
        run(q);
        return statements;
    }

    std::unique_ptr<store::DocumentStore> db;
    std::vector<QString> statements;
};

// Each case: the query as meant, and the same with repeated or redundant filters.
struct Redundant {
    const char* name;
    QuerySpec meant;
    QuerySpec sent;
};

}  // namespace

TEST_P(QueryPlanFiltersTest, RepeatedAndRedundantFiltersGiveTheResultAndThePlanOfTheQueryWithout) {
    using Op = Filter::Op;
    const Filter b1 = ff("boutique", Op::Eq, "B1");
    const OrderBy byStock{"stock", false}, byNom{"nom", false};
    // p050 itself has stock 1 (50 % 7), so the page starts at the next id with stock 3, p059. The
    // equality alone would satisfy the range; the cursor on stock must still work beside both.
    QuerySpec afterCursor = produits({ff("stock", Op::Ge, 1), ff("stock", Op::Eq, 3)}, {byStock}, 5);
    afterCursor.startAt = Cursor{{Value(3), Value("p050")}, false};
    // Copied once the cursor is set, so that both queries differ in nothing but their filters.
    QuerySpec afterCursorSent = afterCursor;
    afterCursorSent.filters = afterCursor.filters + afterCursor.filters + afterCursor.filters;
    // Where bounds meet at one value the strict one must win: stock > 2 beside stock >= 2.0 still
    // leaves out the 2s, while p017 with 2.5 stays in.
    const std::vector<Redundant> cases = {
        {"one equality a hundred times", produits({b1}), produits(times(100, b1))},
        {"a hundred times, ordered and limited", produits({b1, ff("stock", Op::Ge, 2)}, {byStock}, 10),
         produits(times(50, b1) + times(50, ff("stock", Op::Ge, 2)), {byStock}, 10)},
        {"a page by name", produits({b1, ff("termes", Op::ArrayContains, "co")}, {byNom}, 7),
         produits(times(40, b1) + std::vector<Filter>{ff("termes", Op::ArrayContains, "co")} + times(40, b1), {byNom}, 7)},
        {"an integer and its real", produits({ff("stock", Op::Eq, 3)}), produits({ff("stock", Op::Eq, 3), ff("stock", Op::Eq, 3.0)})},
        {"the tighter lower bound", produits({ff("stock", Op::Gt, 2)}),
         produits({ff("stock", Op::Gt, 0), ff("stock", Op::Gt, 2), ff("stock", Op::Ge, 1), ff("stock", Op::Ge, 2.0)})},
        {"the strict bounds at one value", produits({ff("stock", Op::Gt, 2), ff("stock", Op::Lt, 5)}, {}, 20),
         produits({ff("stock", Op::Ge, 2), ff("stock", Op::Lt, 6), ff("stock", Op::Gt, 2), ff("stock", Op::Le, 5), ff("stock", Op::Lt, 5)}, {}, 20)},
        {"an equality and the ranges it satisfies", produits({b1, ff("stock", Op::Eq, 3)}, {}, 8),
         produits({b1, ff("stock", Op::Ge, 1), ff("stock", Op::Eq, 3), ff("stock", Op::Lt, 5.5)}, {}, 8)},
        {"a list of one shop, repeated", produits({ff("boutique", Op::In, Array{"B1"}), ff("termes", Op::ArrayContains, "co")}),
         produits(times(20, ff("boutique", Op::In, Array{"B1"})) + std::vector<Filter>{ff("termes", Op::ArrayContains, "co")})},
        {"ids from one", produits({ff("__name__", Op::Ge, "p150")}, {}, 5), produits(times(30, ff("__name__", Op::Ge, "p150")), {}, 5)},
        {"a cursor keeps the range", afterCursor, afterCursorSent},
    };
    for (const auto& c : cases) {
        const std::vector<QString> want = reference(c.meant);
        // An empty expectation would let the comparisons below pass without showing anything.
        ASSERT_FALSE(want.empty()) << c.name;
        // Checks the case itself: the two spellings must mean the same to the reference before the
        // planner is held to it.
        EXPECT_EQ(reference(c.sent), want) << c.name;
        EXPECT_EQ(run(c.meant), want) << c.name;
        EXPECT_EQ(run(c.sent), want) << c.name;
        // The expected size is taken after the limit and the cursor, so the count must respect
        // them too: a query limited to 10 counts 10 at most.
        EXPECT_EQ(plan::count(*db, c.sent), qint64(want.size())) << c.name;
        // Equal SQL in equal order shows that the extra filters were removed before planning, and
        // not merely tested again on each row.
        EXPECT_EQ(statementsOf(c.sent), statementsOf(c.meant)) << c.name;
    }
}

TEST_P(QueryPlanFiltersTest, ContradictoryFiltersFindNothing) {
    using Op = Filter::Op;
    // Comparing a number with NaN by < or > is false either way, so a test for crossed bounds
    // alone would not notice this pair.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Bounds of two kinds do not cross in the order of values, where 2 comes before "z", yet no
    // stock is both a number and a text. Bounds at 3 and 3.0 meet at equal values, and one strict
    // end empties the range.
    const std::vector<std::pair<const char*, QuerySpec>> cases = {
        {"two equalities", produits({ff("stock", Op::Eq, 3), ff("stock", Op::Eq, 4)})},
        {"an equality outside the range", produits({ff("boutique", Op::Eq, "B1"), ff("stock", Op::Eq, 3), ff("stock", Op::Gt, 5)})},
        {"crossing bounds", produits({ff("stock", Op::Gt, 5), ff("stock", Op::Lt, 2)}, {}, 4)},
        {"bounds meeting, one strict", produits({ff("stock", Op::Ge, 3), ff("stock", Op::Lt, 3.0)})},
        {"bounds of two kinds", produits({ff("stock", Op::Gt, 2), ff("stock", Op::Lt, "z")})},
        {"a bound of no order", produits({ff("stock", Op::Ge, 2), ff("stock", Op::Lt, nan)})},
    };
    for (const auto& [name, q] : cases) {
        EXPECT_TRUE(reference(q).empty()) << name;
        EXPECT_TRUE(run(q).empty()) << name;
        EXPECT_EQ(plan::count(*db, q), 0) << name;
    }
}

// A look-up by several keys (a code's written forms) with the shop beside it: what the keys
// hold is the reference's whatever their kinds and overlaps, and keys no row holds are known
// from one count, without counting the shop or reading anything.
TEST_P(QueryPlanFiltersTest, AListOfKeysFindsWhatItsKeysHoldAndAMissCostsOneCount) {
    using Op = Filter::Op;
    const Filter b1 = ff("boutique", Op::Eq, "B1");
    const OrderBy byNom{"nom", false};
    struct Case {
        const char* name;
        QuerySpec q;
        bool miss;
    };
    // p003 holds both "c" and "co" and must still come out once. In compares the whole value, so a
    // list of "co" and "c" finds no document: termes is an array in each of them.
    const std::vector<Case> cases = {
        {"elements, one held", produits({b1, ff("termes", Op::ArrayContainsAny, Array{"zz", "co"})}), false},
        {"elements held by the same documents", produits({b1, ff("termes", Op::ArrayContainsAny, Array{"c", "co"})}), false},
        {"values of two kinds", produits({b1, ff("stock", Op::In, Array{3, "beaucoup", 2.5})}), false},
        {"values, a page by name", produits({b1, ff("stock", Op::In, Array{3, "beaucoup"})}, {byNom}, 4), false},
        {"elements no document holds", produits({b1, ff("termes", Op::ArrayContainsAny, Array{"zz", "yy"})}), true},
        {"values no document holds", produits({b1, ff("stock", Op::In, Array{99, "rien", 4.5})}), true},
        {"a value held only as an element", produits({b1, ff("termes", Op::In, Array{"co", "c"})}), true},
        {"held nowhere, a page by name", produits({b1, ff("stock", Op::In, Array{99, "rien"})}, {byNom}, 4), true},
    };
    for (const auto& c : cases) {
        const std::vector<QString> want = reference(c.q);
        // Ties the flag to the data: should a change to the documents make a miss findable, this
        // fails before the count of statements is trusted.
        EXPECT_EQ(want.empty(), c.miss) << c.name;
        EXPECT_EQ(run(c.q), want) << c.name;
        if (!c.miss) continue;
        int selects = 0;
        // Only statements that begin with SELECT count, so those that open or close a transaction
        // do not. A second one would mean that something was read after the keys were found to be
        // held nowhere.
        for (const QString& sql : statementsOf(c.q)) selects += sql.startsWith(QStringLiteral("SELECT")) ? 1 : 0;
        EXPECT_EQ(selects, 1) << c.name;
    }
}

// Thirty equalities on thirty fields, through the single-field rows and through a composite
// index: the result is the reference's, and no statement probes past the bound.
TEST_P(QueryPlanFiltersTest, APlanJoinsAtMostTheBoundOfIndexProbes) {
    std::vector<Filter> flags;
    // The text qPrintable points to lives until the end of this statement; ff copies it into a
    // QString before that.
    for (int k = 0; k < kFlags; ++k) flags.push_back(ff(qPrintable(QStringLiteral("f%1").arg(k, 2, 10, QLatin1Char('0'))), Filter::Op::Eq, 1));
    // All thirty flags leave p030, p061, p092, p123, p154 and p185. Adding "co" keeps the
    // multiples of 3 among them, p030 and p123, and the list of both shops removes none.
    const std::vector<std::pair<const char*, QuerySpec>> cases = {
        {"all of them", produits(flags)},
        {"a page by name", produits(flags, {OrderBy{"nom", false}}, 6)},
        {"a page by id", produits(flags + std::vector<Filter>{ff("termes", Filter::Op::ArrayContains, "co")}, {}, 6)},
        {"with a list", produits(flags + std::vector<Filter>{ff("boutique", Filter::Op::In, Array{"B1", "B2"})})},
    };
    // Probes are counted by their text, so this must match the way the planner spells them.
    const auto probes = [](const QString& sql) { return int(sql.count(QStringLiteral("EXISTS("))); };
    const auto check = [&](const char* how) {
        for (const auto& [name, q] : cases) {
            const std::vector<QString> want = reference(q);
            ASSERT_FALSE(want.empty()) << how << ": " << name;
            for (const QString& sql : statementsOf(q)) EXPECT_LE(probes(sql), plan::kMaxIndexProbes) << how << ": " << name;
            EXPECT_EQ(run(q), want) << how << ": " << name;
        }
    };
    check("single-field rows");
    // The index covers one flag and the name; the other 29 equalities still have to be checked
    // some other way. The documents were stored before it was added, so its scans must find them
    // as well.
    CompositeIndex byFlagAndName{"produits", {{"f00", CompositeIndex::Mode::Ascending}, {"nom", CompositeIndex::Mode::Ascending}}, {}};
    db->addCompositeIndex(byFlagAndName);
    // Right results alone could come from the single-field rows again. The counter, read between
    // the two rounds, shows that the second one did use the index.
    const qint64 scans = db->compositeScans;
    check("a composite index");
    EXPECT_GT(db->compositeScans, scans);
}

// A query's statements share one read transaction of their own; inside a writer's
// transaction they join it, and neither end it nor commit what it wrote.
TEST_P(QueryPlanFiltersTest, AQueryLeavesTheTransactionAsItFoundIt) {
    const QuerySpec b1 = produits({ff("boutique", Filter::Op::Eq, "B1"), ff("stock", Filter::Op::Eq, 3)});
    const size_t before = run(b1).size();
    ASSERT_GT(before, 0u);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(plan::count(*db, b1), qint64(before));
    EXPECT_FALSE(db->inTransaction());

    db->begin();
    const qint64 coll = db->collectionKey("produits", false);
    // Matches both filters, so the query gains exactly one row for as long as the writer's
    // transaction lasts.
    db->put(coll, "extra", nullptr, Map{{"boutique", "B1"}, {"stock", 3}}, kDocs + 1);
    EXPECT_EQ(run(b1).size(), before + 1) << "the writer's own row is seen";
    EXPECT_TRUE(db->inTransaction());
    db->rollback();
    // Had the query ended or committed the writer's transaction, the extra row would have outlived
    // the rollback and the size would be one more.
    EXPECT_EQ(run(b1).size(), before) << "the query committed nothing";
}

// Runs each test above once per engine in the list; SetUp opens the store that the parameter asks
// for.
INSTANTIATE_TEST_SUITE_P(Engines, QueryPlanFiltersTest, ::testing::ValuesIn(testEngines()), engineName);
