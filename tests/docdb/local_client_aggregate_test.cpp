/*
 * Checks that counts, sums and averages read from the rows of composite indexes equal those
 * computed from the documents themselves. cases() pairs each query with the path it must take, and
 * expectAllMatchReference() compares the client's answer with a plain evaluation over every stored
 * sale, watching a counter to see which path ran. The fixture declares its indexes and then
 * commits the sales; the tests rerun all cases on that data and after each further write. The
 * file-based tests open one database file several times and alter it in between, to follow a
 * damaged record and a table without its totals column.
 */
#include "local_client_fixture.h"
#include "clock/clock.h"

#include "docdb/aggregates.h"
#include "docdb/query_eval.h"
#include "docdb/document_store.h"
#include "docdb/value_codec.h"

#include <QTemporaryDir>

#include <limits>

using namespace docdb;
using Op = Filter::Op;
using AggKind = AggregateField::Kind;

namespace {

// Two totals of this size still fit in a qint64, twice 2^62 - 1 being 2^63 - 2, but a third
// overflows. B3 gets twelve of them.
constexpr qint64 kHuge = std::numeric_limits<qint64>::max() / 2;

// Sales of three shops over a few days with the awkward cases of a sum: reals beside integers,
// integers that overflow together, totals that are text, null or missing, a day given as a
// real (5 and 5.0 share an index key) or as a text, a sale without a shop.
std::vector<std::pair<QString, Map>> ventes() {
    std::vector<std::pair<QString, Map>> out;
    for (int i = 0; i < 36; ++i) {
        // Shop, cashier and day all follow from i % 6, so a generated day belongs to one shop and
        // one cashier: remainder 0 is B1, U2, 20261201 and remainder 3 is B1, U1, 20261204. The
        // sales w1 to w3 step outside that pattern.
        Map m{{"boutique", i % 3 == 0 ? "B1" : i % 3 == 1 ? "B2" : "B3"},
              {"caissier", i % 2 ? "U1" : "U2"},
              {"jour", 20261201 + i % 6},
              {"quantite", i}};
        // The first branch that fits wins, so v00 gets the real 0.0 although 11, 13 and 17 divide
        // 0 too. Text lands on v22 and v33, null on v13, and v34 matches no branch and has no
        // total at all.
        if (i % 3 == 2) m.insert("total", kHuge - i);         // B3 overflows
        else if (i % 7 == 0) m.insert("total", 100.25 * i);  // reals in B1 and B2
        else if (i % 11 == 0) m.insert("total", "gratuit");
        else if (i % 13 == 0) m.insert("total", Value());
        else if (i % 17 != 0) m.insert("total", 1000 + i);
        // A real even where it is whole: v10 gets 5.0. The sales in between lack the field, so its
        // sum and average meet rows without a value.
        if (i % 5 == 0) m.insert("remise", 0.5 * i);
        // Two digits keep the order of ids numeric: v02 sorts before v10.
        out.emplace_back(QStringLiteral("v%1").arg(i, 2, 10, QLatin1Char('0')), m);
    }
    out.emplace_back("w1", Map{{"boutique", "B1"}, {"caissier", "U1"}, {"jour", 20261201.0}, {"total", 7}});
    out.emplace_back("w2", Map{{"boutique", "B1"}, {"caissier", "U1"}, {"jour", "demain"}, {"total", 9}});
    out.emplace_back("w3", Map{{"caissier", "U1"}, {"jour", 20261203}, {"total", 11}});
    return out;
}

Filter f(const char* field, Op op, Value v) { return Filter{QString::fromUtf8(field), op, std::move(v)}; }

QuerySpec ventesQuery(std::vector<Filter> filters, std::vector<OrderBy> order = {}, std::optional<qint64> limit = {}) {
    QuerySpec q;
    q.collectionPath = "ventes";
    q.filters = std::move(filters);
    q.orderBy = std::move(order);
    q.limit = limit;
    return q;
}

// The third member stays empty, and the tests read the results back under names such as "count"
// and "sum_total".
const std::vector<AggregateField> kAll = {{AggKind::Count, {}, {}},       {AggKind::Sum, "total", {}},
                                          {AggKind::Average, "total", {}}, {AggKind::Sum, "remise", {}},
                                          {AggKind::Average, "remise", {}}};

struct Case {
    const char* name;
    QuerySpec query;
    std::vector<AggregateField> fields;
    bool fromRows;  // answered from index rows, not by loading the documents
};

// A test below takes entries [3], the day given as a real, and [4], the sum that overflows, by
// position, so a new case must go after them.
std::vector<Case> cases() {
    const Filter b1 = f("boutique", Op::Eq, "B1"), b3 = f("boutique", Op::Eq, "B3");
    // The lower end is included and the upper is not. With B1 this leaves only 20261204, the six
    // sales v03, v09, v15, v21, v27 and v33, whose totals mix integers, a real and a text.
    const Filter from = f("jour", Op::Ge, 20261202), to = f("jour", Op::Lt, 20261205);
    const std::vector<AggregateField> count{{AggKind::Count, {}, {}}};
    // The two cashier indexes carry total but not remise, so the queries meant for them ask for
    // these fields instead of kAll.
    const std::vector<AggregateField> total{{AggKind::Count, {}, {}}, {AggKind::Sum, "total", {}}};
    return {
        {"shop and day range", ventesQuery({b1, from, to}), kAll, true},
        {"range bounds given twice", ventesQuery({b1, from, to, f("jour", Op::Gt, 20261201), f("jour", Op::Le, 20261206)}), kAll, true},
        {"one day, as an integer", ventesQuery({b1, f("jour", Op::Eq, 20261201)}), kAll, true},
        {"one day, as a real", ventesQuery({b1, f("jour", Op::Eq, 20261201.0)}), kAll, true},
        {"integers that overflow become a real", ventesQuery({b3, from}), kAll, true},
        {"ordered by day", ventesQuery({b1, from}, {OrderBy{"jour", false}}), kAll, true},
        {"ordered by day, latest first", ventesQuery({b1, from}, {OrderBy{"jour", true}}), kAll, true},
        {"range of another kind", ventesQuery({b1, f("jour", Op::Ge, "a")}), kAll, true},
        {"empty range", ventesQuery({b1, f("jour", Op::Gt, 20261206)}), kAll, true},
        {"index held whole", ventesQuery({f("caissier", Op::Eq, "U1"), f("boutique", Op::Eq, "B2")}), total, true},
        {"descending index, its own order", ventesQuery({f("caissier", Op::Eq, "U1"), from}, {OrderBy{"jour", true}}), total, true},
        {"descending index, ascending query", ventesQuery({f("caissier", Op::Eq, "U1"), from}), total, true},
        {"count alone", ventesQuery({b1, from, to}), count, true},
        {"an equality probed beside the index", ventesQuery({b1, from, f("caissier", Op::Eq, "U1")}), total, true},
        // Loaded: what the rows cannot decide.
        {"a field the rows do not carry", ventesQuery({b1, from}), {{AggKind::Sum, "quantite", {}}}, false},
        {"a not-equal filter", ventesQuery({b1, from, f("caissier", Op::Ne, "U1")}), total, false},
        {"two days with 'in'", ventesQuery({b1, f("jour", Op::In, Array{20261202, 20261203})}), count, false},
        {"a limit", ventesQuery({b1, from}, {}, 3), total, false},
        {"no index fits", ventesQuery({f("quantite", Op::Gt, 10)}), total, false},
        {"two equalities, other values", ventesQuery({b1, f("boutique", Op::Eq, "B2"), from}), count, false},
        {"ordered by another field", ventesQuery({b1, from}, {OrderBy{"jour", false}, OrderBy{"quantite", false}}), total, false},
        {"whole collection", ventesQuery({}), kAll, false},
    };
}

class LocalClientAggregateTest : public LocalClientTest {
protected:
    void SetUp() override {
        // Declared before a sale is written, so the rows and their totals come from the commit
        // below. Of the three indexes only this one carries remise, which the kAll cases need if
        // rows are to answer them.
        client->addCompositeIndex(CompositeIndex{
            "ventes", {{"boutique", CompositeIndex::Mode::Ascending}, {"jour", CompositeIndex::Mode::Ascending}}, {"total", "remise"}});
        // The day runs downwards here. One case asks for that same order and another for the
        // opposite one, and adding reals in a different order can change the last bits of a sum.
        client->addCompositeIndex(CompositeIndex{
            "ventes", {{"caissier", CompositeIndex::Mode::Ascending}, {"jour", CompositeIndex::Mode::Descending}}, {"total"}});
        client->addCompositeIndex(CompositeIndex{
            "ventes", {{"caissier", CompositeIndex::Mode::Ascending}, {"boutique", CompositeIndex::Mode::Ascending}}, {"total"}});
        auto batch = db.batch();
        for (const auto& [id, data] : ventes()) batch.set(db.doc("ventes/" + id), data);
        await(batch.commit());
    }

    // The reference: the evaluation over every stored document, read back one at a time.
    Map reference(const QuerySpec& q, const std::vector<AggregateField>& fields) {
        // The collection query supplies only the paths. Each document is then fetched on its own,
        // and the filters and sums run in memory over that list, so no composite index has a part
        // in the expected figures.
        std::vector<DocumentSnapshot> all;
        const QuerySnapshot stored = await(db.collection("ventes").get());
        for (const auto& d : stored.docs()) all.push_back(get(d.path()));
        return aggregates::compute(eval::run(q, all), fields);
    }

    void expectAllMatchReference() {
        for (const auto& c : cases()) {
            // The counter is a running total, so only its growth across this one call tells
            // whether index rows gave the answer.
            const qint64 before = client->aggregatesFromIndexRows();
            const Map got = await(client->aggregate(c.query, c.fields)).values();
            EXPECT_EQ(client->aggregatesFromIndexRows() - before, c.fromRows ? 1 : 0) << c.name;
            const Map want = reference(c.query, c.fields);
            ASSERT_EQ(got.size(), want.size()) << c.name;
            for (const auto& [alias, v] : want) {
                const Value* g = got.find(alias);
                ASSERT_TRUE(g) << c.name << " " << alias.toStdString();
                // Same kind and, for a real, the same bits: the rows add in the query's order.
                EXPECT_EQ(g->type(), v.type()) << c.name << " " << alias.toStdString();
                // NaN does not equal itself, so two NaN results need their own clause to count as
                // a match.
                EXPECT_TRUE(*g == v || (g->isDouble() && v.isDouble() && std::isnan(g->toDouble()) && std::isnan(v.toDouble())))
                    << c.name << " " << alias.toStdString() << ": " << g->toDouble() << " against " << v.toDouble();
            }
        }
    }
};

}  // namespace

TEST_P(LocalClientAggregateTest, CountsAndSumsFromIndexRowsMatchTheReferenceEvaluation) {
    expectAllMatchReference();
    // The awkward cases are in the fixture: B3's sum is a real, B1's has reals and integers.
    const Value b3 = await(client->aggregate(cases()[4].query, kAll)).get("sum_total");
    // Twelve totals near 2^62 do not fit an integer, so the sum has to change kind instead of
    // wrapping round.
    EXPECT_TRUE(b3.isDouble());
    const Value day = await(client->aggregate(cases()[3].query, kAll)).get("count");
    EXPECT_EQ(day, Value(7));  // v00, v06 ... v30, and w1 with its day as a real
}

TEST_P(LocalClientAggregateTest, TotalsFollowEveryWrite) {
    // The steps build on each other in this order, and all cases run again after each. The first
    // turns v03 from 1003 into 1003.0: the value is equal, but the kinds are compared too, so the
    // index row has to follow.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"an integer total becomes a real of the same value", [&] { update("ventes/v03", Map{{"total", 1003.0}}); }},
        {"a total removed", [&] { update("ventes/v04", Map{{"total", FieldValue::deleteField()}}); }},
        {"a total incremented", [&] { update("ventes/v06", Map{{"total", FieldValue::increment(5)}}); }},
        {"a day moved, its total with it", [&] { update("ventes/v09", Map{{"jour", 20261202}, {"total", 3}}); }},
        {"a day given as a real", [&] { update("ventes/v15", Map{{"jour", 20261204.0}, {"total", 1.5}}); }},
        {"a sale leaves its shop", [&] { update("ventes/v21", Map{{"boutique", FieldValue::deleteField()}}); }},
        {"a sale deleted", [&] { await(db.doc("ventes/v24").remove()); }},
        {"a sale replaced whole", [&] { set("ventes/v27", Map{{"boutique", "B1"}, {"caissier", "U2"}, {"jour", 20261203}, {"total", -40}}); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        expectAllMatchReference();
    }
}

TEST(LocalClientAggregateFile, ADamagedRecordCountsUntilFoundThenNowhere) {
    platform::SystemClock clock;
    QTemporaryDir dir;
    const QString file = dir.filePath("dorvik.db");
    const CompositeIndex byDay{"ventes", {{"boutique", CompositeIndex::Mode::Ascending}, {"jour", CompositeIndex::Mode::Ascending}}, {"total"}};
    {
        auto c = LocalClient::open(file, clock);
        c->addCompositeIndex(byDay);
        Database d(c);
        // The totals run from 10 to 50: all five sum to 150, and without the 20 of v2 to 130.
        for (int i = 1; i <= 5; ++i)
            await(d.doc(QStringLiteral("ventes/v%1").arg(i)).set(Map{{"boutique", "B1"}, {"jour", 20261200 + i}, {"total", 10 * i}}));
    }
    {
        // The client above has gone with its block. Only the stored document is overwritten, so
        // the index row of v2 keeps its day and its total of 20.
        store::DocumentStore raw(file);
        raw.prepare("UPDATE docs SET data=?1 WHERE name='v2'").bind(1, QByteArray("\x0a\x03\x01garbage", 10)).run();
    }
    const QuerySpec shop = ventesQuery({f("boutique", Op::Eq, "B1"), f("jour", Op::Ge, 0)});
    // 100 is more than the five sales, so the limit drops none of them and only changes the path
    // taken.
    const QuerySpec loaded = ventesQuery({f("boutique", Op::Eq, "B1"), f("jour", Op::Ge, 0)}, {}, 100);  // a limit: loads
    const std::vector<AggregateField> fields{{AggKind::Count, {}, {}}, {AggKind::Sum, "total", {}}};
    // The three reads must stay in this order, because loading the documents is what marks the
    // damaged one. The collection's count is read last but listed first.
    const auto figures = [&](LocalClient& c) {
        const auto rows = await(c.aggregate(shop, fields));
        const auto docs = await(c.aggregate(loaded, fields));
        const auto all = await(c.aggregate(ventesQuery({}), {{AggKind::Count, {}, {}}}));
        return std::vector<Value>{all.get("count"), rows.get("count"), rows.get("sum_total"), docs.get("count"), docs.get("sum_total")};
    };

    auto c = LocalClient::open(file, clock);
    c->addCompositeIndex(byDay);
    // A read while the open's check still runs leaves the marking to a later one: judged after it.
    c->integrity();
    // Unread, nothing can tell it is damaged: the rows count it by its last good values (read
    // first, 5 and 150). Loading the documents finds it and marks it (4 and 130); the
    // collection's count, read last, leaves it out.
    EXPECT_EQ(figures(*c), (std::vector<Value>{Value(4), Value(5), Value(150), Value(4), Value(130)}));
    // Marked in the file: every count and sum leaves it out, this run and the next.
    const std::vector<Value> without{Value(4), Value(4), Value(130), Value(4), Value(130)};
    EXPECT_EQ(figures(*c), without);
    // The old client is let go first; a plain assignment would open the file again before
    // releasing it.
    c.reset();
    c = LocalClient::open(file, clock);
    c->addCompositeIndex(byDay);
    c->integrity();
    EXPECT_EQ(figures(*c), without);
    // A query still reports it; replaced whole, it counts again with its new values.
    EXPECT_EQ(await(c->getQuery(shop, Source::Default)).skipped().size(), 1u);
    Database d(c);
    // The new total of 1 takes the place of the lost 20: 130 + 1 = 131.
    await(d.doc("ventes/v2").set(Map{{"boutique", "B1"}, {"jour", 20261202}, {"total", 1}}));
    EXPECT_EQ(figures(*c), (std::vector<Value>{Value(5), Value(5), Value(131), Value(5), Value(131)}));
}

TEST(LocalClientAggregateFile, AFileFromBeforeTotalsOpensAndFillsThem) {
    platform::SystemClock clock;
    QTemporaryDir dir;
    const QString file = dir.filePath("dorvik.db");
    {
        // No index is declared in this run, so the file holds two sales and no index rows for
        // them.
        Database d(LocalClient::open(file, clock));
        await(d.doc("ventes/v1").set(Map{{"boutique", "B1"}, {"jour", 1}, {"total", 5}}));
        await(d.doc("ventes/v2").set(Map{{"boutique", "B1"}, {"jour", 2}, {"total", 2.5}}));
    }
    {
        store::DocumentStore raw(file);
        // Takes the column away, so the next open has to bring it back before an index with totals
        // can be filled.
        raw.prepare("ALTER TABLE composite_index DROP COLUMN totals").run();
    }
    auto c = LocalClient::open(file, clock);
    c->addCompositeIndex(CompositeIndex{"ventes", {{"boutique", CompositeIndex::Mode::Ascending}, {"jour", CompositeIndex::Mode::Ascending}}, {"total"}});
    const auto snap = await(c->aggregate(ventesQuery({f("boutique", Op::Eq, "B1"), f("jour", Op::Gt, 0)}),
                                         {{AggKind::Count, {}, {}}, {AggKind::Sum, "total", {}}}));
    EXPECT_EQ(c->aggregatesFromIndexRows(), 1);
    // Both sales were written before the index was declared, so 2 and 5 + 2.5 = 7.5 show that its
    // rows and totals were made from stored documents.
    EXPECT_EQ(snap.get("count"), Value(2));
    EXPECT_EQ(snap.get("sum_total"), Value(7.5));
}

TEST(CompositeIndexTotals, RefusedWhereTheyWouldCountADocumentTwice) {
    using M = CompositeIndex::Mode;
    // An array member gives a document a row for each element, so one with two elements would have
    // its total added twice. A total listed twice and the document's name are refused as well,
    // while a nested path such as m.x is accepted.
    EXPECT_EQ(codeOf([] { composite::check(CompositeIndex{"p", {{"a", M::Ascending}, {"t", M::ArrayContains}}, {"n"}}); }),
              Code::InvalidArgument);
    EXPECT_EQ(codeOf([] { composite::check(CompositeIndex{"p", {{"a", M::Ascending}}, {"n", "n"}}); }), Code::InvalidArgument);
    EXPECT_EQ(codeOf([] { composite::check(CompositeIndex{"p", {{"a", M::Ascending}}, {"__name__"}}); }), Code::InvalidArgument);
    EXPECT_EQ(codeOf([] { composite::check(CompositeIndex{"p", {{"a", M::Ascending}}, {"n", "m.x"}}); }), QString());
}

// The TEST_P bodies above run only through this line; the plain TEST cases open files of their own
// and do not depend on it.
DOCDB_ON_EVERY_ENGINE(LocalClientAggregateTest);
