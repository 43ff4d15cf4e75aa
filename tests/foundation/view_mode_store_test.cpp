/*
 * Turns a stored view choice into a table-or-cards answer and back, using a real key-value store
 * opened on a temporary directory. Each kind of stored content is read through isTable under both
 * page defaults. The write side is then checked by the raw text it leaves under the key.
 */
#include "foundation/view_mode_store.h"

#include "clock/clock.h"
#include "platform/key_value_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
const QString kViewKey = QStringLiteral("viewTypeTest");
}  // namespace

TEST(ViewModeStore, OnlyTableOrGridDecideElseThePagesDefault) {
    QTemporaryDir dir;
    platform::SystemClock clock;
    platform::KeyValueStore store{clock};
    store.open(dir.path());
    struct Case {
        const char* name;
        std::optional<docdb::Value> stored;
        bool whenTable, whenCards;  // the result for a page whose default is the table, the cards
    };
    // The match is exact in type and letter case: "Table" and the number 1 both fall to the page's
    // default, so their two expected columns differ.
    const std::vector<Case> cases = {
        {"table", docdb::Value(QStringLiteral("table")), true, true},
        {"grid", docdb::Value(QStringLiteral("grid")), false, false},
        {"another text", docdb::Value(QStringLiteral("Table")), true, false},
        {"a number", docdb::Value(1), true, false},
        {"no key", std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first, so that the case without a value finds none instead of the previous row's
        // content.
        store.remove(kViewKey);
        if (c.stored) store.write(kViewKey, *c.stored);
        EXPECT_EQ(ViewModeStore::isTable(store, kViewKey, true), c.whenTable);
        EXPECT_EQ(ViewModeStore::isTable(store, kViewKey), c.whenCards);
    }
    ViewModeStore::write(store, kViewKey, true);
    EXPECT_EQ(store.read(kViewKey), docdb::Value(QStringLiteral("table")));
    ViewModeStore::write(store, kViewKey, false);
    EXPECT_EQ(store.read(kViewKey), docdb::Value(QStringLiteral("grid")));
}
