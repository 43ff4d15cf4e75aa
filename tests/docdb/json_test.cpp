/*
 * Checks that a value survives json::write followed by json::read with its key order, number kinds
 * and text intact. Malformed text is tried in both error styles, a message through a pointer and a
 * thrown Error. The last test covers characters that take two UTF-16 units, whole or cut in half.
 */
#include "docdb/json.h"

#include "docdb/types.h"

#include <gtest/gtest.h>

using namespace docdb;

TEST(Json, RoundTripKeepsKeyOrderAndNumberKinds) {
    // The keys are not in alphabetical order, so sorting them would show, and 5 beside 5.0 shows
    // whether the number's kind is kept.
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
    // A null result alone proves nothing, since a JSON null reads as null too; the message marks
    // the failure.
    for (const char* bad : {"", "{", "{\"a\" 1}", "[1,]", "tru", "\"open", "{\"a\":1} x"}) {
        QString err;
        EXPECT_TRUE(json::read(QByteArray(bad), &err).isNull()) << bad;
        EXPECT_FALSE(err.isEmpty()) << bad;
    }
    // Without a pointer to fill, the failure is thrown.
    EXPECT_THROW(json::read(QByteArray("[")), Error);
}

TEST(Json, ReadsEscapesAndExponents) {
    const Value v = json::read(R"({"u":"\u00e9\t","e":1e3,"n":-0.5})");
    EXPECT_EQ(v.toMap().value("u").toString(), QString::fromUtf8("é\t"));
    EXPECT_TRUE(v.toMap().value("e").isDouble());
    EXPECT_DOUBLE_EQ(v.toMap().value("n").toDouble(), -0.5);
}

TEST(Json, TextOutsideTheBasicPlaneSurvivesAsItself) {
    struct Case {
        const char* label;
        QString text;
    };
    // U+1F338 less 0x10000 is 0xF338; its high ten bits give 0xD83C and its low ten 0xDF38, the
    // halves used alone below.
    const QString flower = QString::fromUtf8("Boutique \xF0\x9F\x8C\xB8 Fleurs");
    const std::vector<Case> cases = {
        {"emoji in a name", flower},
        {"only a pair", QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"pair next to escapes", QString::fromUtf8("\"\xF0\x9F\x8D\x95\"\n\xF0\x9F\x8D\x95")},
        {"lone high surrogate", QString(QChar(0xD83C)) + QStringLiteral("x")},
        {"lone low surrogate at the end", QStringLiteral("x") + QChar(0xDF38)},
    };
    for (const auto& c : cases) {
        // The text serves as key and as value, so both are written and read back.
        const QByteArray text = json::write(Value(Map{{c.text, c.text}}));
        EXPECT_FALSE(text.contains("??")) << c.label;
        const Value back = json::read(text);
        EXPECT_EQ(back.toMap().value(c.text).toString(), c.text) << c.label;
        EXPECT_EQ(back.toMap().keys(), QStringList{c.text}) << c.label;
    }
    // Written as UTF-8 bytes, not as "?" for each half of the pair.
    EXPECT_EQ(json::write(Value(flower)), QByteArray("\"Boutique \xF0\x9F\x8C\xB8 Fleurs\""));
    // Escaped pairs from other writers read back as the character.
    EXPECT_EQ(json::read(QByteArray(R"("\ud83c\udf38")")).toString(), QString::fromUtf8("\xF0\x9F\x8C\xB8"));
}
