#include "docdb/value.h"

#include <gtest/gtest.h>

using namespace docdb;

TEST(Value, IntegerAndRealStayDistinctButCompareEqual) {
    EXPECT_TRUE(Value(5).isInt());
    EXPECT_TRUE(Value(5.0).isDouble());
    EXPECT_EQ(Value(0), Value(0.0));
    EXPECT_EQ(compare(Value(2), Value(2.5)), -1);
}

TEST(Value, TotalOrderAcrossKinds) {
    const std::vector<Value> ascending = {Value(), Value(false), Value(true), Value(-1), Value(3.5),
                                          Value(Timestamp{1, 0}), Value("a"), Value(QByteArray("a")),
                                          Value(Array{Value(1)}), Value(Map{{"k", 1}})};
    for (size_t i = 0; i + 1 < ascending.size(); ++i)
        EXPECT_LT(compare(ascending[i], ascending[i + 1]), 0) << i;
}

TEST(Map, KeepsInsertionOrderAndReplacesInPlace) {
    Map m{{"b", 1}, {"a", 2}};
    m.insert("c", 3);
    m.insert("b", 9);
    EXPECT_EQ(m.keys(), QStringList({"b", "a", "c"}));
    EXPECT_EQ(m.value("b"), Value(9));
    Map nested{{"categorie", Map{{"boutique", Map{{"id", "B1"}}}}}};
    ASSERT_NE(nested.findPath("categorie.boutique.id"), nullptr);
    EXPECT_EQ(*nested.findPath("categorie.boutique.id"), Value("B1"));
    EXPECT_EQ(nested.findPath("categorie.x.id"), nullptr);
}

TEST(Timestamp, RoundTripsMicroseconds) {
    const Timestamp t = Timestamp::fromMicros(-1500001);
    EXPECT_EQ(t.seconds, -2);
    EXPECT_EQ(t.nanoseconds, 499999000);
    EXPECT_EQ(t.toMicros(), -1500001);
}

TEST(Value, MapsCompareByKeyWhateverTheirKeyOrder) {
    const Map idFirst{{"id", "a"}, {"q", 1}};
    const Map qFirst{{"q", 1}, {"id", "a"}};
    EXPECT_EQ(Value(idFirst), Value(qFirst));
    EXPECT_EQ(idFirst, qFirst);
    EXPECT_EQ(compare(Value(idFirst), Value(qFirst)), 0);
    EXPECT_EQ(Value(Array{Value(idFirst)}), Value(Array{Value(qFirst)}));
    // The order written stays the order kept.
    EXPECT_EQ(qFirst.keys(), QStringList({"q", "id"}));

    struct Case {
        const char* name;
        Map a, b;
        int expected;
    };
    const std::vector<Case> cases = {
        {"smaller first sorted key wins", {{"z", 1}, {"b", 1}}, {{"c", 1}}, -1},
        {"same keys, values decide", {{"q", 2}, {"id", "a"}}, {{"id", "a"}, {"q", 1}}, 1},
        {"prefix sorts first", {{"b", 1}}, {{"b", 1}, {"a", 1}}, 1},
        {"nested maps too", {{"m", Map{{"y", 1}, {"x", 1}}}}, {{"m", Map{{"x", 1}, {"y", 1}}}}, 0},
        {"different values are not equal", {{"a", 1}, {"b", 2}}, {{"b", 1}, {"a", 2}}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compare(Value(c.a), Value(c.b)), c.expected) << c.name;
        EXPECT_EQ(compare(Value(c.b), Value(c.a)), -c.expected) << c.name;
        EXPECT_EQ(Value(c.a) == Value(c.b), c.expected == 0) << c.name;
    }
}
