/*
 * Runs queries against composite indexes and compares the documents, in order, with eval::run over
 * the whole collection. produit() generates a collection full of ties, missing fields and mixed
 * kinds, and compositeCases() lists the queries and whether a composite scan must answer each.
 * expectCasesMatch() joins the two; the tests call it after a fill, after writes, after a reopen,
 * after a late declaration and after a run without the indexes. The others cover refused queries
 * and definitions, two queries on the application's own indexes, and the exact bytes of stored
 * keys.
 */
#include "local_client_fixture.h"

#include "app_indexes/application_indexes.h"
#include "docdb/composite_index.h"
#include "docdb/query_eval.h"
#include "docdb/value_codec.h"
#include "support/wait_until.h"


using namespace docdb;

namespace {

using Mode = CompositeIndex::Mode;

// Two shop ids past the length of an index key, alike up to it.
QString longShop(int k) { return QString(1600, QLatin1Char('B')) + QString::number(k); }

// Few distinct stock values (ties at every limit), documents missing the shop, the stock, the
// rank, the lot or the terms, stock and rank values of other kinds (arrays among them, which
// share one key), terms that are not an array, shop ids that share their key.
Map produit(int i) {
    // 37 and 101 share no factor, so names are scattered against ids and repeat every 101
    // documents: p001, p102 and p203 are all n037.
    Map m{{"nom", QStringLiteral("n%1").arg((i * 37) % 101, 3, 10, QLatin1Char('0'))}};
    // The first test that fits wins, so p000 gets "sept" although 37 and 41 divide 0 too. The
    // other multiples of 41 have no rank.
    if (i % 31 == 0) m.insert("rang", "sept");
    else if (i % 37 == 0) m.insert("rang", 2.5);
    else if (i % 41 != 0) m.insert("rang", i % 7);
    if (i % 43 != 0) m.insert("lot", QStringLiteral("L%1").arg(i % 4));
    // The parity of i picks the plain shop and the long one alike: p047, p141 and p235 hold
    // longShop(1), while p094, p188 and p282 hold longShop(0). A query for one must drop the
    // other's documents itself, since the key does not separate them.
    const QString shop = i % 47 == 0 ? longShop(i % 2) : QString(i % 2 ? "B1" : "B2");
    if (i % 11 != 0) m.insert("categorie", Map{{"boutique", Map{{"id", shop}}}});
    // The reals are 2.0, 2.5 and 3.0, so some equal an integer stock. The arrays fall on multiples
    // of 59: p059 gets [1, 3], p177 [0, 2] and p295 [2, 1]. All three are in B1, and by stock
    // descending they must come first, as p295, p059, p177, although their keys are the same.
    if (i % 13 == 0) m.insert("stock", "beaucoup");
    else if (i % 17 == 0) m.insert("stock", 2.0 + 0.5 * (i % 3));
    else if (i % 59 == 0) m.insert("stock", Array{(i / 59) % 3, i % 7});
    else if (i % 19 != 0) m.insert("stock", i % 6);
    // A plain "co" is not an array, so an array-contains filter for "co" must leave p023 out.
    if (i % 23 == 0) m.insert("search_terme", "co");
    else if (i % 29 != 0) m.insert("search_terme", i % 3 == 0 ? Array{"c", "co"} : Array{"c"});
    return m;
}

constexpr int kCount = 300;

// Three digits make the order of paths follow i. The numbers 400 and 401 used further down lie
// past kCount, so those writes create documents.
QString path(int i) { return QStringLiteral("produits/p%1").arg(i, 3, 10, QLatin1Char('0')); }

Filter cf(const char* field, Filter::Op op, Value v) { return Filter{QString::fromUtf8(field), op, std::move(v)}; }

// The application's indexes, plus a (shop, term) index for the array-contains member, and two
// that exercise equality-only and descending keys.
std::vector<CompositeIndex> testIndexes() {
    std::vector<CompositeIndex> all;
    // The cases are planned against the application's own definitions as well as the ones added
    // below.
    for (const auto& table : applicationIndexTables()) all.insert(all.end(), table.composites.begin(), table.composites.end());
    all.push_back({"produits", {{"categorie.boutique.id", Mode::Ascending}, {"search_terme", Mode::ArrayContains}}});
    all.push_back({"produits", {{"rang", Mode::Ascending}, {"categorie.boutique.id", Mode::Ascending}}});
    all.push_back({"produits", {{"rang", Mode::Ascending}, {"nom", Mode::Descending}}});
    // Inequalities on several fields, and an order before the inequality field.
    all.push_back({"produits", {{"categorie.boutique.id", Mode::Ascending}, {"rang", Mode::Ascending}, {"stock", Mode::Ascending}}});
    all.push_back({"produits", {{"categorie.boutique.id", Mode::Ascending}, {"nom", Mode::Descending}, {"stock", Mode::Ascending}}});
    // A range whose rows' keys order the results by the field after it.
    all.push_back({"produits", {{"categorie.boutique.id", Mode::Ascending}, {"stock", Mode::Ascending}, {"nom", Mode::Descending}}});
    // Rows carrying the rank and the stock, which decide the other filters before a document is read.
    all.push_back({"produits", {{"lot", Mode::Ascending}, {"nom", Mode::Descending}}, {"rang", "stock"}});
    return all;
}

struct CompositeCase {
    const char* name;
    QuerySpec spec;
    bool composite;  // whether a composite index must answer it
};

// Takes only filters, order and limit. Cursors and limitToLast are set on the returned spec, and a
// query on another collection replaces the path.
QuerySpec query(std::vector<Filter> filters, std::vector<OrderBy> order = {}, std::optional<qint64> limit = {}) {
    QuerySpec q;
    q.collectionPath = "produits";
    q.filters = std::move(filters);
    q.orderBy = std::move(order);
    q.limit = limit;
    return q;
}

std::vector<CompositeCase> compositeCases() {
    using Op = Filter::Op;
    // B1 means an odd i and "co" a multiple of 3, so together they leave i % 6 == 3, where the
    // numeric stocks are 3, or 2.0 on multiples of 17. The first case thus returns p051, p153 and
    // p255 at 2.0, then p003 and p009 at 3. With a limit of 2 the cut falls among the three at
    // 2.0, and the id decides.
    const auto shop = [](const char* s) { return cf("categorie.boutique.id", Op::Eq, s); };
    const Filter co = cf("search_terme", Op::ArrayContains, "co");
    std::vector<CompositeCase> out = {
        {"low stock", query({shop("B1"), co, cf("stock", Op::Le, 4), cf("stock", Op::Gt, 0)}, {{"stock", false}}, 5), true},
        {"low stock, ties at the limit", query({shop("B1"), co, cf("stock", Op::Le, 4)}, {{"stock", false}}, 2), true},
        {"low stock descending", query({shop("B2"), co, cf("stock", Op::Lt, 5)}, {{"stock", true}}, 7), true},
        {"order only, every kind", query({shop("B2")}, {{"stock", false}}, 60), true},
        {"order only descending", query({shop("B1")}, {{"stock", true}}, 9), true},
        {"arrays first, in their own order", query({shop("B1")}, {{"stock", true}}, 3), true},
        // Two values of one field: nothing can match, so nothing is scanned.
        {"the shop twice, other values", query({shop("B1"), shop("B2")}, {{"stock", false}}, 5), false},
        {"a shop id past the key's length", query({cf("categorie.boutique.id", Op::Eq, longShop(1))}, {{"stock", false}}, 5), true},
        {"range without order", query({shop("B1"), cf("stock", Op::Gt, 2)}, {}, 4), true},
        {"string range", query({shop("B1"), cf("stock", Op::Ge, "a")}, {}, 3), true},
        {"range without limit", query({shop("B1"), cf("stock", Op::Lt, 3)}), true},
        {"inclusive range without limit", query({shop("B2"), cf("stock", Op::Ge, 2), cf("stock", Op::Le, 4)}), true},
        {"range with residual filter", query({shop("B1"), cf("stock", Op::Le, 4), cf("rang", Op::In, Array{1, 2})},
                                             {{"stock", false}}, 5), true},
        {"equality only by id", query({cf("rang", Op::Eq, 3), shop("B1")}, {}, 5), true},
        {"equality only by id descending", query({cf("rang", Op::Eq, 3), shop("B1")}, {{kDocumentIdField, true}}, 5), true},
        {"equality only, no limit", query({cf("rang", Op::Eq, 3), shop("B2")}), true},
        {"descending key, descending order", query({cf("rang", Op::Eq, 2)}, {{"nom", true}}, 6), true},
        {"descending key, ascending order", query({cf("rang", Op::Eq, 2)}, {{"nom", false}}, 6), true},
        {"descending key with a range", query({cf("rang", Op::Eq, 2), cf("nom", Op::Ge, "n050"), cf("nom", Op::Lt, "n090")},
                                              {{"nom", false}}, 4), true},
        {"descending key, inclusive range without limit",
         query({cf("rang", Op::Eq, 4), cf("nom", Op::Gt, "n020"), cf("nom", Op::Le, "n077")}), true},
        {"search by id: the term index walked", query({shop("B1"), co}, {}, 20), true},
        {"search by id descending", query({shop("B2"), co}, {{kDocumentIdField, true}}, 7), true},
        {"search without limit", query({shop("B1"), co}), true},
        {"order on a field outside the index", query({shop("B1")}, {{"nom", false}}, 5), false},
        {"range without the shop", query({cf("stock", Op::Le, 4)}, {{"stock", false}}, 5), false},
        {"two inequalities", query({shop("B1"), cf("stock", Op::Ge, 1), cf("rang", Op::Lt, 4)}), true},
        {"two inequalities, limited", query({shop("B2"), cf("stock", Op::Gt, 1), cf("rang", Op::Ge, 2)}, {}, 5), true},
        {"two inequalities, ordered by the second",
         query({shop("B1"), cf("rang", Op::Gt, 0), cf("stock", Op::Le, 3)}, {{"rang", true}, {"stock", false}}, 6), true},
        {"order before the inequality", query({shop("B2"), cf("stock", Op::Gt, 1)}, {{"nom", true}}, 5), true},
        {"order before the inequality, ascending", query({shop("B1"), cf("stock", Op::Le, 3)}, {{"nom", false}}, 4), true},
        {"order before a not-equal", query({shop("B1"), cf("stock", Op::Ne, 2)}, {{"nom", true}}, 7), true},
        // A range on the key after the equalities, ordered by another field: the range's rows
        // are read, then put in order.
        {"range ordered by another key, inclusive ends",
         query({shop("B1"), cf("stock", Op::Ge, 1), cf("stock", Op::Le, 4)}, {{"nom", true}}, 5), true},
        {"range ordered by another key, exclusive ends",
         query({shop("B2"), cf("stock", Op::Gt, 1), cf("stock", Op::Lt, 4)}, {{"nom", false}}, 6), true},
        {"range of one value ordered by another key, ties at the limit",
         query({shop("B1"), cf("stock", Op::Ge, 2), cf("stock", Op::Le, 2)}, {{"nom", false}}, 3), true},
        {"range at the lowest and highest values", query({shop("B2"), cf("stock", Op::Ge, 0), cf("stock", Op::Le, 5)}, {{"nom", true}}, 40), true},
        {"range across integers and reals", query({shop("B1"), cf("stock", Op::Gt, 2), cf("stock", Op::Le, 3.0)}, {{"nom", true}}, 4), true},
        {"range of strings ordered by another key", query({shop("B1"), cf("stock", Op::Ge, "a")}, {{"nom", false}}, 3), true},
        {"range ordered by another key, no limit", query({shop("B2"), cf("stock", Op::Ge, 1), cf("stock", Op::Lt, 3)}, {{"nom", true}}), true},
        {"range past every value", query({shop("B1"), cf("stock", Op::Gt, 5)}, {{"nom", true}}, 5), true},
        {"range ordered by a field no ranged index holds",
         query({shop("B1"), cf("stock", Op::Ge, 1), cf("stock", Op::Le, 4)}, {{"rang", false}}, 5), true},
        {"descending key ranged, ordered by another key",
         query({shop("B1"), cf("nom", Op::Ge, "n030"), cf("nom", Op::Lt, "n070")}, {{"stock", true}}, 5), true},
        // Filters decided on the rows' totals: numbers of both kinds, and strings or missing
        // values that the rows do not carry; past one read of 64 documents.
        {"totals decide a list of values", query({cf("lot", Op::Eq, "L1"), cf("rang", Op::In, Array{1, 2, 2.5})}, {{"nom", true}}, 6), true},
        {"totals decide a not-equal", query({cf("lot", Op::Eq, "L2"), cf("stock", Op::Ne, 2)}, {{"nom", true}}, 7), true},
        {"totals decide a range on a page", query({cf("lot", Op::Eq, "L1"), cf("rang", Op::Ge, 4)}, {{"nom", true}}, 5), true},
        {"a range the totals hold, without a limit", query({cf("lot", Op::Eq, "L3"), cf("rang", Op::Lt, 2.5)}, {{"nom", true}}), true},
        {"totals decide two filters, whole lot",
         query({cf("lot", Op::Eq, "L0"), cf("stock", Op::Ne, 3), cf("rang", Op::In, Array{0, 1, 3, 4, 5, 6, "sept"})}, {{"nom", false}}, 80), true},
    };
    // The search of the first case counted from the other end: the limit keeps the four last
    // documents at stock 3 instead of starting from those at 2.0.
    QuerySpec last = query({shop("B1"), co, cf("stock", Op::Le, 4)}, {{"stock", false}}, 4);
    last.limitToLast = true;
    out.push_back({"limit to last", last, true});
    // The false leaves out the cursor's own position. Documents at 2 and at 2.0 are both passed
    // over, and the first results are p085 and p289 at 2.5.
    QuerySpec after = query({shop("B1"), cf("stock", Op::Le, 5)}, {{"stock", false}}, 6);
    after.startAt = Cursor{{2}, false};
    out.push_back({"start after a value", after, true});
    // The order has one field, but the first cursor has two values: the path after the stock
    // places it among documents of equal stock. The second cursor gives the stock alone, so it
    // stands for all documents at 4.
    QuerySpec between = query({shop("B2")}, {{"stock", false}}, 8);
    between.startAt = Cursor{{1, path(40)}, true};
    between.endAt = Cursor{{4}, true};
    out.push_back({"cursors with an id", between, true});
    // The range selects by stock while the limit counts by name, so the last four cannot be known
    // from the order of the stock keys.
    QuerySpec rangeLast = query({shop("B2"), cf("stock", Op::Ge, 1), cf("stock", Op::Le, 4)}, {{"nom", true}}, 4);
    rangeLast.limitToLast = true;
    out.push_back({"range ordered by another key, limit to last", rangeLast, true});
    // The cursor's value is a name, because cursors follow the order and not the range: results
    // begin past n040.
    QuerySpec rangeAfter = query({shop("B1"), cf("stock", Op::Ge, 0), cf("stock", Op::Le, 3)}, {{"nom", false}}, 5);
    rangeAfter.startAt = Cursor{{"n040"}, false};
    out.push_back({"range ordered by another key, after a cursor", rangeAfter, true});
    // Going down by stock and stopping short of 1, the last three documents of this search are
    // those at 2.0: p051, p153 and p255.
    QuerySpec lastEnd = query({shop("B1"), co}, {{"stock", true}}, 3);
    lastEnd.limitToLast = true;
    lastEnd.endAt = Cursor{{1}, false};
    out.push_back({"limit to last, descending, end before", lastEnd, true});
    // 2.5 is the rank of p111 and p259, both in lot L3, so the list has to match a real among
    // integers.
    QuerySpec totalsLast = query({cf("lot", Op::Eq, "L3"), cf("rang", Op::In, Array{0, 5, 2.5})}, {{"nom", false}}, 5);
    totalsLast.limitToLast = true;
    out.push_back({"totals decide, limit to last", totalsLast, true});
    return out;
}

class CompositeIndexTest : public ::testing::TestWithParam<Engine> {
protected:
    // Keeps the documents from one open to the next. It is declared before the client, so it is
    // destroyed after it.
    ReopenableStore store{GetParam()};
    std::shared_ptr<LocalClient> client;

    void open(bool declare) {
        // The old client is dropped before the store opens again. With declare false the new one
        // knows no composite index, which the back-fill and stale-index tests need for their
        // writes.
        client.reset();
        client = store.open();
        if (declare)
            for (const auto& index : testIndexes()) client->addCompositeIndex(index);
    }
    // The whole list goes into one commit, and waiting for it means the next query reads the new
    // state.
    void write(std::vector<Write> writes) { await(client->commit(std::move(writes), QString())); }
    void fill() {
        std::vector<Write> writes;
        for (int i = 0; i < kCount; ++i) writes.push_back(Write{Write::Kind::Set, path(i), produit(i), {}});
        write(std::move(writes));
    }
    // Paths are kept in result order, so comparing two lists catches a wrong sequence as well as a
    // wrong set.
    static std::vector<QString> paths(const std::vector<DocumentSnapshot>& docs) {
        std::vector<QString> out;
        for (const auto& d : docs) out.push_back(d.path());
        return out;
    }
    // Every case equals eval over all stored documents, and takes the expected plan.
    void expectCasesMatch(const char* stage) {
        // An unfiltered, unordered read gives the documents to evaluate, so the expected lists do
        // not come from the plans under test. One read serves all cases because none of them
        // writes.
        const QuerySnapshot all = await(client->getQuery(query({}), Source::Default));
        for (const auto& c : compositeCases()) {
            // The count only matters by its growth over this query. It is checked both ways: a
            // case marked false fails if a composite scan does run.
            const qint64 before = client->compositeScanCount();
            const QuerySnapshot got = await(client->getQuery(c.spec, Source::Default));
            EXPECT_EQ(paths(got.docs()), paths(eval::run(c.spec, all.docs()))) << stage << ": " << c.name;
            EXPECT_EQ(client->compositeScanCount() > before, c.composite) << stage << ": " << c.name;
        }
    }
};

// Without a composite index that fits, those forms fail, naming what they need.
TEST_P(CompositeIndexTest, FormsWithoutAFittingIndexFailWithFailedPrecondition) {
    open(true);
    fill();
    using Op = Filter::Op;
    // The first has ranges on two fields and no equality for an index to start from. The other two
    // bring in prix, which no generated document has and which gets its index only further down.
    const std::vector<QuerySpec> refused = {
        query({cf("stock", Op::Gt, 1), cf("rang", Op::Lt, 3)}),
        query({cf("categorie.boutique.id", Op::Eq, "B1"), cf("stock", Op::Gt, 1)}, {{"prix", false}}, 3),
        query({cf("categorie.boutique.id", Op::Eq, "B1"), cf("stock", Op::Gt, 1), cf("prix", Op::Lt, 5)}),
    };
    for (const auto& q : refused) {
        try {
            await(client->getQuery(q, Source::Default));
            // Reached only when the query is answered. It records the failure without leaving the
            // loop, so the remaining queries are still tried.
            ADD_FAILURE() << "served without an index";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), Code::FailedPrecondition);
            EXPECT_TRUE(e.message().contains("'produits'")) << e.message().toStdString();
        }
    }
    // A listener gets the same error.
    std::optional<Error> seen;
    // The error comes through the second callback, possibly after this call has returned, so the
    // test waits until it is set before looking at its code.
    client->listenQuery(refused.front(), MetadataChanges::Exclude, [](const QuerySnapshot&) {}, [&](const Error& e) { seen = e; });
    ASSERT_TRUE(waitUntil([&] { return seen.has_value(); }, "the listener's error"));
    EXPECT_EQ(seen->code(), Code::FailedPrecondition);
    // Declared now, the index answers the query refused a moment ago, and keeps answering it
    // through writes.
    const QuerySpec byShopAndPrice = refused[1];
    client->addCompositeIndex({"produits", {{"categorie.boutique.id", Mode::Ascending}, {"prix", Mode::Ascending},
                                            {"stock", Mode::Ascending}}});
    // In the first round no document has a prix, and ordering by a missing field leaves them all
    // out: 0 results. The writes then give p003 and p005, both in B1, a price and a stock above 1,
    // so the second round finds 2. Those rows can only come from the writes, as the index was
    // declared before them.
    for (int round = 0; round < 2; ++round) {
        const QuerySnapshot all = await(client->getQuery(query({}), Source::Default));
        const QuerySnapshot got = await(client->getQuery(byShopAndPrice, Source::Default));
        EXPECT_EQ(paths(got.docs()), paths(eval::run(byShopAndPrice, all.docs()))) << round;
        EXPECT_EQ(got.size(), round == 0 ? 0 : 2);
        write({Write{Write::Kind::Update, path(3), Map{{"prix", 1}, {"stock", 5}}, {}},
               Write{Write::Kind::Update, path(5), Map{{"prix", 2}, {"stock", 2}}, {}}});
    }
}

TEST_P(CompositeIndexTest, QueriesMatchEvaluationThroughWritesAndReopen) {
    open(true);
    fill();
    expectCasesMatch("filled");
    using FV = Write::Kind;
    // The writes move documents into, out of and within the indexes. p005 goes from 5 to 1, and
    // p007 from the integer 1 to the real 3.5, so its key changes kind as well as value. p010
    // gains "co" and p009 loses it, which adds and removes rows of the array indexes. p400 is new
    // and shares its name with p001.
    write({
        Write{FV::Update, path(1), Map{{"stock", FieldValue::deleteField()}}, {}},            // leaves the index
        Write{FV::Update, path(19), Map{{"stock", 3}}, {}},                                  // enters it
        Write{FV::Update, path(3), Map{{"categorie.boutique.id", "B2"}}, {}},                // changes shop
        Write{FV::Update, path(5), Map{{"stock", FieldValue::increment(-4)}}, {}},
        Write{FV::Update, path(7), Map{{"stock", FieldValue::increment(2.5)}}, {}},
        Write{FV::Update, path(9), Map{{"search_terme", FieldValue::arrayRemove({"co"})}}, {}},
        Write{FV::Update, path(10), Map{{"search_terme", FieldValue::arrayUnion({"co"})}}, {}},
        Write{FV::Update, path(15), Map{{"stock", Array{1, 2}}}, {}},
        Write{FV::Update, path(21), Map{{"categorie", FieldValue::deleteField()}}, {}},
        Write{FV::Update, path(33), Map{{"nom", "zzz"}, {"stock", 0}}, {}},
        Write{FV::Delete, path(27), {}, {}},
        Write{FV::Delete, path(45), {}, {}},
        Write{FV::Set, path(400), produit(1), {}},
    });
    expectCasesMatch("after writes");
    // The same indexes are declared again over rows already in the store, and the answers must be
    // the same as before the reopen.
    open(true);
    expectCasesMatch("reopened");
}

TEST_P(CompositeIndexTest, IndexDeclaredAfterDocumentsIsBackFilled) {
    open(false);
    fill();
    // The documents came first and nothing is written afterwards, so these indexes can only get
    // their rows from what is already stored.
    for (const auto& index : testIndexes()) client->addCompositeIndex(index);
    expectCasesMatch("back-filled");
}

TEST_P(CompositeIndexTest, WritesOfARunWithoutTheIndexDoNotLeaveItStale) {
    open(true);
    fill();
    open(false);
    // One write of each sort while no composite index is declared: p401 is added, p002 goes from
    // stock 2 to 1, and p004 is deleted. Rows kept from the first run would miss p401, place p002
    // wrongly and still list p004.
    write({Write{Write::Kind::Set, path(401), produit(3), {}}, Write{Write::Kind::Update, path(2), Map{{"stock", 1}}, {}},
           Write{Write::Kind::Delete, path(4), {}, {}}});
    open(true);
    expectCasesMatch("declared again");
}

TEST_P(CompositeIndexTest, RejectsMalformedDefinitions) {
    open(false);
    // Each definition breaks one rule and is otherwise ordinary, so a refusal points to that rule.
    // The last one shows that a field may not come back even in another direction.
    const std::vector<std::pair<const char*, CompositeIndex>> bad = {
        {"no fields", {"produits", {}}},
        {"a path as collection id", {"boutiques/b1/produits", {{"stock", Mode::Ascending}}}},
        {"two array members", {"produits", {{"a", Mode::ArrayContains}, {"b", Mode::ArrayContains}}}},
        {"a field twice", {"produits", {{"a", Mode::Ascending}, {"a", Mode::Descending}}}},
    };
    for (const auto& [name, index] : bad)
        EXPECT_EQ(codeOf([&] { client->addCompositeIndex(index); }), "invalid-argument") << name;
}

// The restaurant floor reads one shop's bookings of one day: the application's own index serves it.
TEST_P(CompositeIndexTest, ADaysBookingsOfAShopRunOnTheApplicationsIndex) {
    client = store.open();
    // Only the application's indexes are declared here, none of the additions in testIndexes(), so
    // the scan counted at the end has to run on one of them.
    for (const auto& table : applicationIndexTables())
        for (const auto& index : table.composites) client->addCompositeIndex(index);
    const QDateTime day(QDate(2026, 3, 10), QTime(0, 0));
    std::vector<Write> writes;
    for (int i = 0; i < 60; ++i) {
        // Bookings are three hours apart around midnight of the day, which is i = 30. That day
        // holds i = 30 to 37, and i = 38 is already the next midnight, which the exclusive upper
        // bound leaves out.
        const Map r{{"boutique", Map{{"id", i % 3 ? "B1" : "B2"}}}, {"date_heure", day.addSecs(qint64(i - 30) * 3 * 3600)}};
        writes.push_back(Write{Write::Kind::Set, QStringLiteral("reservations/r%1").arg(i, 2, 10, QLatin1Char('0')), r, {}});
    }
    write(std::move(writes));
    using Op = Filter::Op;
    QuerySpec q;
    q.collectionPath = "reservations";
    q.filters = {cf("boutique.id", Op::Eq, "B1"), cf("date_heure", Op::Ge, day), cf("date_heure", Op::Lt, day.addDays(1))};
    QuerySpec everything;
    everything.collectionPath = "reservations";
    const QuerySnapshot all = await(client->getQuery(everything, Source::Default));
    const qint64 before = client->compositeScanCount();
    const QuerySnapshot got = await(client->getQuery(q, Source::Default));
    EXPECT_EQ(paths(got.docs()), paths(eval::run(q, all.docs())));
    // Of i = 30 to 37, the multiples of 3 go to B2, which leaves r31, r32, r34, r35 and r37.
    EXPECT_EQ(got.size(), 5);
    EXPECT_GT(client->compositeScanCount(), before);
}

// The order list of one day, newest first, on the application's indexes: a day far back, the
// first and last days, a day without orders and two days answer as eval over every order.
TEST_P(CompositeIndexTest, ADaysOrdersOfAShopListNewestFirstAtEveryDay) {
    client = store.open();
    declareApplicationIndexes(*client);
    const QDate first(2026, 1, 1);
    std::vector<Write> writes;
    for (int i = 0; i < 240; ++i) {
        // Six orders a day over 40 days, except that c007, c047, c087, c127, c167 and c207 go back
        // to the first day. Ids and dates then disagree there, so a list in id order would not
        // pass for one by date.
        const QDate day = first.addDays(i % 40 == 7 ? 0 : i / 6);
        const QDateTime at(day, QTime(8 + i % 6, (i * 13) % 60));
        // The day is stored twice: as a date and time for the order, and as a number for the
        // range, so 1 January 2026 is 20260101.
        const Map order{{"boutique", Map{{"id", i % 4 ? "B1" : "B2"}}}, {"pro_format", i % 9 == 0}, {"trashed", i % 15 == 0},
                        {"date_commande", at}, {"date_only", qint64(day.year() * 10000 + day.month() * 100 + day.day())}};
        writes.push_back(Write{Write::Kind::Set, QStringLiteral("commandes/c%1").arg(i, 3, 10, QLatin1Char('0')), order, {}});
    }
    write(std::move(writes));
    QuerySpec everything;
    everything.collectionPath = "commandes";
    const QuerySnapshot all = await(client->getQuery(everything, Source::Default));
    using Op = Filter::Op;
    // Must build the number the same way as date_only above, or the ranges would match nothing.
    // Day 39 is 9 February, so 20260209: the numbers skip at a month's end but keep their order.
    const auto dayKey = [&](int d) { const QDate x = first.addDays(d); return qint64(x.year() * 10000 + x.month() * 100 + x.day()); };
    struct Day {
        int from, to;
        std::optional<qint64> limit;
    };
    // Day 2 holds c012 to c017; without the other shop and the trashed c015 it lists c017, c014,
    // c013. Day 39 has four that fit, c235, c237, c238 and c239, and its limit of 3 drops the
    // oldest. Day 45 lies past the last order and must come back empty.
    for (const Day& d : {Day{2, 2, 20}, Day{0, 0, 20}, Day{39, 39, 3}, Day{45, 45, 20}, Day{10, 11, 4}, Day{5, 5, {}}, Day{0, 39, 8}}) {
        QuerySpec q = query({cf("boutique.id", Op::Eq, "B1"), cf("pro_format", Op::Eq, false), cf("trashed", Op::Eq, false),
                             cf("date_only", Op::Ge, dayKey(d.from)), cf("date_only", Op::Le, dayKey(d.to))},
                            {{"date_commande", true}}, d.limit);
        // query() has filled in "produits", so the path is replaced before the spec is used.
        q.collectionPath = "commandes";
        const QuerySnapshot got = await(client->getQuery(q, Source::Default));
        EXPECT_EQ(paths(got.docs()), paths(eval::run(q, all.docs()))) << "days " << d.from << " to " << d.to;
    }
}

// Without this the TEST_P bodies above would not run; each is repeated for the engines that
// testEngines() returns.
INSTANTIATE_TEST_SUITE_P(Engines, CompositeIndexTest, ::testing::ValuesIn(testEngines()), engineName);

}  // namespace

// The bytes of a key component as files hold them: zero bytes escaped, a two-byte end, every
// byte inverted for a descending field. Rows already written are found by these bytes.
TEST(CompositeKeyBytes, ComponentsKeepTheirStoredForm) {
    struct Case {
        QByteArray sortKey;
        bool descending;
        QByteArray stored;
    };
    // A zero byte becomes 00 ff and the end is 00 01, so the end sorts below an escaped zero and
    // "ab" comes before "ab" followed by a zero byte. Descending, a single zero is first written
    // 00 ff 00 01 and then inverted to ff 00 ff fe. The lengths are given because the literals
    // contain zero bytes, and the literals are split because \x00b would be read as a single
    // escape.
    const std::vector<Case> cases = {
        {QByteArray(), false, QByteArray("\x00\x01", 2)},
        {QByteArray("ab"), false, QByteArray("ab\x00\x01", 4)},
        {QByteArray("a\x00" "b\x00", 4), false, QByteArray("a\x00\xff" "b\x00\xff\x00\x01", 8)},
        {QByteArray("\x00", 1), true, QByteArray("\xff\x00\xff\xfe", 4)},
        {QByteArray("ab"), true, QByteArray("\x9e\x9d\xff\xfe", 4)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(composite::component(c.sortKey, c.descending), c.stored) << c.sortKey.toHex().constData();
    // Appended after another field's component, as a key of several fields is built: each
    // field's bytes as alone, the second's inversion not reaching into the first.
    for (const bool descending : {false, true}) {
        // The first field is descending in both rounds and only the second changes, so an
        // inversion that covers the whole key instead of one component shows in either round.
        const CompositeIndex index{"c", {{"a", Mode::Descending}, {"b", descending ? Mode::Descending : Mode::Ascending}}, {}};
        const Map doc{{"a", "xy"}, {"b", 7}};
        // Neither field is an array member, so the document has exactly one key, the two
        // components joined with nothing between them.
        const auto keys = composite::keysOf(index, doc);
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0], composite::component(codec::sortKey(Value("xy")), true) +
                               composite::component(codec::sortKey(Value(7)), descending));
    }
}
