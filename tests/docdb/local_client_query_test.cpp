/*
 * Runs queries, aggregates and reads against a ten-document catalogue and checks them against a
 * reference evaluation or against results worked out by hand. SetUp() writes the catalogue in one
 * batch, with a few documents in other collections and subcollections that plain queries on
 * produits must leave out. For the table-driven tests, run() asks the client and reference()
 * applies eval::run to kProduits in memory, so those tests must not change the stored catalogue
 * first. The remaining tests go through the public query calls and cover paging, collection
 * groups, aggregates, refusals, index upkeep and offline reads.
 */
#include "local_client_fixture.h"

#include "docdb/query_eval.h"

using namespace docdb;

namespace {

// Small shop catalogue with the awkward cases: mixed number kinds, missing fields, arrays,
// nested maps, a text where numbers are expected.
const std::vector<std::pair<QString, Map>> kProduits = {
    {"p01", Map{{"nom", "Coca"}, {"stock", 5}, {"prix", 500}, {"categorie", Map{{"boutique", Map{{"id", "B1"}}}}},
                {"search_terme", Array{"c", "co", "coc", "coca"}}, {"actif", true}}},
    {"p02", Map{{"nom", "Coton"}, {"stock", 0}, {"prix", 1500.5}, {"categorie", Map{{"boutique", Map{{"id", "B1"}}}}},
                {"search_terme", Array{"c", "co", "cot"}}, {"actif", false}}},
    {"p03", Map{{"nom", "Riz"}, {"stock", 12}, {"prix", 8000}, {"categorie", Map{{"boutique", Map{{"id", "B2"}}}}},
                {"search_terme", Array{"r", "ri", "riz"}}, {"actif", true}}},
    {"p04", Map{{"nom", "Cola"}, {"stock", 10.0}, {"prix", 450}, {"categorie", Map{{"boutique", Map{{"id", "B2"}}}}},
                {"search_terme", Array{"c", "co", "col"}}}},
    {"p05", Map{{"nom", "Savon"}, {"stock", 3}, {"categorie", Map{{"boutique", Map{{"id", "B1"}}}}},
                {"search_terme", Array{"s", "sa"}}, {"actif", true}}},
    {"p06", Map{{"nom", "Huile"}, {"stock", "beaucoup"}, {"prix", 2500},
                {"categorie", Map{{"boutique", Map{{"id", "B1"}}}}}, {"actif", true}}},
    {"p07", Map{{"nom", "Sucre"}, {"stock", 7}, {"prix", 900}, {"categorie", Map{{"boutique", Map{{"id", "B1"}}}}},
                {"search_terme", Array{"s", "su"}}, {"actif", true}, {"lots", Array{Map{{"n", 1}}}}}},
    {"p08", Map{{"nom", "Lait"}, {"stock", Value()}, {"prix", 700}, {"categorie", Map{{"boutique", Map{{"id", "B3"}}}}},
                {"search_terme", Array{"l", "la"}}, {"actif", true}}},
    {"p09", Map{{"nom", "Café"}, {"stock", 10}, {"prix", 3000}, {"categorie", Map{{"boutique", Map{{"id", "B1"}}}}},
                {"search_terme", Array{"c", "ca"}}, {"actif", true}, {"stock_alerte", Array{1, 2}}}},
    {"p10", Map{{"nom", "Thé"}, {"stock", 1}, {"prix", 600}, {"categorie", Map{{"boutique", Map{{"id", "B1"}}}}},
                {"search_terme", Array{"t", "th"}}, {"actif", true}}},
};

Filter qf(const char* field, Filter::Op op, Value v) { return Filter{QString::fromUtf8(field), op, std::move(v)}; }

class LocalClientQueryTest : public LocalClientTest {
protected:
    void SetUp() override {
        auto batch = db.batch();
        for (const auto& [id, data] : kProduits) batch.set(db.doc("produits/" + id), data);
        batch.set(db.doc("boutiques/B1"), Map{{"nom", "Centre"}});
        batch.set(db.doc("produits/p01/cles_digitales/k1"), Map{{"code", "X"}, {"n", 2}});
        batch.set(db.doc("produits/p03/cles_digitales/k2"), Map{{"code", "Y"}, {"n", 1}});
        // Its parent autres/a1 is never written itself; a collection group must still find the
        // document.
        batch.set(db.doc("autres/a1/cles_digitales/k3"), Map{{"code", "Z"}, {"n", 3}});
        await(batch.commit());
    }

    std::vector<QString> run(const QuerySpec& spec) {
        std::vector<QString> out;
        const QuerySnapshot snap = await(client->getQuery(spec, Source::Default));
        for (const auto& d : snap.docs()) out.push_back(d.path());
        return out;
    }

    // What the reference evaluation gives over every stored document.
    std::vector<QString> reference(const QuerySpec& spec) {
        // Built from the constant and not from the store, so it gives the right answer only while
        // the catalogue is as SetUp() left it. eval::run gets every document and does the
        // filtering, ordering and cutting itself.
        std::vector<DocumentSnapshot> all;
        for (const auto& [id, data] : kProduits) all.emplace_back("produits/" + id, data, SnapshotMetadata{});
        std::vector<QString> out;
        for (const auto& d : eval::run(spec, all)) out.push_back(d.path());
        return out;
    }
};

// The defaults leave the order empty and the limit unset, which is different from a limit of 0:
// the latter is a case of its own below.
QuerySpec produitsQuery(std::vector<Filter> filters, std::vector<OrderBy> order = {}, std::optional<qint64> limit = {},
                   bool toLast = false) {
    QuerySpec q;
    q.collectionPath = "produits";
    q.filters = std::move(filters);
    q.orderBy = std::move(order);
    q.limit = limit;
    q.limitToLast = toLast;
    return q;
}

}  // namespace

TEST_P(LocalClientQueryTest, EveryFilterFormMatchesTheReferenceEvaluation) {
    using Op = Filter::Op;
    // The awkward cases rest on the data: stock > "a" must find only the text in p06 and no
    // number, since a range stays within the kind of its bound; p08 has a null stock, which an
    // equality with null finds. The checks after the loop pick cases 2 and 10 by position, so new
    // ones belong at the end.
    const std::vector<std::pair<const char*, QuerySpec>> cases = {
        {"all", produitsQuery({})},
        {"eq nested", produitsQuery({qf("categorie.boutique.id", Op::Eq, "B1")})},
        {"eq int finds real", produitsQuery({qf("stock", Op::Eq, 10)})},
        {"eq null", produitsQuery({qf("stock", Op::Eq, Value())})},
        {"ne", produitsQuery({qf("categorie.boutique.id", Op::Ne, "B1")})},
        {"lt", produitsQuery({qf("stock", Op::Lt, 5)})},
        {"le", produitsQuery({qf("stock", Op::Le, 5)})},
        {"gt real bound", produitsQuery({qf("stock", Op::Gt, 4.5)})},
        {"ge", produitsQuery({qf("prix", Op::Ge, 1500.5)})},
        {"range stays in kind", produitsQuery({qf("stock", Op::Gt, "a")})},
        {"array contains", produitsQuery({qf("search_terme", Op::ArrayContains, "co")})},
        {"array contains map", produitsQuery({qf("lots", Op::ArrayContains, Map{{"n", 1}})})},
        {"array contains any", produitsQuery({qf("search_terme", Op::ArrayContainsAny, Array{"ri", "sa", "zz"})})},
        {"in", produitsQuery({qf("nom", Op::In, Array{"Riz", "Thé", "Nope"})})},
        {"in with numbers", produitsQuery({qf("stock", Op::In, Array{0, 10})})},
        {"not in", produitsQuery({qf("stock", Op::NotIn, Array{0, 10})})},
        {"eq and array contains", produitsQuery({qf("categorie.boutique.id", Op::Eq, "B1"), qf("search_terme", Op::ArrayContains, "co")})},
        {"two equalities and a range",
         produitsQuery({qf("categorie.boutique.id", Op::Eq, "B1"), qf("actif", Op::Eq, true), qf("stock", Op::Gt, 0),
                   qf("stock", Op::Le, 10)})},
        {"in and array contains any", produitsQuery({qf("nom", Op::In, Array{"Coca", "Riz"}), qf("search_terme", Op::ArrayContainsAny, Array{"co", "r"})})},
        {"id eq", produitsQuery({qf("__name__", Op::Eq, "p03")})},
        {"id range", produitsQuery({qf("__name__", Op::Ge, "p05")})},
        {"id in", produitsQuery({qf("__name__", Op::In, Array{"p02", "p09"})})},
        {"missing field", produitsQuery({qf("absent", Op::Eq, 1)})},
    };
    for (const auto& [name, spec] : cases) {
        EXPECT_EQ(run(spec), reference(spec)) << name;
        // Each spec runs again on a copy with limit 2, since a limit can lead to another way of
        // answering while the first two paths must stay the same.
        QuerySpec limited = spec;
        limited.limit = 2;
        EXPECT_EQ(run(limited), reference(limited)) << name << " limit 2";
    }
    // p04 stores 10.0 and p09 stores 10: both equal the integer 10, and the tie is listed by id.
    EXPECT_EQ(run(cases[2].second), (std::vector<QString>{"produits/p04", "produits/p09"}));
    EXPECT_EQ(run(cases[10].second).size(), 3u);
}

TEST_P(LocalClientQueryTest, OrderLimitsAndCursorsMatchTheReferenceEvaluation) {
    using Op = Filter::Op;
    const OrderBy stockAsc{"stock", false}, stockDesc{"stock", true}, prixAsc{"prix", false}, nomDesc{"nom", true};
    // Positions 4 and 6 are used after the loop, so keep the first seven cases in place.
    std::vector<std::pair<const char*, QuerySpec>> cases = {
        {"order asc", produitsQuery({}, {stockAsc})},
        {"order desc", produitsQuery({}, {stockDesc})},
        {"two orders", produitsQuery({}, {OrderBy{"actif", false}, prixAsc})},
        {"order by id desc", produitsQuery({}, {OrderBy{"__name__", true}})},
        {"order with limit", produitsQuery({}, {stockAsc}, 3)},
        {"order desc with limit", produitsQuery({}, {stockDesc}, 3)},
        {"limit to last", produitsQuery({}, {stockAsc}, 3, true)},
        {"limit to last desc", produitsQuery({}, {nomDesc}, 2, true)},
        {"bench shape", produitsQuery({qf("categorie.boutique.id", Op::Eq, "B1"), qf("search_terme", Op::ArrayContains, "co")}, {}, 20)},
        {"bench shape ordered",
         produitsQuery({qf("categorie.boutique.id", Op::Eq, "B1"), qf("search_terme", Op::ArrayContains, "c"),
                   qf("stock", Op::Le, 10), qf("stock", Op::Gt, 0)},
                  {stockAsc}, 2)},
        {"range with implied order", produitsQuery({qf("prix", Op::Gt, 600)}, {}, 3)},
        {"ties on order then limit", produitsQuery({qf("actif", Op::Eq, true)}, {OrderBy{"actif", false}, nomDesc}, 3)},
        {"array values ordered", produitsQuery({}, {OrderBy{"stock_alerte", false}}, 1)},
        {"limit zero", produitsQuery({}, {stockAsc}, 0)},
    };
    // q is taken by value, so each case gets its own copy. start chooses which end is set;
    // inclusive separates at from after or before.
    auto withCursor = [](QuerySpec q, std::vector<Value> values, bool start, bool inclusive) {
        (start ? q.startAt : q.endAt) = Cursor{std::move(values), inclusive};
        return q;
    };
    cases.push_back({"start at", withCursor(produitsQuery({}, {stockAsc}), {Value(5)}, true, true)});
    // Ascending stock runs p08, p02, p10, p05, p01, p07, p04, p09, p03, p06. Starting after 5
    // skips p01, and the limit of 2 gives p07 and p04.
    cases.push_back({"start after", withCursor(produitsQuery({}, {stockAsc}, 2), {Value(5)}, true, false)});
    cases.push_back({"end at", withCursor(produitsQuery({}, {stockAsc}), {Value(7)}, false, true)});
    cases.push_back({"end before desc", withCursor(produitsQuery({}, {stockDesc}, 3), {Value(3)}, false, false)});
    // p04 and p09 tie at 10. The id as second value places the cursor between them, so p09 and p03
    // follow; with 10 alone both would be skipped.
    cases.push_back({"start after tie with id", withCursor(produitsQuery({}, {stockAsc}, 2), {Value(10), Value("p04")}, true, false)});
    cases.push_back({"id cursor", withCursor(produitsQuery({}, {}, 3), {Value("p04")}, true, false)});
    cases.push_back({"id cursor desc", withCursor(produitsQuery({}, {OrderBy{"__name__", true}}, 3), {Value("p04")}, true, true)});
    cases.push_back({"id end cursor", withCursor(produitsQuery({}, {}, 30), {Value("p03")}, false, true)});
    // No nom equals L; the cursor marks a place between Huile and Lait, so Lait comes first.
    cases.push_back({"start at text", withCursor(produitsQuery({}, {OrderBy{"nom", false}}, 3), {Value("L")}, true, true)});
    for (const auto& [name, spec] : cases) EXPECT_EQ(run(spec), reference(spec)) << name;

    // Null sorts before numbers, a text after them.
    EXPECT_EQ(run(cases[4].second), (std::vector<QString>{"produits/p08", "produits/p02", "produits/p10"}));
    // limitToLast takes the last three and keeps ascending order: p09 with 10, p03 with 12, p06
    // with its text.
    EXPECT_EQ(run(cases[6].second), (std::vector<QString>{"produits/p09", "produits/p03", "produits/p06"}));
}

TEST_P(LocalClientQueryTest, SnapshotCursorsPageThroughTheCollection) {
    const Query q = db.collection("produits").orderBy("prix").limit(3);
    std::vector<QString> seen;
    QuerySnapshot page = await(q.get());
    // Each page starts after the last document of the one before. Nine matches at 3 a page fill
    // three pages, and the fourth, empty one ends the loop. An empty page has no docs().back(), so
    // the test must come before it is read.
    while (!page.empty()) {
        for (const auto& d : page.docs()) seen.push_back(d.id());
        page = await(q.startAfter(page.docs().back()).get());
    }
    // p05 has no prix, and a document without the ordered field is not in the result: nine ids,
    // not ten.
    EXPECT_EQ(seen, (std::vector<QString>{"p04", "p01", "p10", "p08", "p07", "p02", "p06", "p09", "p03"}));
}

TEST_P(LocalClientQueryTest, CollectionGroupSpansEveryDepth) {
    const QuerySnapshot all = await(db.collectionGroup("cles_digitales").orderBy("n").get());
    std::vector<QString> paths;
    for (const auto& d : all.docs()) paths.push_back(d.path());
    EXPECT_EQ(paths, (std::vector<QString>{"produits/p03/cles_digitales/k2", "produits/p01/cles_digitales/k1",
                                           "autres/a1/cles_digitales/k3"}));
    EXPECT_EQ(await(db.collectionGroup("cles_digitales").whereEqualTo("code", "Z").get()).size(), 1);
    // Naming the full path reads one parent only, so k2 and k3 stay out.
    EXPECT_EQ(ids(db.collection("produits/p01/cles_digitales")), std::vector<QString>{"k1"});
}

TEST_P(LocalClientQueryTest, AggregatesCountSumAndAverage) {
    const Query b1 = db.collection("produits").whereEqualTo("categorie.boutique.id", "B1");
    // The empty alias makes the result name come from kind and field, as in sum_stock.
    auto agg = [&](const Query& q, AggregateField::Kind k, const char* field) {
        return await(q.aggregate({AggregateField{k, field, QString()}}));
    };
    EXPECT_EQ(await(db.collection("produits").count()).count(), 10);
    // B1 has p01, p02, p05, p06, p07, p09 and p10.
    EXPECT_EQ(await(b1.count()).count(), 7);
    EXPECT_EQ(await(db.collection("vide").count()).count(), 0);
    // Ints only: stays an int; "beaucoup" is skipped.
    const Value stock = agg(b1, AggregateField::Kind::Sum, "stock").get("sum_stock");
    EXPECT_TRUE(stock.isInt());
    EXPECT_EQ(stock, Value(5 + 0 + 3 + 7 + 10 + 1));
    const Value prix = agg(b1, AggregateField::Kind::Sum, "prix").get("sum_prix");
    EXPECT_TRUE(prix.isDouble());
    // p05 has no prix and adds nothing; the single real, 1500.5, makes the whole sum a double.
    EXPECT_DOUBLE_EQ(prix.toDouble(), 500 + 1500.5 + 2500 + 900 + 3000 + 600);
    const Value avg = agg(b1, AggregateField::Kind::Average, "stock").get("average_stock");
    EXPECT_TRUE(avg.isDouble());
    // Seven documents but a divisor of 6, because the text in p06 counts neither in the sum nor in
    // the number of values.
    EXPECT_DOUBLE_EQ(avg.toDouble(), 26.0 / 6);
    // With no number to work on, an average is null while a sum is the integer 0.
    EXPECT_TRUE(agg(b1, AggregateField::Kind::Average, "absent").get("average_absent").isNull());
    EXPECT_EQ(agg(b1, AggregateField::Kind::Sum, "absent").get("sum_absent"), Value(0));
    const auto several = await(db.collection("produits").limit(2).aggregate(
        {AggregateField{AggregateField::Kind::Count, {}, "n"}, AggregateField{AggregateField::Kind::Sum, "stock", "s"}}));
    EXPECT_EQ(several.get("n"), Value(2));
    // The limit applies before the aggregation: only p01 and p02 are counted, with stocks 5 and 0.
    EXPECT_EQ(several.get("s"), Value(5));
}

TEST_P(LocalClientQueryTest, InvalidQueriesAreRefused) {
    EXPECT_EQ(codeOf([&] {
                  await(db.collection("produits").whereGreaterThan("stock", 1).whereLessThan("prix", 5).get());
              }),
              Code::FailedPrecondition);  // served only from a composite index that fits
    // A range on one field needs no composite index, so no error code comes back.
    EXPECT_EQ(codeOf([&] { await(db.collection("produits").whereGreaterThan("stock", 1).count()); }), QString());
}

TEST_P(LocalClientQueryTest, IndexFollowsUpdatesAndDeletes) {
    // One update changes two indexed values of p01: the dotted path replaces only the id inside
    // the nested map, and arrayRemove drops one term of four.
    await(db.doc("produits/p01").update(Map{{"categorie.boutique.id", "B9"}, {"search_terme", FieldValue::arrayRemove(Array{"co"})}}));
    EXPECT_EQ(ids(db.collection("produits").whereEqualTo("categorie.boutique.id", "B9")), std::vector<QString>{"p01"});
    EXPECT_EQ(ids(db.collection("produits").whereArrayContains("search_terme", "co")),
              (std::vector<QString>{"p02", "p04"}));
    await(db.doc("produits/p02").remove());
    EXPECT_EQ(ids(db.collection("produits").whereArrayContains("search_terme", "co").limit(5)),
              (std::vector<QString>{"p04"}));
}

TEST_P(LocalClientQueryTest, ServerReadsFailOfflineWhileCacheReadsGoOn) {
    await(db.disableNetwork());
    EXPECT_EQ(codeOf([&] { await(db.doc("produits/p01").get(Source::Server)); }), Code::Unavailable);
    EXPECT_EQ(codeOf([&] { await(db.collection("produits").get(Source::Server)); }), Code::Unavailable);
    // Default behaves like Cache here: with the network off it answers from local data and marks
    // it fromCache, where Source::Server fails.
    for (Source s : {Source::Default, Source::Cache}) {
        EXPECT_TRUE(await(db.doc("produits/p01").get(s)).metadata().fromCache);
        const QuerySnapshot snap = await(db.collection("produits").get(s));
        EXPECT_TRUE(snap.metadata().fromCache);
        EXPECT_EQ(snap.size(), 10);
    }
    await(db.enableNetwork());
    EXPECT_FALSE(await(db.doc("produits/p01").get(Source::Server)).metadata().fromCache);
}

DOCDB_ON_EVERY_ENGINE(LocalClientQueryTest);
