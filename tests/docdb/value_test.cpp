/*
 * Pins down how values compare and how maps keep their entries. Values of different kinds have one
 * total order, in which integers and reals mix by size and maps compare by sorted keys. A map is
 * at the same time an ordered list, whose key order survives replacements, and a look-up by key or
 * dotted path. The wide-map test runs a long fixed sequence of changes against a plain list of
 * pairs, then checks copies, repeated keys and clearing.
 */
#include "docdb/value.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace docdb;

TEST(Value, IntegerAndRealStayDistinctButCompareEqual) {
    EXPECT_TRUE(Value(5).isInt());
    EXPECT_TRUE(Value(5.0).isDouble());
    EXPECT_EQ(Value(0), Value(0.0));
    EXPECT_EQ(compare(Value(2), Value(2.5)), -1);
}

TEST(Value, TotalOrderAcrossKinds) {
    // Integers and reals share one place in the order, so -1 comes before 3.5. Only neighbours are
    // compared; the rest follows as long as the order is transitive.
    const std::vector<Value> ascending = {Value(), Value(false), Value(true), Value(-1), Value(3.5),
                                          Value(Timestamp{1, 0}), Value("a"), Value(QByteArray("a")),
                                          Value(Array{Value(1)}), Value(Map{{"k", 1}})};
    for (size_t i = 0; i + 1 < ascending.size(); ++i)
        EXPECT_LT(compare(ascending[i], ascending[i + 1]), 0) << i;
}

TEST(Map, KeepsInsertionOrderAndReplacesInPlace) {
    Map m{{"b", 1}, {"a", 2}};
    m.insert("c", 3);
    // Replacing "b" changes its value but not its place, so it stays first and is not moved behind
    // "c".
    m.insert("b", 9);
    EXPECT_EQ(m.keys(), QStringList({"b", "a", "c"}));
    EXPECT_EQ(m.value("b"), Value(9));
    Map nested{{"categorie", Map{{"boutique", Map{{"id", "B1"}}}}}};
    ASSERT_NE(nested.findPath("categorie.boutique.id"), nullptr);
    EXPECT_EQ(*nested.findPath("categorie.boutique.id"), Value("B1"));
    // A step missing halfway gives a null pointer, not an error, so callers must test the result
    // before using it.
    EXPECT_EQ(nested.findPath("categorie.x.id"), nullptr);
}

TEST(Timestamp, RoundTripsMicroseconds) {
    // Seconds round down, so the nanoseconds stay positive before the epoch: -2 s plus 499999 µs
    // is -1500001 µs. Rounding toward zero would give -1 s and a negative rest.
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
    // Keys are sorted before they are compared. In the first case "b" meets "c", so the left map
    // is smaller although "z" was written first. In the third, "b" meets "a" and the left is
    // greater, where the order written would have made it a prefix. In the last, "a" decides and
    // "b" no longer matters.
    const std::vector<Case> cases = {
        {"smaller first sorted key wins", {{"z", 1}, {"b", 1}}, {{"c", 1}}, -1},
        {"same keys, values decide", {{"q", 2}, {"id", "a"}}, {{"id", "a"}, {"q", 1}}, 1},
        {"prefix sorts first", {{"b", 1}}, {{"b", 1}, {"a", 1}}, 1},
        {"nested maps too", {{"m", Map{{"y", 1}, {"x", 1}}}}, {{"m", Map{{"x", 1}, {"y", 1}}}}, 0},
        {"different values are not equal", {{"a", 1}, {"b", 2}}, {{"b", 1}, {"a", 2}}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compare(Value(c.a), Value(c.b)), c.expected) << c.name;
        // Swapping the sides must flip the sign exactly, so expected may only be -1, 0 or 1.
        EXPECT_EQ(compare(Value(c.b), Value(c.a)), -c.expected) << c.name;
        EXPECT_EQ(Value(c.a) == Value(c.b), c.expected == 0) << c.name;
    }
}

// Wide maps find keys through a hash table of positions: the order, the replacements in
// place, the removals and copies must read exactly as a plain list of pairs would.
TEST(Map, WideMapsBehaveAsAnOrderedListOfPairs) {
    Map m;
    std::vector<std::pair<QString, qint64>> model;
    const auto modelFind = [&](const QString& k) {
        return std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == k; });
    };
    // A fixed seed repeats the same steps on each run, so a failing step number can be reproduced.
    // The unsigned product wraps by design, and the shift drops the low bits, which repeat too
    // soon in such a generator to choose between four actions.
    quint32 x = 12345;
    const auto next = [&] { return (x = x * 1103515245u + 12345u) >> 8; };
    // Keys are drawn from 8 names at step 0 and from 2007 at the last step. About one step in four
    // removes, so the map grows while its positions keep shifting.
    for (int step = 0; step < 20000; ++step) {
        // Few keys at first, then many: each size from a handful to past a thousand is met.
        const QString k = QStringLiteral("k%1").arg(next() % quint32(8 + step / 10));
        const qint64 v = step;
        switch (next() % 4) {
        case 0:
            EXPECT_EQ(m.remove(k), modelFind(k) != model.end()) << step;
            if (auto it = modelFind(k); it != model.end()) model.erase(it);
            break;
        default:
            m.insert(k, v);
            if (auto it = modelFind(k); it != model.end()) it->second = v;
            else model.emplace_back(k, v);
        }
        // Comparing everything is slow, so it is done every 997 steps and once at the end. Entries
        // are read both by position and by key, since either could go wrong alone.
        if (step % 997 == 0 || step == 19999) {
            ASSERT_EQ(m.size(), qsizetype(model.size())) << step;
            for (qsizetype i = 0; i < m.size(); ++i) {
                ASSERT_EQ(m.at(i).first, model[size_t(i)].first) << step;
                ASSERT_EQ(m.value(model[size_t(i)].first), Value(model[size_t(i)].second)) << step;
            }
            EXPECT_EQ(m.find(QStringLiteral("absent")), nullptr);
        }
    }
    // Makes sure the run did reach a wide map; a small one would not exercise the table.
    ASSERT_GT(model.size(), 1000u);

    // A copy goes its own way; a dotted path finds a key of a wide nested map.
    Map copy = m;
    copy.remove(model.front().first);
    copy.insert(QStringLiteral("only.in.copy"), 1);
    EXPECT_TRUE(m.contains(model.front().first));
    EXPECT_FALSE(m.contains(QStringLiteral("only.in.copy")));
    const Map outer{{"m", m}};
    ASSERT_NE(outer.findPath(QStringLiteral("m.") + model.back().first), nullptr);
    EXPECT_EQ(*outer.findPath(QStringLiteral("m.") + model.back().first), Value(model.back().second));

    // A key a decoder appended twice reads as its first value, and one removal takes that.
    Map twice;
    // appendUnique leaves it to the caller that the key is new, which is how "d3" can be put in
    // twice here.
    for (int i = 0; i < 40; ++i) twice.appendUnique(QStringLiteral("d%1").arg(i), Value(i));
    twice.appendUnique(QStringLiteral("d3"), Value(-1));
    EXPECT_EQ(twice.value("d3"), Value(3));
    EXPECT_TRUE(twice.remove("d3"));
    EXPECT_EQ(twice.value("d3"), Value(-1));
    // Clearing must forget the positions as well as the entries, or "d1" would still be found, or
    // be replaced instead of added.
    twice.clear();
    EXPECT_EQ(twice.find("d1"), nullptr);
    twice.insert("d1", 1);
    EXPECT_EQ(twice.keys(), QStringList{"d1"});
}
