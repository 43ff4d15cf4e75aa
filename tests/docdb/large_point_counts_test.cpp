#include "docdb/document_store.h"
#include "docdb/types.h"

#include <gtest/gtest.h>

using namespace docdb;

// A point set counted at the planner's cap is taken as large for counts up to that cap, until
// a quarter of it may have been written since; a smaller count forgets it.
TEST(DocumentStore, LargePointCountsLastUntilAQuarterIsWritten) {
    store::DocumentStore db{QString()};
    db.begin();
    const qint64 coll = db.collectionKey("produits", true);
    const QString table = "element_index", field = "search_terme";
    db.noteCount(coll, table, field, "co", 400, 400);
    EXPECT_EQ(db.knownLarge(coll, table, field, "co", 400), 400);
    EXPECT_EQ(db.knownLarge(coll, table, field, "co", 150), 150);
    EXPECT_EQ(db.knownLarge(coll, table, field, "co", 2000), std::nullopt);
    EXPECT_EQ(db.knownLarge(coll, table, field, "cou", 400), std::nullopt);
    for (int i = 0; i < 99; ++i) db.put(coll, QStringLiteral("p%1").arg(i), nullptr, Map{{"i", i}}, i + 1);
    EXPECT_EQ(db.knownLarge(coll, table, field, "co", 400), 400);
    db.put(coll, "p99", nullptr, Map{{"i", 99}}, 100);
    EXPECT_EQ(db.knownLarge(coll, table, field, "co", 400), std::nullopt);

    db.noteCount(coll, table, field, "co", 400, 400);
    db.noteCount(coll, table, field, "co", 12, 400);
    EXPECT_EQ(db.knownLarge(coll, table, field, "co", 400), std::nullopt);
    db.rollback();
}
