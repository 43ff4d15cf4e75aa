#include "local_client_fixture.h"

#include "docdb/composite_index.h"
#include "docdb/sql_engine.h"

using namespace docdb;

namespace {

using Mode = CompositeIndex::Mode;

const CompositeIndex byShop{"orders", {{"shop", Mode::Ascending}, {"at", Mode::Descending}}, {}};

// The shop's orders as the scan reads them, each with the number its own fields hold.
std::vector<std::pair<QString, qint64>> listed(Database& db) {
    std::vector<std::pair<QString, qint64>> out;
    const QuerySnapshot s = await(db.collection("orders").where("shop", Filter::Op::Eq, "s").orderBy("at", true).limit(10).get());
    for (const auto& d : s.docs()) out.emplace_back(d.id(), d.get("n").toInt());
    return out;
}

qint64 single(store::SqlEngine& sql, const QString& text) {
    auto s = sql.prepare(text);
    return s->step() ? s->integer(0) : -1;
}

// Rows whose "doc" is not their document's row id.
const QString kUnnamed = QStringLiteral(
    "SELECT count(*) FROM composite_index c WHERE c.doc IS NOT (SELECT rowid FROM docs d WHERE d.coll=c.coll AND d.name=c.name)");

void put(Database& db, const QString& id, qint64 at, const QString& shop = QStringLiteral("s")) {
    await(db.doc(QStringLiteral("orders/") + id).set(Map{{"shop", shop}, {"at", at}, {"n", id.mid(1).toInt()}}));
}

}  // namespace

// Every write leaves each index row naming its document's row id, a document written again after
// its deletion included; a file whose rows named none gets them named once, when opened.
TEST(CompositeRowDocuments, RowsNameTheirDocumentsThroughWritesAndOldFilesAreNamedOnOpen) {
    ReopenableStore store{Engine::Sqlite};
    const std::vector<std::pair<QString, qint64>> expected{{"o1", 1}, {"o2", 2}, {"o4", 4}, {"o3", 3}, {"o0", 0}};
    {
        auto client = store.open();
        client->addCompositeIndex(byShop);
        Database db{client};
        for (int i = 0; i < 5; ++i) put(db, QStringLiteral("o%1").arg(i), i);
        put(db, QStringLiteral("o9"), 9, QStringLiteral("t"));
        await(db.doc("orders/o1").update(Map{{"at", 7}}));
        await(db.doc("orders/o2").remove());
        put(db, QStringLiteral("o2"), 6);
        EXPECT_EQ(listed(db), expected);
    }
    {
        auto sql = store.sql();
        EXPECT_EQ(single(*sql, QStringLiteral("SELECT count(*) FROM composite_index")), 6);
        EXPECT_EQ(single(*sql, kUnnamed), 0);
        // As an earlier version left the file: rows without the column, the store unmarked.
        sql->exec(QStringLiteral("ALTER TABLE composite_index DROP COLUMN doc;"
                                 "DELETE FROM store_format WHERE name='composite_rows_name_docs'"));
    }
    {
        auto client = store.open();
        client->addCompositeIndex(byShop);
        Database db{client};
        EXPECT_EQ(listed(db), expected);
    }
    auto sql = store.sql();
    EXPECT_EQ(single(*sql, kUnnamed), 0);
}

// An index no longer declared loses its rows at the first commit after opening, and only its own:
// the declared index's rows stay and answer.
TEST(CompositeRowDocuments, AnIndexNoLongerDeclaredLosesItsRowsAndOnlyThem) {
    ReopenableStore store{Engine::Sqlite};
    const CompositeIndex byN{"orders", {{"n", Mode::Ascending}, {"at", Mode::Ascending}}, {}};
    {
        auto client = store.open();
        client->addCompositeIndex(byShop);
        client->addCompositeIndex(byN);
        Database db{client};
        for (int i = 0; i < 3; ++i) put(db, QStringLiteral("o%1").arg(i), i);
    }
    EXPECT_EQ(single(*store.sql(), QStringLiteral("SELECT count(*) FROM composite_index")), 6);
    {
        auto client = store.open();
        client->addCompositeIndex(byShop);
        Database db{client};
        put(db, QStringLiteral("o3"), 3);
        EXPECT_EQ(listed(db).size(), 4u);
    }
    auto sql = store.sql();
    EXPECT_EQ(single(*sql, QStringLiteral("SELECT count(*) FROM composite_index")), 4);
    EXPECT_EQ(single(*sql, QStringLiteral("SELECT count(*) FROM composite_indexes")), 1);
}

// A row naming no row id, one no document has, or another document's (a file changed behind
// the store's back) still reads its own document, found by its name.
TEST(CompositeRowDocuments, RowsNamingNoDocumentOrAnotherOneReadTheirOwn) {
    ReopenableStore store{Engine::Sqlite};
    {
        auto client = store.open();
        client->addCompositeIndex(byShop);
        Database db{client};
        for (int i = 0; i < 5; ++i) put(db, QStringLiteral("o%1").arg(i), i);
    }
    {
        auto sql = store.sql();
        sql->exec(QStringLiteral("UPDATE composite_index SET doc=NULL WHERE name='o1';"
                                 "UPDATE composite_index SET doc=999999 WHERE name='o0';"
                                 "UPDATE composite_index SET doc=(SELECT rowid FROM docs WHERE name='o3') WHERE name='o4'"));
    }
    auto client = store.open();
    client->addCompositeIndex(byShop);
    Database db{client};
    const std::vector<std::pair<QString, qint64>> expected{{"o4", 4}, {"o3", 3}, {"o2", 2}, {"o1", 1}, {"o0", 0}};
    EXPECT_EQ(listed(db), expected);
    await(db.doc("orders/o3").remove());
    const std::vector<std::pair<QString, qint64>> after{{"o4", 4}, {"o2", 2}, {"o1", 1}, {"o0", 0}};
    EXPECT_EQ(listed(db), after);
}
