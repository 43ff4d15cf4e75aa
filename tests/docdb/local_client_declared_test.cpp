/*
 * Checks which index rows a store keeps once a collection's fields are declared, and that queries
 * over those rows still answer as a plain evaluation does. Tests open a client on a store that
 * outlives it, declare fields, commit generated documents and compare getQuery with eval::run over
 * the whole collection. Row counts come from SQL on the store itself, beside the client. Reopening
 * the store, or using it from a second client or process, shows what stays on file. Declarations
 * are made anew after each open: a store opened without them goes back to indexing every field at
 * its next write.
 */
#include "local_client_fixture.h"

#include "app_indexes/application_indexes.h"
#include "docdb/query_eval.h"

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

using namespace docdb;

namespace {

using Op = Filter::Op;

// Values repeat on different cycles, so combined filters keep some orders and drop others: i = 7
// gives shop B1, cashier U1, date 20260102, total 700, tags a and b, note n7.
Map commande(int i) {
    return Map{{"boutique", Map{{"id", i % 2 ? "B1" : "B2"}}},
               {"caissier", Map{{"id", QStringLiteral("U%1").arg(i % 3)}}},
               {"date_only", 20260100 + i % 5},
               {"total", i * 100},
               {"etiquettes", Array{"a", i % 2 ? "b" : "c"}},
               {"note", QStringLiteral("n%1").arg(i)}};
}

QuerySpec query(const QString& coll, std::vector<Filter> filters, std::vector<OrderBy> order = {},
                std::optional<qint64> limit = {}) {
    QuerySpec q;
    q.collectionPath = coll;
    q.filters = std::move(filters);
    q.orderBy = std::move(order);
    q.limit = limit;
    return q;
}

// Rows of the single-field tables for one field, read straight from the store.
qint64 rowsOf(const ReopenableStore& store, const char* field) {
    // A field's value rows and its array element rows sit in two tables and are summed, so a
    // scalar counts once per document and an array once for itself plus once per element. No
    // collection is in the condition, so rows of every collection count.
    const auto sql = store.sql();
    const auto s = sql->prepare(QStringLiteral("SELECT (SELECT count(*) FROM field_index WHERE field=?1)"
                                               " + (SELECT count(*) FROM element_index WHERE field=?1)"));
    s->bind(1, QString::fromLatin1(field));
    return s->step() ? s->integer(0) : -1;
}

// Runs once per engine. The store outlives each client, which lets a test reopen the same data; as
// it is declared first, it is also destroyed last.
class DeclaredFieldsTest : public ::testing::TestWithParam<Engine> {
protected:
    ReopenableStore store{GetParam()};
    std::shared_ptr<LocalClient> client;

    void open(std::optional<QStringList> fields) {
        // The old client is let go first, so that the new one has to take its state from the
        // store. Without a value nothing is declared, which differs from an empty list: that one
        // is refused.
        client.reset();
        client = store.open();
        if (fields) client->declareIndexedFields("commandes", *fields);
    }
    void fill(int from, int to) {
        // Ids are padded to three digits, so that path order is number order: c009 comes before
        // c010.
        std::vector<Write> writes;
        for (int i = from; i < to; ++i)
            writes.push_back(Write{Write::Kind::Set, QStringLiteral("commandes/c%1").arg(i, 3, 10, QLatin1Char('0')),
                                   commande(i), {}});
        await(client->commit(std::move(writes), QString()));
    }
    std::vector<QString> run(const QuerySpec& q) {
        std::vector<QString> out;
        const QuerySnapshot snap = await(client->getQuery(q, Source::Default));
        for (const auto& d : snap.docs()) out.push_back(d.path());
        return out;
    }
    std::vector<QString> expected(const QuerySpec& q) {
        std::vector<QString> out;
        // The unfiltered read needs no declared field, so this reference works under any
        // declaration. It reads commandes whatever q names, so q must be a query on that
        // collection.
        const auto all = await(client->getQuery(query("commandes", {}), Source::Default)).docs();
        for (const auto& d : eval::run(q, all)) out.push_back(d.path());
        return out;
    }
    QString failure(const QuerySpec& q) {
        // An empty result means the query was answered. Otherwise the code comes first, which lets
        // callers test it with startsWith and look for field names in the rest.
        try {
            run(q);
        } catch (const Error& e) {
            return e.code() + QLatin1Char(' ') + e.message();
        }
        return QString();
    }
};

TEST_P(DeclaredFieldsTest, QueriesOnDeclaredFieldsAnswerAndOthersFailNamingThem) {
    open(QStringList{"boutique.id", "date_only", "etiquettes"});
    fill(0, 40);
    // Over 40 orders the second query gives c039, c029, c019, c009, c033: odd numbers carry tag b,
    // date 20260104 comes first, and the id follows the descending direction inside a date. The
    // last query keeps c030 to c039.
    const std::vector<QuerySpec> served = {
        query("commandes", {{"boutique.id", Op::Eq, "B1"}, {"date_only", Op::Ge, 20260102}}),
        query("commandes", {{"etiquettes", Op::ArrayContains, "b"}}, {{"date_only", true}}, 5),
        query("commandes", {{"boutique.id", Op::Eq, "B2"}}, {{kDocumentIdField, true}}, 4),
        query("commandes", {}, {{kDocumentIdField, false}}, 3),  // the id needs no declaration
        query("commandes", {{kDocumentIdField, Op::Ge, "commandes/c030"}}),
    };
    for (const auto& q : served) EXPECT_EQ(run(q), expected(q));

    struct Refused {
        QuerySpec q;
        const char* named;
    };
    const std::vector<Refused> refused = {
        {query("commandes", {{"note", Op::Eq, "n3"}}), "'note'"},
        {query("commandes", {{"boutique.id", Op::Eq, "B1"}}, {{"total", false}}, 3), "'total'"},
        {query("commandes", {{"caissier.id", Op::Eq, "U1"}, {"total", Op::Gt, 5}}), "'caissier.id', 'total'"},
    };
    for (const auto& r : refused) {
        const QString why = failure(r.q);
        EXPECT_TRUE(why.startsWith(QLatin1String(Code::FailedPrecondition))) << why.toStdString();
        EXPECT_TRUE(why.contains(QLatin1String(r.named))) << why.toStdString();
        EXPECT_TRUE(why.contains(QLatin1String("'commandes'"))) << why.toStdString();
    }
    // Even before the collection holds anything, and for its nested collections.
    EXPECT_TRUE(failure(query("boutiques/b1/commandes", {{"note", Op::Eq, "x"}})).startsWith("failed-precondition"));
    QuerySpec group = query("commandes", {{"note", Op::Eq, "x"}});
    group.collectionGroup = true;
    EXPECT_TRUE(failure(group).startsWith("failed-precondition"));
    // Other collections keep every field indexed.
    await(client->commit({Write{Write::Kind::Set, "depenses/d1", Map{{"note", "x"}}, {}}}, QString()));
    EXPECT_EQ(run(query("depenses", {{"note", Op::Eq, "x"}})), std::vector<QString>{"depenses/d1"});
    EXPECT_EQ(rowsOf(store, "note"), 1);  // the expense only
    EXPECT_EQ(rowsOf(store, "total"), 0);
}

TEST_P(DeclaredFieldsTest, AChangedDeclarationBackFillsOrDropsItsRowsOnce) {
    open(std::nullopt);
    fill(0, 30);
    EXPECT_EQ(rowsOf(store, "note"), 30);

    open(QStringList{"boutique.id"});  // every field had rows: the others go
    EXPECT_EQ(rowsOf(store, "note"), 0);
    EXPECT_EQ(rowsOf(store, "boutique.id"), 30);
    EXPECT_EQ(rowsOf(store, "caissier.id"), 0);
    fill(30, 40);
    EXPECT_EQ(rowsOf(store, "boutique.id"), 40);
    EXPECT_EQ(rowsOf(store, "date_only"), 0);

    open(QStringList{"date_only", "etiquettes"});  // one field added, one dropped
    EXPECT_EQ(rowsOf(store, "boutique.id"), 0);
    // The added field gets rows for the 40 orders already stored, with no write since the open.
    EXPECT_EQ(rowsOf(store, "date_only"), 40);
    EXPECT_EQ(rowsOf(store, "etiquettes"), 120);  // the array itself and its two elements, per order
    const QuerySpec day = query("commandes", {{"date_only", Op::Eq, 20260103}});
    EXPECT_EQ(run(day), expected(day));

    open(QStringList{"date_only", "etiquettes"});  // the same declaration: nothing to do
    EXPECT_EQ(rowsOf(store, "date_only"), 40);

    open(std::nullopt);  // no declaration: the first write indexes every field again
    // Opening alone builds nothing. The count is taken before the write, since that single commit
    // then indexes the 40 older orders as well as its own, making 41.
    EXPECT_EQ(rowsOf(store, "note"), 0);
    fill(40, 41);
    EXPECT_EQ(rowsOf(store, "note"), 41);
    const QuerySpec byNote = query("commandes", {{"note", Op::Eq, "n7"}});
    EXPECT_EQ(run(byNote), expected(byNote));
}

TEST_P(DeclaredFieldsTest, RefusesMalformedDeclarations) {
    open(std::nullopt);
    for (const QStringList& bad : {QStringList{}, QStringList{""}, QStringList{"__name__"}, QStringList{"a..b"}})
        EXPECT_EQ(codeOf([&] { client->declareIndexedFields("commandes", bad); }), Code::InvalidArgument);
    // The field is valid here, so the refusal comes from the slash: a declaration takes a
    // collection id, not a path.
    EXPECT_EQ(codeOf([&] { client->declareIndexedFields("a/b", {"x"}); }), Code::InvalidArgument);
}

TEST_P(DeclaredFieldsTest, DeclarationsMadeTogetherAllStayOrNoneDoes) {
    const auto declaredGroups = [&] {
        const auto sql = store.sql();
        const auto s = sql->prepare(QStringLiteral("SELECT count(*) FROM indexed_fields"));
        return s->step() ? s->integer(0) : -1;
    };
    open(std::nullopt);
    fill(0, 10);
    // The first declaration is valid by itself; the second has an empty field name, and its error
    // leaves declareTogether with its own code once both are undone.
    EXPECT_EQ(codeOf([&] {
                  client->declareTogether([&] {
                      client->declareIndexedFields("commandes", {"note"});
                      client->declareIndexedFields("clients", {""});
                  });
              }),
              Code::InvalidArgument);
    EXPECT_EQ(declaredGroups(), 0) << "the first declaration went with the refused one";
    // total is outside the declaration that was undone: if the client still held that one, this
    // query would fail with FailedPrecondition instead of answering.
    const QuerySpec byTotal = query("commandes", {{"total", Op::Eq, 300}});
    EXPECT_EQ(run(byTotal), expected(byTotal)) << "nor is it kept in memory: every field still answers";

    client->declareTogether([&] {
        client->declareIndexedFields("commandes", {"note"});
        client->declareIndexedFields("clients", {"nom"});
    });
    EXPECT_EQ(declaredGroups(), 2);
    // Counted before any write: the client now has no declaration, so the next commit would index
    // total again.
    open(std::nullopt);
    EXPECT_EQ(rowsOf(store, "total"), 0) << "the rows of a field no longer declared are gone";
}

// Sixty products of two shops, with search terms, stock and the trash flag.
std::vector<Write> tillProducts() {
    // Odd numbers belong to shop B1. The 40 products whose number is not a multiple of 3 have the
    // terms c and co, the other 20 only c; the row counts in later tests rest on this: 40 * 2 + 20
    // = 100 terms.
    std::vector<Write> writes;
    for (int i = 0; i < 60; ++i)
        writes.push_back(Write{Write::Kind::Set, QStringLiteral("produits/p%1").arg(i, 2, 10, QLatin1Char('0')),
                               Map{{"nom", QStringLiteral("n%1").arg(i)},
                                   {"categorie", Map{{"boutique", Map{{"id", i % 2 ? "B1" : "B2"}}}}},
                                   {"search_terme", i % 3 ? Array{"c", "co"} : Array{"c"}},
                                   {"stock", i % 9},
                                   {"trashed", i % 10 == 0}},
                               {}});
    return writes;
}

// The till's searches, and whether a composite index answers each.
std::vector<std::pair<QuerySpec, bool>> tillQueries() {
    // Exactly 20 products match, those with an odd number that is not a multiple of 3, so the
    // limit cuts nothing off.
    const QuerySpec search = query("produits", {{"categorie.boutique.id", Op::Eq, "B1"}, {"search_terme", Op::ArrayContains, "co"}}, {}, 20);
    QuerySpec termFirst = search;
    // The same search with its filters swapped: neither the answer nor the use of a composite may
    // depend on which filter is written first.
    std::swap(termFirst.filters[0], termFirst.filters[1]);
    QuerySpec low = search;
    // Stock 1 to 4 in rising order leaves ten products: p01, p19, p37, p55 with 1, then p11, p29,
    // p47 with 2, then p13, p31, p49 with 4. Stock 3 occurs only on multiples of 3, which lack the
    // term co.
    low.filters.push_back({"stock", Op::Le, 4});
    low.filters.push_back({"stock", Op::Gt, 0});
    low.orderBy.push_back({"stock", false});
    QuerySpec kept = low;
    kept.filters.push_back({"trashed", Op::Eq, false});
    return {{search, false}, {termFirst, false}, {low, true}, {kept, true}};
}

// The application's tables: its hot collections are declared; the search walks the shop's
// rows and probes the term, the low-stock search walks the stock composite and probes the term.
TEST_P(DeclaredFieldsTest, ApplicationDeclarationsServeTheTillQueries) {
    client = store.open();
    declareApplicationIndexes(*client);
    await(client->commit(tillProducts(), QString()));
    const auto all = await(client->getQuery(query("produits", {}), Source::Default)).docs();
    for (const auto& [q, composite] : tillQueries()) {
        // The counter runs on from query to query, so only its growth tells anything and it is
        // read just before each one. Where the pair says false, it must not grow.
        const qint64 before = client->compositeScanCount();
        std::vector<QString> got, want;
        const QuerySnapshot snap = await(client->getQuery(q, Source::Default));
        for (const auto& d : snap.docs()) got.push_back(d.path());
        for (const auto& d : eval::run(q, all)) want.push_back(d.path());
        EXPECT_EQ(got, want);
        EXPECT_FALSE(got.empty());
        EXPECT_EQ(client->compositeScanCount() > before, composite);
    }
    EXPECT_EQ(codeOf([&] { await(client->getQuery(query("produits", {{"prix_vente", Op::Gt, 5}}), Source::Default)); }),
              Code::FailedPrecondition);
}

// Files written while products' terms lived in a (shop, term) composite: opened under today's
// declarations, the terms get their rows, the composite's rows go with the first write, and
// the searches answer as before.
TEST_P(DeclaredFieldsTest, ProductsIndexedByTheEarlierShopTermCompositeAnswerTheSame) {
    const CompositeIndex shopTerm{"produits",
                                  {{"categorie.boutique.id", CompositeIndex::Mode::Ascending},
                                   {"search_terme", CompositeIndex::Mode::ArrayContains}}};
    const QString shopTermDef = composite::definition(shopTerm);
    const auto earlierIndexCount = [&] {
        const auto sql = store.sql();
        const auto s = sql->prepare(QStringLiteral("SELECT count(*) FROM composite_index c JOIN composite_indexes d"
                                                   " ON d.id=c.idx WHERE d.def=?1"));
        s->bind(1, shopTermDef);
        return s->step() ? s->integer(0) : -1;
    };
    client = store.open();
    // A copy, turned into what the earlier start declared: search_terme leaves the single fields
    // of produits, and one more table adds the (shop, term) composite. With the term still
    // declared, its single-field rows would exist and the count of 0 below would fail.
    std::vector<IndexTable> earlier = applicationIndexTables();
    for (auto& table : earlier)
        for (auto& d : table.indexedFields)
            if (d.collectionId == "produits") d.fields.removeAll("search_terme");
    earlier.push_back({{}, {shopTerm}});
    declareIndexes(*client, earlier);
    await(client->commit(tillProducts(), QString()));
    std::vector<std::vector<QString>> before;
    for (const auto& [q, composite] : tillQueries()) before.push_back(run(q));
    EXPECT_EQ(rowsOf(store, "search_terme"), 0);
    EXPECT_EQ(earlierIndexCount(), 40 * 2 + 20);  // a row per term of each product

    client.reset();
    client = store.open();
    declareApplicationIndexes(*client);
    // Counted before any write: the declaration itself must have filled in the 60 arrays and 100
    // terms of the documents already stored.
    EXPECT_EQ(rowsOf(store, "search_terme"), 60 + 40 * 2 + 20);  // the array, then each term
    // Takes p01 from stock 1 to 0, below the low-stock range, so this first write also changes
    // what the last two queries must return.
    await(client->commit({Write{Write::Kind::Update, "produits/p01", Map{{"stock", FieldValue::increment(-1)}}, {}}},
                         QString()));
    EXPECT_EQ(earlierIndexCount(), 0);
    const auto all = await(client->getQuery(query("produits", {}), Source::Default)).docs();
    const auto queries = tillQueries();
    for (size_t i = 0; i < queries.size(); ++i) {
        std::vector<QString> want;
        for (const auto& d : eval::run(queries[i].first, all)) want.push_back(d.path());
        EXPECT_EQ(run(queries[i].first), want) << i;
        // p01 (stock 1) left the low-stock searches; the others are unchanged.
        if (i < 2) {
            EXPECT_EQ(run(queries[i].first), before[i]) << i;
        }
    }
}

// A till killed while a new file's declarations were being written, all but the last made:
// the file holds none of them, its documents keep every field's rows, and the next start
// declares the whole set over them as a first start would.
TEST_P(DeclaredFieldsTest, DeclarationsKilledMidWayLeaveNoneOnFile) {
    const auto count = [&](const char* sql) {
        const auto engine = store.sql();
        const auto s = engine->prepare(QString::fromLatin1(sql));
        return s->step() ? s->integer(0) : -1;
    };
    client = store.open();
    await(client->commit(tillProducts(), QString()));
    // The client is closed before the fork, so that the child does not inherit the parent's open
    // connection; it opens its own.
    client.reset();
    const qint64 rowsBefore = count("SELECT count(*) FROM field_index");

    const std::vector<IndexTable>& tables = applicationIndexTables();
    ASSERT_GT(tables.size(), 2u);
    const std::vector<IndexTable> allButLast(tables.begin(), tables.end() - 1);
    const pid_t till = ::fork();
    ASSERT_GE(till, 0);
    // The child kills itself inside the declareTogether callback, so the group of declarations
    // never completes. _exit is reached only if the signal does not end the process; it leaves
    // without running the test program's exit handlers, and the status check below then fails.
    if (till == 0) {
        auto opened = store.open();
        opened->declareTogether([&] {
            declareIndexes(*opened, allButLast);
            ::raise(SIGKILL);  // the power goes before the last declaration
        });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(till, &status, 0), till);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the till was not killed mid-way";

    EXPECT_EQ(count("SELECT count(*) FROM indexed_fields"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM composite_indexes"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM composite_index"), 0);
    // A declaration drops the rows of the fields it leaves out, so an unchanged count shows that
    // this removal was undone too, not just the entries.
    EXPECT_EQ(count("SELECT count(*) FROM field_index"), rowsBefore) << "an undeclared file's rows were dropped";

    client = store.open();
    declareApplicationIndexes(*client);
    EXPECT_EQ(rowsOf(store, "search_terme"), 60 + 40 * 2 + 20);
    const auto all = await(client->getQuery(query("produits", {}), Source::Default)).docs();
    ASSERT_EQ(all.size(), 60u);
    for (const auto& [q, composite] : tillQueries()) {
        const qint64 before = client->compositeScanCount();
        std::vector<QString> want;
        for (const auto& d : eval::run(q, all)) want.push_back(d.path());
        EXPECT_EQ(run(q), want);
        EXPECT_EQ(client->compositeScanCount() > before, composite);
    }
}

// A store keeps the documents its queries read; another store on the same file or schema
// rewrites some of them to contents of the same size, deletes one and makes it again as it
// was: each query read again, by single-field rows or a composite, shows every document as it
// now stands.
TEST_P(DeclaredFieldsTest, QueriesReadAgainShowAnotherStoresRewritesOfTheSameSize) {
    client = store.open();
    declareApplicationIndexes(*client);
    await(client->commit(tillProducts(), QString()));
    auto other = store.open();
    declareApplicationIndexes(*other);
    const auto queries = tillQueries();
    // Reads through the client that keeps documents. Each row carries name and stock beside the
    // path, since an outdated document could otherwise hide behind a right list of paths.
    const auto readAll = [&] {
        std::vector<std::vector<QString>> out;
        for (const auto& [q, composite] : queries) {
            std::vector<QString> rows;
            const QuerySnapshot snap = await(client->getQuery(q, Source::Default));
            for (const auto& d : snap.docs())
                rows.push_back(d.path() + QLatin1Char('=') + d.get("nom").toString() + QLatin1Char('/') + QString::number(d.get("stock").toInt()));
            out.push_back(rows);
        }
        return out;
    };
    // The reference goes through the other client, the one that writes, with a whole read and
    // eval::run, so nothing kept by the first client can enter it.
    const auto wanted = [&] {
        const auto all = await(other->getQuery(query("produits", {}), Source::Default)).docs();
        std::vector<std::vector<QString>> out;
        for (const auto& [q, composite] : queries) {
            std::vector<QString> rows;
            for (const auto& d : eval::run(q, all))
                rows.push_back(d.path() + QLatin1Char('=') + d.get("nom").toString() + QLatin1Char('/') + QString::number(d.get("stock").toInt()));
            out.push_back(rows);
        }
        return out;
    };
    // Besides checking the start, this pass makes the client read its matching documents before
    // they are rewritten; otherwise it would have nothing kept to show wrongly later.
    EXPECT_EQ(readAll(), wanted());
    // p01 and p03: stock 1 and 3 swapped, names of the same length; p05 deleted then set as it was.
    const auto rewrite = [&](const char* path, const char* nom, int stock) {
        return Write{Write::Kind::Update, QString::fromLatin1(path), Map{{"nom", nom}, {"stock", stock}}, {}};
    };
    await(other->commit({rewrite("produits/p01", "m1", 3), rewrite("produits/p03", "m3", 1)}, QString()));
    // Delete and set are two commits, so the store really passes through a state without p05. It
    // comes back with equal contents and must appear again in the two searches without a stock
    // filter.
    Write p05 = tillProducts()[5];
    await(other->commit({Write{Write::Kind::Delete, "produits/p05", {}, {}}}, QString()));
    await(other->commit({p05}, QString()));
    const auto after = readAll();
    EXPECT_EQ(after, wanted());
    // p01 stays within stock 1 to 4 but moves from first place to between p47 with 2 and p13 with
    // 4. The literal shows that the new values were read, even if both lists were outdated alike.
    EXPECT_NE(std::find(after[2].begin(), after[2].end(), QStringLiteral("produits/p01=m1/3")), after[2].end())
        << "the low-stock search shows p01 as rewritten";
}

// The product list's stock filters in one category, with and without a term, on the
// application's tables: the store (the shared server's too) keeps the category's composites,
// and a first page or a whole answer is the reference evaluation's.
TEST_P(DeclaredFieldsTest, ApplicationDeclarationsServeTheProductListsFiltersInACategory) {
    client = store.open();
    declareApplicationIndexes(*client);
    std::vector<Write> writes;
    // Each property has its own cycle, and three fields are missing from some products. p22, for
    // example, is in B1 and C1, tracked, with stock 9, threshold 2 and expiry 2026-01-17. Days run
    // from 10 to 24, so comparing the strings compares the dates.
    for (int i = 0; i < 90; ++i) {
        Map m{{"categorie", Map{{"id", QStringLiteral("C%1").arg(i % 3)}, {"boutique", Map{{"id", i % 5 ? "B1" : "B2"}}}}},
              {"search_terme", i % 4 ? Array{"r", "ri", "riz"} : Array{"t"}},
              {"stock", i % 13},
              {"stock_defaut", i % 7 == 0 ? 2 : 0}};
        if (i % 6 != 5) m.insert("suivre_stock", i % 2 == 0);
        if (i % 2 == 0) m.insert("seuil_critique", i % 4);
        if (i % 4 == 2) m.insert("prochaine_peremption", QStringLiteral("2026-01-%1").arg(10 + i % 15));
        writes.push_back(Write{Write::Kind::Set, QStringLiteral("produits/p%1").arg(i, 2, 10, QLatin1Char('0')), m, {}});
    }
    await(client->commit(std::move(writes), QString()));
    const auto sql = store.sql();
    const auto rows = sql->prepare(QStringLiteral("SELECT count(*) FROM composite_index c JOIN composite_indexes d ON d.id=c.idx"
                                                  " WHERE d.def=?1"));
    rows->bind(1, QStringLiteral("v1|produits|categorie.boutique.id:asc|categorie.id:asc|suivre_stock:asc|stock:asc"));
    ASSERT_TRUE(rows->step());
    // A product lacking a field of the composite has no row in it. suivre_stock is absent when i %
    // 6 is 5, in 15 of the 90, which leaves 75.
    EXPECT_EQ(rows->integer(0), 90 - 90 / 6);  // every product holding the fields

    const auto all = await(client->getQuery(query("produits", {}), Source::Default)).docs();
    const std::vector<Filter> tracked{{"suivre_stock", Op::Eq, true}};
    // Among the tracked products of B1 and C1, stock 0 matches p52 alone: 52 is 4 * 13, even, and
    // one more than a multiple of 3. The last entry has no tracked filter: stock_defaut above 0
    // gives p07, p28 and p49.
    const std::vector<std::vector<Filter>> stockFilters{
        {{"stock", Op::Eq, 0}, tracked[0]},
        {{"stock", Op::Le, 10}, {"stock", Op::Gt, 0}, tracked[0]},
        {{"stock", Op::Gt, 0}, tracked[0]},
        {{"seuil_critique", Op::Gt, 0}, tracked[0]},
        {{"prochaine_peremption", Op::Ge, "2026-01-15"}, {"prochaine_peremption", Op::Le, "2026-01-20"}, tracked[0]},
        {{"prochaine_peremption", Op::Lt, "2026-01-15"}, tracked[0]},
        {{"stock_defaut", Op::Gt, 0}}};
    for (size_t n = 0; n < stockFilters.size(); ++n)
        for (bool term : {false, true})
            for (const std::optional<qint64> limit : {std::optional<qint64>(), std::optional<qint64>(3)}) {
                std::vector<Filter> filters{{"categorie.boutique.id", Op::Eq, "B1"}};
                if (term) filters.push_back({"search_terme", Op::ArrayContains, "riz"});
                filters.insert(filters.end(), stockFilters[n].begin(), stockFilters[n].end());
                filters.push_back({"categorie.id", Op::Eq, "C1"});
                const QuerySpec q = query("produits", filters, {}, limit);
                const qint64 before = client->compositeScanCount();
                std::vector<QString> got, want;
                const QuerySnapshot snap = await(client->getQuery(q, Source::Default));
                for (const auto& d : snap.docs()) got.push_back(d.path());
                for (const auto& d : eval::run(q, all)) want.push_back(d.path());
                EXPECT_EQ(got, want) << "filter " << n << (term ? " with the term" : "") << (limit ? " first page" : "");
                // Asked only without the term: p52, the one product for stock 0, has a number
                // divisible by 4 and so the term t instead of riz, which leaves that search empty
                // once the term is added.
                if (!term) EXPECT_FALSE(want.empty()) << "filter " << n;
                EXPECT_GT(client->compositeScanCount(), before);
            }
}

INSTANTIATE_TEST_SUITE_P(Engines, DeclaredFieldsTest, ::testing::ValuesIn(testEngines()), engineName);

}  // namespace
