#include "clock/clock.h"
#include "docdb/json.h"
#include "platform/key_value_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

// The session keeps its records in the store as JSON text and the cart as maps: both must
// come back with text outside the basic plane as it was, across a restart.
TEST(KeyValueStoreText, EmojiSurviveFlushAndReopenAsValuesAndAsJsonText) {
    QTemporaryDir dir;
    platform::SystemClock clock;
    platform::KeyValueStore store(clock);
    const QString nom = QString::fromUtf8("Boutique \xF0\x9F\x8C\xB8 Fleurs");
    const Map record{{"nom", nom}, {QString::fromUtf8("\xF0\x9F\x94\x91"), "cle"}};
    store.open(dir.path());
    store.write("panier", Value(record));
    store.write("user", Value(QString::fromUtf8(docdb::json::write(Value(record)))));
    store.flush();
    store.close();

    store.open(dir.path());
    EXPECT_EQ(store.read("panier").toMap(), record);
    EXPECT_EQ(store.read("panier").toMap().keys(), record.keys());
    const Value fromText = docdb::json::read(store.read("user").toString().toUtf8());
    EXPECT_EQ(fromText.toMap().value("nom").toString(), nom);
    EXPECT_EQ(fromText.toMap().keys(), record.keys());
    store.close();
}
