#include "docdb/json.h"

#include "docdb/types.h"

#include <gtest/gtest.h>

using namespace docdb;

TEST(Json, RoundTripKeepsKeyOrderAndNumberKinds) {
    const Map m{{"z", 5}, {"a", 5.0}, {"nom", QString::fromUtf8("Café \"noir\"\n")},
                {"l", Array{Value(true), Value(), Value(-3)}}, {"t", Timestamp{12, 345678901}}};
    const Value back = json::read(json::write(Value(m)));
    ASSERT_TRUE(back.isMap());
    EXPECT_EQ(back.toMap().keys(), QStringList({"z", "a", "nom", "l", "t"}));
    EXPECT_TRUE(back.toMap().value("z").isInt());
    EXPECT_TRUE(back.toMap().value("a").isDouble());
    EXPECT_EQ(back.toMap().value("nom").toString(), QString::fromUtf8("Café \"noir\"\n"));
    EXPECT_EQ(back.toMap().value("t").toTimestamp(), (Timestamp{12, 345678901}));
    EXPECT_EQ(back, Value(m));
}

TEST(Json, MalformedTextIsAnInvalidArgument) {
    for (const char* bad : {"", "{", "{\"a\" 1}", "[1,]", "tru", "\"open", "{\"a\":1} x"}) {
        QString err;
        EXPECT_TRUE(json::read(QByteArray(bad), &err).isNull()) << bad;
        EXPECT_FALSE(err.isEmpty()) << bad;
    }
    EXPECT_THROW(json::read(QByteArray("[")), Error);
}

TEST(Json, ReadsEscapesAndExponents) {
    const Value v = json::read(R"({"u":"\u00e9\t","e":1e3,"n":-0.5})");
    EXPECT_EQ(v.toMap().value("u").toString(), QString::fromUtf8("é\t"));
    EXPECT_TRUE(v.toMap().value("e").isDouble());
    EXPECT_DOUBLE_EQ(v.toMap().value("n").toDouble(), -0.5);
}
