/*
 * Checks that opening a store whose index rows hold the whole keys of long values brings those
 * rows to the bounded form. Documents are written normally, their index rows are put back to whole
 * keys by direct SQL and the store's format record is removed; the store is then opened again and
 * queried. At the end the rows themselves are measured.
 */
#include "local_client_fixture.h"

#include "docdb/composite_index.h"
#include "docdb/sql_engine.h"
#include "docdb/value_codec.h"

using namespace docdb;
using Op = Filter::Op;

namespace {

class IndexKeyUpgradeTest : public ::testing::TestWithParam<Engine> {
protected:
    ReopenableStore store{GetParam()};
    const CompositeIndex byShop{"notes", {{"shop", CompositeIndex::Mode::Ascending}, {"text", CompositeIndex::Mode::Ascending}}, {}};

    static std::vector<QString> ids(const QuerySnapshot& s) {
        std::vector<QString> out;
        for (const auto& d : s.docs()) out.push_back(d.id());
        return out;
    }
};

// A long text's key as index rows held it before keys were bounded: all of it.
QByteArray wholeKey(const QString& text) { return codec::rankStart(Value::Type::String) + text.toUtf8(); }

// Blobs take the parameters from ?1 on and the name takes the one after them, so with a single
// blob the name is ?2, as the statements below expect.
void run(store::SqlEngine& sql, const QString& text, const std::vector<QByteArray>& blobs, const QString& name) {
    auto s = sql.prepare(text);
    int i = 0;
    for (const auto& b : blobs) s->bindBlob(++i, b);
    s->bind(++i, name);
    while (s->step()) {
    }
}

}  // namespace

// A store written by an earlier version, whose rows hold whole keys, answers as a new one once
// opened, and its rows follow the documents' later writes.
TEST_P(IndexKeyUpgradeTest, RowsWithWholeKeysOfLongValuesAreBoundedOnOpen) {
    // The two texts share 1990 characters and differ only in the last, so keys cut before it would
    // be equal and could not tell the documents apart.
    const QString common = QString(1990, QLatin1Char('m'));
    const QString lo = common + QStringLiteral("a"), hi = common + QStringLiteral("b");
    {
        auto client = store.open();
        client->addCompositeIndex(byShop);
        Database db{client};
        await(db.doc("notes/lo").set(Map{{"shop", "s"}, {"text", lo}, {"tags", Array{Value(lo)}}}));
        await(db.doc("notes/hi").set(Map{{"shop", "s"}, {"text", hi}, {"tags", Array{Value(hi)}}}));
    }
    {
        auto sql = store.sql();
        for (const auto& [name, text] : {std::pair{QStringLiteral("lo"), lo}, std::pair{QStringLiteral("hi"), hi}}) {
            const QByteArray whole = wholeKey(text);
            run(*sql, QStringLiteral("UPDATE field_index SET key=?1 WHERE field='text' AND name=?2"), {whole}, name);
            run(*sql, QStringLiteral("UPDATE element_index SET key=?1 WHERE field='tags' AND name=?2"), {whole}, name);
            // The parts must follow the field order of byShop, shop then text, both ascending.
            // Only the text part is long.
            const QByteArray composite = composite::component(codec::sortKey(Value("s")), false) +
                                         composite::component(whole, false);
            run(*sql, QStringLiteral("UPDATE composite_index SET key=?1 WHERE name=?2"), {composite}, name);
        }
        // With no format recorded, the next open has to take the rows for old ones.
        sql->exec(QStringLiteral("DELETE FROM store_format"));
    }
    auto client = store.open();
    client->addCompositeIndex(byShop);
    Database db{client};
    const auto notes = db.collection("notes");
    EXPECT_EQ(ids(await(notes.where("text", Op::Eq, hi).get())), std::vector<QString>{"hi"});
    EXPECT_EQ(ids(await(notes.where("text", Op::Le, lo).get())), std::vector<QString>{"lo"});
    EXPECT_EQ(ids(await(notes.where("tags", Op::ArrayContains, lo).get())), std::vector<QString>{"lo"});
    // With a limit of 1, settling the order on the shared prefix alone could return lo.
    EXPECT_EQ(ids(await(notes.where("shop", Op::Eq, "s").orderBy("text", true).limit(1).get())),
              std::vector<QString>{"hi"});
    // The write has to remove the row made from the old long text, or the next query could still
    // find hi through it.
    await(db.doc("notes/hi").set(Map{{"shop", "s"}, {"text", "short"}, {"tags", Array{}}}));
    EXPECT_TRUE(ids(await(notes.where("text", Op::Eq, hi).get())).empty());
    // "short" sorts after the long text because s comes after m, so hi now passes the lower bound
    // and follows lo.
    EXPECT_EQ(ids(await(notes.where("shop", Op::Eq, "s").where("text", Op::Ge, lo).orderBy("text").get())),
              (std::vector<QString>{"lo", "hi"}));
    // No single-field row of a long value is left whole.
    auto sql = store.sql();
    for (const char* table : {"field_index", "element_index"}) {
        auto s = sql->prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE length(key) > %2")
                                  .arg(QLatin1String(table)).arg(codec::kIndexKeyBytes));
        ASSERT_TRUE(s->step());
        EXPECT_EQ(s->integer(0), 0) << table;
    }
}

DOCDB_ON_EVERY_ENGINE(IndexKeyUpgradeTest);
