/*
 * Checks the conversions that turn Qt variant trees into document values. sanitizeMapForJson makes
 * date-times into timestamps, while sanitizeForLocalStorage reduces date-times and timestamps
 * alike to whole milliseconds. The tests build a nested input, convert it and read the result back
 * through toMap and toArray; some then look at the input again to see that it was left alone. The
 * last test goes through a real store, by writeLocalStoreSafe and a read of the same key.
 */
#include "foundation/firestore_json.h"
#include "clock/clock.h"
#include "platform/key_value_store.h"

#include <QDateTime>

#include <gtest/gtest.h>

using docdb::Value;

namespace {
const QDateTime kWhen = QDateTime::fromMSecsSinceEpoch(1768471200123);
}

TEST(SanitizeMapForJson, ConvertsNestedDateTimesAndLeavesTheInputUnchanged) {
    QVariantMap ligne{{"d", kWhen}};
    const QVariantMap input{{"date", kWhen}, {"lignes", QVariantList{ligne}}, {"n", 3}, {"nom", "Riz"}};
    const QVariantMap copy = input;
    const docdb::Map out = sanitizeMapForJson(input);
    EXPECT_EQ(out.value("date"), Value(docdb::Timestamp::fromMillis(1768471200123)));
    EXPECT_EQ(out.value("lignes").toArray().at(0).toMap().value("d").toTimestamp().toMillis(), 1768471200123);
    EXPECT_EQ(out.value("n"), Value(3));
    EXPECT_EQ(out.value("nom"), Value("Riz"));
    EXPECT_EQ(input, copy);
    // The type is checked as well: the timestamp went into out, and the input still holds its
    // QDateTime.
    EXPECT_EQ(input.value("date").typeId(), QMetaType::QDateTime);
}

TEST(SanitizeMapForJson, TimestampsKept_NumberKeysBecomeText) {
    // A QMap with int keys is not a QVariantMap, so it travels inside a QVariant and the
    // conversion has to turn the keys 1 and 20 into text.
    QMap<int, QVariant> byNumber{{1, "un"}, {20, kWhen}};
    const docdb::Timestamp ts{12, 345678901};
    const docdb::Map out = sanitizeMapForJson(QVariantMap{{"par", QVariant::fromValue(byNumber)}, {"ts", QVariant::fromValue(ts)}});
    const docdb::Map par = out.value("par").toMap();
    EXPECT_EQ(par.keys(), (QStringList{"1", "20"}));
    EXPECT_TRUE(par.value("20").isTimestamp());
    EXPECT_EQ(out.value("ts"), Value(ts));
}

TEST(SanitizeForLocalStorage, TimeValuesBecomeMilliseconds) {
    struct Case {
        const char* name;
        QVariant in;
        Value out;
    };
    // 12 s and 345678901 ns are 12345.678901 ms, kept as 12345. Nanoseconds count forward even
    // before the epoch, so {-2, 500000000} is -2000 + 500 = -1500.
    const std::vector<Case> cases = {
        {"timestamp floors the nanoseconds", QVariant::fromValue(docdb::Timestamp{12, 345678901}), Value(qint64(12345))},
        {"date-time", kWhen, Value(qint64(1768471200123))},
        {"before the epoch", QDateTime::fromMSecsSinceEpoch(-1500), Value(qint64(-1500))},
        {"timestamp before the epoch", QVariant::fromValue(docdb::Timestamp{-2, 500000000}), Value(qint64(-1500))},
        {"text unchanged", "x", Value("x")},
        {"null", QVariant(), Value()},
    };
    for (const auto& c : cases) EXPECT_EQ(sanitizeForLocalStorage(c.in), c.out) << c.name;
}

TEST(SanitizeForLocalStorage, NestedMapsWithNumberKeysAndValueTrees) {
    QHash<int, QVariant> h{{7, QVariant::fromValue(docdb::Timestamp{1, 0})}};
    const Value v = sanitizeForLocalStorage(QVariantMap{{"h", QVariant::fromValue(h)}});
    EXPECT_EQ(v.toMap().value("h").toMap().value("7"), Value(qint64(1000)));

    // An input that is already a document value is walked too, here through an array inside a map.
    const Value tree(docdb::Map{{"l", Value(docdb::Array{Value(docdb::Timestamp{12, 345678901})})}});
    EXPECT_EQ(sanitizeForLocalStorage(tree).toMap().value("l").toArray().at(0), Value(qint64(12345)));

    // Only the branch holding a timestamp changes; the rest, and the value given, stay as they were.
    const docdb::Map kept{{"nom", "Riz"}, {"prix", 1500}};
    const Value cart(docdb::Map{{"a", kept}, {"b", docdb::Map{{"n", 1}, {"at", docdb::Timestamp{2, 5000000}}}}});
    const Value out = sanitizeForLocalStorage(cart);
    EXPECT_EQ(out.toMap().value("a"), Value(kept));
    EXPECT_EQ(out.toMap().value("b"), Value(docdb::Map{{"n", 1}, {"at", qint64(2005)}}));
    EXPECT_EQ(out.toMap().keys(), cart.toMap().keys());
    EXPECT_TRUE(cart.toMap().value("b").toMap().value("at").isTimestamp());
}

TEST(WriteLocalStoreSafe, StoresTheConvertedCopy) {
    platform::SystemClock clock;
    platform::KeyValueStore store(clock);
    writeLocalStoreSafe(store, "panier_test", QVariantMap{{"at", QVariant::fromValue(docdb::Timestamp{12, 345678901})}});
    EXPECT_EQ(store.read("panier_test").toMap().value("at"), Value(qint64(12345)));
    // A failed EXPECT_EQ does not end the test, so the entry is removed either way.
    store.remove("panier_test");
}
