/*
 * Exercises the query evaluator on hand-written documents and queries, with no store or server
 * behind it: what comes back is a verdict, an error code or an ordered list. The first tests pin
 * one rule at a time, namely filter matching, collection membership, validation and effective
 * order, mostly through tables whose case name is printed on failure. The tests on the
 * QueryEvalRun fixture then pass a scrambled document list through eval::run, where collection,
 * filters, order, cursors and limit act together. Their expected lists rest on the order rule
 * pinned before them: explicit fields, then inequality fields, then the document id. The shared
 * constants are never modified, so the tests don't depend on their order.
 */
#include "docdb/query_eval.h"

#include <gtest/gtest.h>

#include <limits>

using namespace docdb;
using Op = Filter::Op;

namespace {

// In C++ NaN compares unequal to itself, so the evaluator needs its own rule for it. The cases
// below fix that rule: equal to NaN under Eq, different from 3 under Ne, and outside the three
// range comparisons tried.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One document with a value for each situation the filters must tell apart: integers beside
// doubles, a stored null (remise), nested maps, and arrays of one type or several. The key
// "absent" is deliberately not here: cases naming it test a missing field, which must behave
// differently from remise. Changing a value here shifts the expected results of several tables.
const Map kProduit{
    {"nom", "Coca"},
    {"stock", 5},
    {"prix", 1000.0},
    {"zero", 0},
    {"ratio", kNaN},
    {"remise", Value()},
    {"categorie", Map{{"id", "C1"}, {"boutique", Map{{"id", "B1"}}}}},
    {"search_terme", Array{"c", "co", "coc", "coca"}},
    {"lots", Array{1, 2.5, "x"}},
};

struct FilterCase {
    const char* name;
    Filter filter;
    bool expected;
};

// Base query with no filter, order, cursor or limit set here; tests add just what they examine.
QuerySpec produits() {
    QuerySpec q;
    q.collectionPath = "produits";
    return q;
}

DocumentSnapshot doc(const QString& path, Map data) { return DocumentSnapshot(path, std::move(data), {}); }

// Keeps the order of the documents, so a comparison checks sorting as well as selection. The
// parent path is lost: two documents in different collections can give the same id, which is why
// the collection group test also compares full paths.
QStringList ids(const std::vector<DocumentSnapshot>& docs) {
    QStringList out;
    for (const auto& d : docs) out << d.id();
    return out;
}

// Turns validation into a value a table can hold: the code of the Error thrown, or "ok" when
// validate returns normally. An exception of another type isn't caught and fails the test.
QString errorCode(const QuerySpec& q) {
    try {
        eval::validate(q);
    } catch (const Error& e) {
        return e.code();
    }
    return "ok";
}

}  // namespace

TEST(QueryEvalFilter, OperatorsAgainstOneDocument) {
    // Ne and NotIn need a field that is present and not null, so "absent" and remise fail them
    // even though they differ from the operand. A null inside a NotIn list makes the filter match
    // nothing: C1 is not in {C0, null}, yet the result is false. Eq and In, by contrast, do match
    // a stored null. Numbers compare across int and double, but never with text.
    const std::vector<FilterCase> cases = {
        {"eq text", {"nom", Op::Eq, "Coca"}, true},
        {"eq other text", {"nom", Op::Eq, "Fanta"}, false},
        {"eq dotted path", {"categorie.boutique.id", Op::Eq, "B1"}, true},
        {"eq dotted path through a non-map", {"nom.x", Op::Eq, "Coca"}, false},
        {"eq int equals double", {"zero", Op::Eq, 0.0}, true},
        {"eq double equals int", {"prix", Op::Eq, 1000}, true},
        {"eq NaN equals NaN", {"ratio", Op::Eq, kNaN}, true},
        {"eq null matches a stored null", {"remise", Op::Eq, Value()}, true},
        {"eq null does not match a missing field", {"absent", Op::Eq, Value()}, false},
        {"eq number never equals text", {"stock", Op::Eq, "5"}, false},
        {"ne other value", {"nom", Op::Ne, "Fanta"}, true},
        {"ne same value", {"nom", Op::Ne, "Coca"}, false},
        {"ne missing field", {"absent", Op::Ne, "x"}, false},
        {"ne stored null", {"remise", Op::Ne, 3}, false},
        {"ne null keeps present values", {"nom", Op::Ne, Value()}, true},
        {"ne NaN against NaN", {"ratio", Op::Ne, kNaN}, false},
        {"ne number against NaN field", {"ratio", Op::Ne, 3}, true},
        {"lt", {"stock", Op::Lt, 6}, true},
        {"lt equal bound", {"stock", Op::Lt, 5}, false},
        {"le equal bound", {"stock", Op::Le, 5}, true},
        {"le double bound on int", {"stock", Op::Le, 5.0}, true},
        {"gt", {"stock", Op::Gt, 4.5}, true},
        {"gt equal bound", {"stock", Op::Gt, 5}, false},
        {"ge", {"stock", Op::Ge, 5}, true},
        {"range on numbers never matches text", {"nom", Op::Gt, 0}, false},
        {"range on text never matches numbers", {"stock", Op::Lt, "zzz"}, false},
        {"range on text", {"nom", Op::Ge, "Co"}, true},
        {"range NaN field", {"ratio", Op::Le, 1e308}, false},
        {"range NaN bound", {"stock", Op::Ge, kNaN}, false},
        {"range NaN against NaN", {"ratio", Op::Ge, kNaN}, false},
        {"range on missing field", {"absent", Op::Gt, 0}, false},
        {"range on null", {"remise", Op::Ge, Value()}, false},
        {"array-contains", {"search_terme", Op::ArrayContains, "co"}, true},
        {"array-contains absent element", {"search_terme", Op::ArrayContains, "ca"}, false},
        {"array-contains by number", {"lots", Op::ArrayContains, 2.5}, true},
        {"array-contains int equals double", {"lots", Op::ArrayContains, 1.0}, true},
        {"array-contains on a non-array", {"nom", Op::ArrayContains, "Coca"}, false},
        {"array-contains-any", {"search_terme", Op::ArrayContainsAny, Array{"zz", "coc"}}, true},
        {"array-contains-any none", {"search_terme", Op::ArrayContainsAny, Array{"zz", "yy"}}, false},
        {"array-contains-any on a non-array", {"nom", Op::ArrayContainsAny, Array{"Coca"}}, false},
        {"in", {"categorie.id", Op::In, Array{"C0", "C1"}}, true},
        {"in none", {"categorie.id", Op::In, Array{"C0", "C2"}}, false},
        {"in empty", {"categorie.id", Op::In, Array{}}, false},
        {"in whole array", {"search_terme", Op::In, Array{Array{"c", "co", "coc", "coca"}}}, true},
        {"in with null matches stored null", {"remise", Op::In, Array{Value()}}, true},
        {"not-in", {"categorie.id", Op::NotIn, Array{"C0", "C2"}}, true},
        {"not-in listed", {"categorie.id", Op::NotIn, Array{"C1"}}, false},
        {"not-in missing field", {"absent", Op::NotIn, Array{"C1"}}, false},
        {"not-in stored null", {"remise", Op::NotIn, Array{1}}, false},
        {"not-in with null in the list", {"categorie.id", Op::NotIn, Array{"C0", Value()}}, false},
        {"not-in with only null", {"stock", Op::NotIn, Array{Value()}}, false},
        {"eq map in another key order", {"categorie", Op::Eq, Map{{"boutique", Map{{"id", "B1"}}}, {"id", "C1"}}}, true},
        {"in map in another key order", {"categorie", Op::In, Array{Map{{"boutique", Map{{"id", "B1"}}}, {"id", "C1"}}}}, true},
        {"eq map with another value", {"categorie", Op::Eq, Map{{"boutique", Map{{"id", "B2"}}}, {"id", "C1"}}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval::matchesFilter(c.filter, "produits/p1", kProduit), c.expected) << c.name;
}

// The id comes from the path, not from a field: the document data passed here is empty. An operand
// may be the bare id, the full path or a reference. Comparison is textual, so "p5" is not below
// "p10", because '5' sorts after '1'.
TEST(QueryEvalFilter, DocumentIdComparesAsTextOrFullPath) {
    const QString path = "boutiques/B1/produits/p5";
    const std::vector<FilterCase> cases = {
        {"id eq", {kDocumentIdField, Op::Eq, "p5"}, true},
        {"id eq other", {kDocumentIdField, Op::Eq, "p6"}, false},
        {"full path eq", {kDocumentIdField, Op::Eq, "boutiques/B1/produits/p5"}, true},
        {"full path of another parent", {kDocumentIdField, Op::Eq, "boutiques/B2/produits/p5"}, false},
        {"reference eq", {kDocumentIdField, Op::Eq, Value::reference(path)}, true},
        {"id range", {kDocumentIdField, Op::Gt, "p4"}, true},
        {"id range is text-wise", {kDocumentIdField, Op::Lt, "p10"}, false},
        {"id range against a number", {kDocumentIdField, Op::Gt, 1}, false},
        {"id ne", {kDocumentIdField, Op::Ne, "p4"}, true},
        {"id in", {kDocumentIdField, Op::In, Array{"p1", "p5"}}, true},
        {"id in full paths", {kDocumentIdField, Op::In, Array{"boutiques/B2/produits/p5"}}, false},
        {"id not-in", {kDocumentIdField, Op::NotIn, Array{"p5"}}, false},
        {"id not-in with null", {kDocumentIdField, Op::NotIn, Array{"p4", Value()}}, false},
        {"id array-contains", {kDocumentIdField, Op::ArrayContains, "p5"}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(eval::matchesFilter(c.filter, path, {}), c.expected) << c.name;
}

TEST(QueryEvalMatches, AllFiltersAndEveryOrderedFieldPresent) {
    QuerySpec q = produits();
    q.filters = {{"categorie.boutique.id", Op::Eq, "B1"}, {"search_terme", Op::ArrayContains, "co"}};
    EXPECT_TRUE(eval::matches(q, "produits/p1", kProduit));
    // The two earlier filters still hold; stock is 5, so this third one fails alone and must be
    // enough to reject the document.
    q.filters.push_back({"stock", Op::Gt, 10});
    EXPECT_FALSE(eval::matches(q, "produits/p1", kProduit));

    QuerySpec ordered = produits();
    ordered.orderBy = {{"remise"}};  // present though null: kept, nulls sort first
    EXPECT_TRUE(eval::matches(ordered, "produits/p1", kProduit));
    // kProduit has no such field. Ordering by a field therefore also selects: a document without
    // it is left out, with no filter involved.
    ordered.orderBy = {{"date_peremption"}};
    EXPECT_FALSE(eval::matches(ordered, "produits/p1", kProduit));
    // The id can be ordered on even for a document with no data, since the path supplies it.
    ordered.orderBy = {{kDocumentIdField}};
    EXPECT_TRUE(eval::matches(ordered, "produits/p1", {}));
}

// Without the group flag the collection path must be the document's whole parent path, so
// produits/p2/cles_digitales/k1 is not under produits/p1/cles_digitales. With the flag, only the
// name of the immediate collection counts, at whatever depth, a root collection included. An
// ancestor's name isn't enough: k1 under produits/p1/cles_digitales is not in the group
// "produits".
TEST(QueryEvalCollection, DirectChildrenOrCollectionGroup) {
    struct Case {
        const char* collection;
        bool group;
        const char* path;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"produits", false, "produits/p1", true},
        {"produits", false, "produits/p1/cles_digitales/k1", false},
        {"produits", false, "boutiques/B1/produits/p1", false},
        {"produits/p1/cles_digitales", false, "produits/p1/cles_digitales/k1", true},
        {"produits/p1/cles_digitales", false, "produits/p2/cles_digitales/k1", false},
        {"cles_digitales", true, "produits/p1/cles_digitales/k1", true},
        {"cles_digitales", true, "cles_digitales/k1", true},
        {"cles_digitales", true, "produits/p1", false},
        {"produits", true, "produits/p1/cles_digitales/k1", false},
    };
    for (const auto& c : cases) {
        QuerySpec q;
        q.collectionPath = c.collection;
        q.collectionGroup = c.group;
        EXPECT_EQ(eval::inCollection(q, c.path), c.expected) << c.collection << " " << c.path;
    }
}

TEST(QueryEvalValidate, RefusesQueriesTheDatabaseCannotServe) {
    auto with = [](std::vector<Filter> filters, std::vector<OrderBy> order = {}) {
        QuerySpec q = produits();
        q.filters = std::move(filters);
        q.orderBy = std::move(order);
        return q;
    };
    // Lists on both sides of the size limit: 30 values are accepted, 31 refused. The copy is taken
    // after the loop, so the second list is the first plus one element.
    Array thirty, thirtyOne;
    for (int i = 0; i < 30; ++i) thirty.push_back(i);
    thirtyOne = thirty;
    thirtyOne.push_back(30);

    struct Case {
        const char* name;
        QuerySpec query;
        const char* code;
    };
    std::vector<Case> cases = {
        {"plain", with({{"stock", Op::Gt, 0}, {"stock", Op::Le, 10}}, {{"stock"}}), "ok"},
        // Valid; the planner asks for a composite index.
        {"inequalities on two fields", with({{"stock", Op::Gt, 0}, {"prix", Op::Lt, 5}}), "ok"},
        {"ne and range on two fields", with({{"nom", Op::Ne, "x"}, {"prix", Op::Lt, 5}}), "ok"},
        {"first order is not the inequality field", with({{"stock", Op::Gt, 0}}, {{"nom"}, {"stock"}}), "ok"},
        {"order after the inequality field", with({{"stock", Op::Gt, 0}}, {{"stock"}, {"nom"}}), "ok"},
        {"ne with not-in", with({{"nom", Op::Ne, "x"}, {"nom", Op::NotIn, Array{"y"}}}), "invalid-argument"},
        {"in with not-in", with({{"a", Op::In, Array{1}}, {"b", Op::NotIn, Array{2}}}), "invalid-argument"},
        {"two array-contains", with({{"a", Op::ArrayContains, 1}, {"b", Op::ArrayContains, 2}}),
         "invalid-argument"},
        {"array-contains with array-contains-any",
         with({{"a", Op::ArrayContains, 1}, {"b", Op::ArrayContainsAny, Array{2}}}), "invalid-argument"},
        {"array-contains with in", with({{"a", Op::ArrayContains, 1}, {"b", Op::In, Array{2}}}), "ok"},
        {"in of 30", with({{"a", Op::In, thirty}}), "ok"},
        {"in of 31", with({{"a", Op::In, thirtyOne}}), "invalid-argument"},
        {"not-in of 31", with({{"a", Op::NotIn, thirtyOne}}), "invalid-argument"},
        {"array-contains-any of 31", with({{"a", Op::ArrayContainsAny, thirtyOne}}), "invalid-argument"},
        {"in without an array", with({{"a", Op::In, 3}}), "invalid-argument"},
    };
    // Limits and cursors are outside what the lambda sets, so these queries are built by hand.
    // Each push_back stores a copy, which lets last and cursor be altered and reused for the next
    // case without changing those already in the table.
    QuerySpec negative = produits();
    negative.limit = -1;
    cases.push_back({"negative limit", negative, "invalid-argument"});
    QuerySpec zero = produits();
    zero.limit = 0;
    cases.push_back({"zero limit", zero, "ok"});
    QuerySpec last = produits();
    last.limit = 3;
    last.limitToLast = true;
    cases.push_back({"limit-to-last without order", last, "invalid-argument"});
    last.orderBy = {{"nom"}};
    cases.push_back({"limit-to-last with order", last, "ok"});
    QuerySpec cursor = produits();
    cursor.orderBy = {{"nom"}};
    // Ordering by nom gives two positions, nom then the id, so two cursor values fit. The third
    // value in the next case has nothing to compare with and is refused.
    cursor.startAt = Cursor{{"a", "p1"}, true};
    cases.push_back({"cursor of order plus id", cursor, "ok"});
    cursor.startAt = Cursor{{"a", "p1", 3}, true};
    cases.push_back({"cursor longer than the order", cursor, "invalid-argument"});
    // There is no explicit order, yet two cursor values are accepted: the filter on stock implies
    // the order stock, then id, and the cursor is measured against that effective order.
    QuerySpec implied = with({{"stock", Op::Gt, 0}});
    implied.endAt = Cursor{{5, "p1"}, false};
    cases.push_back({"cursor over the implied inequality order", implied, "ok"});

    for (const auto& c : cases) EXPECT_EQ(errorCode(c.query), QString(c.code)) << c.name;
}

// Inequality fields missing from the explicit order are appended once each, sorted by name, and
// the id closes the list unless already present. Added fields take the direction of the last
// explicit one, or ascending if there is none. So nom descending with stock > 0 gives nom, stock
// and id, all descending. Equality filters add nothing.
TEST(QueryEvalOrder, EffectiveOrderAddsInequalityFieldThenId) {
    struct Case {
        const char* name;
        std::vector<Filter> filters;
        std::vector<OrderBy> order;
        std::vector<std::pair<QString, bool>> expected;
    };
    const std::vector<Case> cases = {
        {"none", {}, {}, {{kDocumentIdField, false}}},
        {"explicit descending", {}, {{"nom", true}}, {{"nom", true}, {kDocumentIdField, true}}},
        {"last explicit direction wins", {}, {{"a", true}, {"b", false}},
         {{"a", true}, {"b", false}, {kDocumentIdField, false}}},
        {"inequality only", {{"stock", Op::Le, 10}}, {}, {{"stock", false}, {kDocumentIdField, false}}},
        {"inequality already first", {{"stock", Op::Le, 10}}, {{"stock", true}},
         {{"stock", true}, {kDocumentIdField, true}}},
        {"equality adds nothing", {{"nom", Op::Eq, "x"}}, {}, {{kDocumentIdField, false}}},
        {"inequalities on two fields, by name", {{"stock", Op::Gt, 0}, {"prix", Op::Lt, 5}, {"stock", Op::Lt, 9}}, {},
         {{"prix", false}, {"stock", false}, {kDocumentIdField, false}}},
        {"order before the inequality", {{"stock", Op::Gt, 0}}, {{"nom", true}},
         {{"nom", true}, {"stock", true}, {kDocumentIdField, true}}},
        {"id ordered explicitly", {}, {{kDocumentIdField, true}}, {{kDocumentIdField, true}}},
    };
    for (const auto& c : cases) {
        QuerySpec q = produits();
        q.filters = c.filters;
        q.orderBy = c.order;
        std::vector<std::pair<QString, bool>> got;
        // Reduced to field and direction pairs, which compare with == and can be written directly
        // in the table.
        for (const auto& o : eval::effectiveOrder(q)) got.emplace_back(o.field, o.descending);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// Holds eight documents in scrambled order, so a correct result can't come from insertion order.
// p6 has no stock and drops out once stock is ordered on; the last two lie outside the collection
// and must not appear in its results. p3 stores 10 and p5 stores 10.0, so their tie also depends
// on int and double comparing equal. GoogleTest builds a new fixture for each test, so the list
// starts fresh.
class QueryEvalRun : public ::testing::Test {
protected:
    // Stock ties between p2/p4 and p3/p5 make the id tie-break visible.
    std::vector<DocumentSnapshot> docs = {
        doc("produits/p3", {{"stock", 10}, {"nom", "c"}}),
        doc("produits/p1", {{"stock", 0}, {"nom", "a"}}),
        doc("produits/p5", {{"stock", 10.0}, {"nom", "e"}}),
        doc("produits/p2", {{"stock", 3}, {"nom", "b"}}),
        doc("produits/p4", {{"stock", 3}}),
        doc("produits/p6", {{"nom", "f"}}),
        doc("produits/p1/cles_digitales/k1", {{"stock", 1}}),
        doc("autres/p0", {{"stock", 1}}),
    };
    // Five documents can survive this order: p1, p2, p4, p3, p5 ascending. The cursor and limit
    // expectations are all cut from that sequence or its exact reverse.
    QuerySpec byStock(bool descending = false) {
        QuerySpec q = produits();
        q.orderBy = {{"stock", descending}};
        return q;
    }
};

TEST_F(QueryEvalRun, SortsLeavesOutAndBreaksTiesById) {
    EXPECT_EQ(ids(eval::run(produits(), docs)), QStringList({"p1", "p2", "p3", "p4", "p5", "p6"}));
    EXPECT_EQ(ids(eval::run(byStock(), docs)), QStringList({"p1", "p2", "p4", "p3", "p5"}));
    // The id tie-break follows the direction of the order, so ties are reversed too: p5 comes
    // before p3, and p4 before p2.
    EXPECT_EQ(ids(eval::run(byStock(true), docs)), QStringList({"p5", "p3", "p4", "p2", "p1"}));
    // No order is given, but the range on stock implies one: p4 (3) comes before p3 (10), which
    // sorting by id alone would reverse. The bounds drop p1 at 0 and keep p5 at 10.0.
    QuerySpec range = produits();
    range.filters = {{"stock", Op::Gt, 0}, {"stock", Op::Le, 10}};
    EXPECT_EQ(ids(eval::run(range, docs)), QStringList({"p2", "p4", "p3", "p5"}));
}

// The flag in a cursor says whether documents equal to it are kept, for a start as for an end. A
// cursor shorter than the order compares just its leading values: {3} ties with both p2 and p4, so
// an exclusive start skips both, whereas {3, "p2"} skips p2 alone. "After" means later in query
// order, so a descending start past 10 goes on to p4. An empty cursor cuts nothing, even when
// exclusive.
TEST_F(QueryEvalRun, CursorsCompareTuplesAndPrefixes) {
    struct Case {
        const char* name;
        bool descending;
        std::optional<Cursor> start, end;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"startAt value", false, Cursor{{3}, true}, {}, {"p2", "p4", "p3", "p5"}},
        {"startAfter value skips every tie", false, Cursor{{3}, false}, {}, {"p3", "p5"}},
        {"startAfter value and id", false, Cursor{{3, "p2"}, false}, {}, {"p4", "p3", "p5"}},
        {"startAt value and id", false, Cursor{{3, "p4"}, true}, {}, {"p4", "p3", "p5"}},
        {"endAt value", false, {}, Cursor{{3}, true}, {"p1", "p2", "p4"}},
        {"endBefore value", false, {}, Cursor{{3}, false}, {"p1"}},
        {"endBefore value and id", false, {}, Cursor{{10, "p5"}, false}, {"p1", "p2", "p4", "p3"}},
        {"between", false, Cursor{{0, "p1"}, false}, Cursor{{10, "p3"}, true}, {"p2", "p4", "p3"}},
        {"int cursor meets double value", false, Cursor{{10.0, "p3"}, false}, {}, {"p5"}},
        {"descending startAfter", true, Cursor{{10}, false}, {}, {"p4", "p2", "p1"}},
        {"descending endAt value and id", true, {}, Cursor{{3, "p4"}, true}, {"p5", "p3", "p4"}},
        {"empty cursor keeps all", false, Cursor{{}, false}, {}, {"p1", "p2", "p4", "p3", "p5"}},
    };
    for (const auto& c : cases) {
        // A new query for each case, so no cursor carries over from the one before.
        QuerySpec q = byStock(c.descending);
        q.startAt = c.start;
        q.endAt = c.end;
        EXPECT_EQ(ids(eval::run(q, docs)), c.expected) << c.name;
    }
}

TEST_F(QueryEvalRun, LimitAndLimitToLastKeepQueryOrder) {
    QuerySpec q = byStock();
    q.limit = 2;
    EXPECT_EQ(ids(eval::run(q, docs)), QStringList({"p1", "p2"}));
    // Takes the last two of p1, p2, p4, p3, p5 and returns them in query order, p3 then p5, not
    // reversed.
    q.limitToLast = true;
    EXPECT_EQ(ids(eval::run(q, docs)), QStringList({"p3", "p5"}));
    // Zero means no documents, not an absent limit. A limit larger than the result, as with 50
    // below, returns the five that match.
    q.limit = 0;
    EXPECT_TRUE(eval::run(q, docs).empty());
    q.limit = 50;
    EXPECT_EQ(eval::run(q, docs).size(), 5u);
    // Limit applies after the cursor.
    q.limitToLast = false;
    q.limit = 1;
    // The cursor leaves p4, p3, p5 and the limit keeps p4. If the limit were applied first, p1
    // alone would remain and the cursor would then remove it, giving an empty result.
    q.startAt = Cursor{{3, "p2"}, false};
    EXPECT_EQ(ids(eval::run(q, docs)), QStringList({"p4"}));
}

// In a collection group the id position holds the full path, since bare ids may repeat under
// different parents. That is why k9 under p1 sorts before k1 under p2. The document produits/p1 is
// there to be left out.
TEST_F(QueryEvalRun, CollectionGroupOrdersByFullPath) {
    std::vector<DocumentSnapshot> keys = {
        doc("produits/p2/cles_digitales/k1", {{"n", 1}}),
        doc("produits/p1/cles_digitales/k9", {{"n", 1}}),
        doc("produits/p1/cles_digitales/k2", {{"n", 1}}),
        doc("cles_digitales/k5", {{"n", 1}}),
        doc("produits/p1", {{"n", 1}}),
    };
    QuerySpec q;
    q.collectionPath = "cles_digitales";
    q.collectionGroup = true;
    QStringList paths;
    for (const auto& d : eval::run(q, keys)) paths << d.path();
    EXPECT_EQ(paths, QStringList({"cles_digitales/k5", "produits/p1/cles_digitales/k2",
                                  "produits/p1/cles_digitales/k9", "produits/p2/cles_digitales/k1"}));
    // With no explicit order, the cursor's single value falls on the id position and must be a
    // full path. What follows k9 under p1 is k1 under p2.
    q.startAt = Cursor{{"produits/p1/cles_digitales/k9"}, false};
    EXPECT_EQ(ids(eval::run(q, keys)), QStringList({"k1"}));
    // Needed for the next check to prove anything: with the cursor still set, k1 would already be
    // the result without the filter.
    q.startAt.reset();
    // The id filter also compares full paths here. The bound is a document path that is a prefix
    // of the one kept: produits/p2/cles_digitales/k1 sorts after produits/p2, while the paths
    // under p1 and the root cles_digitales sort before it.
    q.filters = {{kDocumentIdField, Op::Ge, "produits/p2"}};
    EXPECT_EQ(ids(eval::run(q, keys)), QStringList({"k1"}));
}
