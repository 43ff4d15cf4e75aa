#include "docdb/types.h"
#include "docdb/value_codec.h"
#include "docdb/write_apply.h"
#include "stored_bytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>

using namespace docdb;
using stored_bytes::codeOf;
using stored_bytes::documentHolding;

namespace {

// An order as the sale core writes it: lines carrying their product's copy with its search
// prefixes, payments, and a shop copy holding an array of its own.
Map orderDoc(int i) {
    Array lignes;
    for (int l = 0; l < 3; ++l) {
        Array terms;
        for (int t = 0; t < 12; ++t) terms.push_back(QStringLiteral("p%1-%2").arg(l).arg(t));
        lignes.push_back(Map{{"quantite", l + 1},
                             {"produit", Map{{"id", QStringLiteral("P%1-%2").arg(i).arg(l)}, {"search_terme", terms}}}});
    }
    return Map{{"numero", i},
               {"boutique", Map{{"id", "B1"}, {"methodes", Array{"cash", "om"}}}},
               {"lignes", lignes},
               {"paiements", Array{Value(Map{{"montant", 1000 * i}, {"methode", "cash"}})}},
               {"search_terme", Array{QStringLiteral("%1").arg(i), "cmd"}}};
}

}  // namespace

// Many threads read the arrays of one shared document for the first time at once: each sees
// them whole, as written, and every copy of them afterwards too.
TEST(EncodedArray, ReadFromManyThreadsAtOnce) {
    constexpr int kThreads = 8;
    for (int round = 0; round < 50; ++round) {
        const Map written = orderDoc(round);
        const auto shared = std::make_shared<const Map>(codec::decodeDocument(codec::encodeDocument(written)));
        std::atomic<int> wrong{0};
        stored_bytes::atOnce(kThreads, [&](int t) {
            // Half go through the lines' nested arrays first, half compare the whole.
            if (t % 2) {
                const Array& lignes = shared->value("lignes").toArray();
                if (lignes.size() != 3) ++wrong;
                for (size_t l = 0; l < lignes.size(); ++l)
                    if (lignes[l].toMap().findPath("produit.search_terme")->toArray().size() != 12) ++wrong;
            }
            if (*shared != written || shared->value("search_terme").debugString() != QString("[\"%1\", \"cmd\"]").arg(round))
                ++wrong;
        });
        EXPECT_EQ(wrong.load(), 0) << round;
    }
}

// An array never read against one read, one built in memory and one with other bytes: equality,
// order and the encoded form are those of the decoded values.
TEST(EncodedArray, NeverReadArraysCompareAndEncodeAsDecodedOnes) {
    const QByteArray stored = codec::encodeDocument(orderDoc(7));
    const Map unread = codec::decodeDocument(stored);
    Map read = codec::decodeDocument(stored);
    read.value("lignes").toArray();
    (void)read.findPath("boutique.methodes")->toArray();
    EXPECT_EQ(unread, read);
    EXPECT_EQ(unread, orderDoc(7));
    EXPECT_EQ(compare(Value(unread), Value(read)), 0);
    EXPECT_EQ(codec::encodeDocument(unread), stored);
    EXPECT_EQ(codec::encodeDocument(read), stored);
    EXPECT_EQ(codec::encodeWire(Value(unread)), codec::encodeWire(Value(orderDoc(7))));
    EXPECT_EQ(unread.value("lignes").toVariant(), Value(orderDoc(7)).toMap().value("lignes").toVariant());

    const auto field = [](const Value& v) {
        return codec::decodeDocument(codec::encodeDocument(Map{{"a", Array{Value(1), v}}})).value("a");
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Value a, b;
        bool equal;
        int order;
    };
    const std::vector<Case> cases = {
        {"same bytes", field(5), field(5), true, 0},
        {"an int and its real", field(5), field(5.0), true, 0},
        {"against one built in memory", field(5.0), Value(Array{Value(1), Value(5)}), true, 0},
        {"zero and minus zero", field(0.0), field(-0.0), true, 0},
        {"a NaN is not equal to itself", field(nan), field(nan), false, 0},
        {"a NaN in a nested map", field(Map{{"x", nan}}), field(Map{{"x", nan}}), false, 0},
        {"other elements", field(5), field(6), false, -1},
        {"longer", field(Array{Value(1)}), field(Array{}), false, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
        EXPECT_EQ(compare(c.a, c.b), c.order) << c.name;
        EXPECT_EQ(compare(c.b, c.a), -c.order) << c.name;
    }
    const Value nanArray = field(nan);
    EXPECT_NE(nanArray, nanArray);
}

// A copy changed through arrayRef() leaves the others as stored, and encodes its change.
TEST(EncodedArray, ChangingACopyLeavesTheOthersAsStored) {
    const QByteArray stored = codec::encodeDocument(orderDoc(3));
    const Map original = codec::decodeDocument(stored);
    Map changed = original;
    changed["lignes"].arrayRef().pop_back();
    changed["search_terme"].arrayRef().push_back("nouveau");
    EXPECT_EQ(codec::encodeDocument(original), stored);
    EXPECT_EQ(original, orderDoc(3));
    EXPECT_EQ(changed.value("lignes").toArray().size(), 2u);
    const Map back = codec::decodeDocument(codec::encodeDocument(changed));
    EXPECT_EQ(back, changed);
    EXPECT_EQ(back.value("search_terme").toArray().back(), Value("nouveau"));
    EXPECT_NE(back, original);
}

// A damaged array, however deep, makes its document damaged when the document is read (as
// when every array was decoded there), not later when the array is first read.
TEST(EncodedArray, DamagedArraysAreFoundWhenTheDocumentIsRead) {
    struct Case {
        const char* name;
        QByteArray value;
    };
    const std::vector<Case> cases = {
        {"count past the end", QByteArray("\x09\x05\x00\x00", 4)},
        {"element cut short", QByteArray("\x09\x02\x03\x02\x06\x05" "ab", 8)},
        {"unknown tag", QByteArray("\x09\x01\x0f", 3)},
        {"a field value in a stored array", QByteArray("\x09\x01\x0b\x00", 4)},
        {"nanoseconds out of range in a nested map",
         QByteArray("\x09\x01\x0a\x01\x01t\x05\x02\xff\xff\xff\xff\x0f", 13)},
        {"damaged deep in a line's product",
         QByteArray("\x09\x01\x0a\x01\x01p\x0a\x01\x01s\x09\x02\x06\x01x\x04\x00", 17)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codeOf([&] { codec::decodeDocument(documentHolding(c.value)); }), Code::Internal) << c.name;

    // Nested past the depth a document may have, inside arrays kept encoded.
    Value deep = Value(1);
    for (int i = 0; i < codec::kMaxDepth + 1; ++i) deep = Value(Array{deep});
    const QByteArray tooDeep = codec::encodeDocument(Map{{"a", deep}});
    EXPECT_EQ(codeOf([&] { codec::decodeDocument(tooDeep); }), Code::Internal);
    const QByteArray sound = documentHolding(QByteArray("\x09\x02\x03\x02\x06\x02" "ab", 8));
    EXPECT_EQ(codec::decodeDocument(sound).value("a"), Value(Array{Value(1), Value("ab")}));
}

namespace {

// The message a storable check gives, empty when it passes.
QString refusal(const Map& document) {
    try {
        apply::checkStorable(QStringLiteral("c/d"), document);
    } catch (const Error& e) {
        return e.message();
    }
    return QString();
}

}  // namespace

// An array union into an array read from a stored document, against the same union into the
// array built in memory: the same elements in the same order and kinds, stored the same, and
// read back whole, at the top and one map down.
TEST(EncodedArray, UnionIntoAStoredArrayIsTheUnionIntoTheBuiltOne) {
    struct Case {
        const char* name;
        Array stored;
        Array added;
    };
    const std::vector<Case> cases = {
        {"a new text", {"a", "b"}, {"c"}},
        {"a text held already", {"a", "b"}, {"b"}},
        {"a text given twice", {"a"}, {"c", "c", "a"}},
        {"texts among other kinds", {Value(1), "a", Value(Map{{"m", 1}}), Value(Array{2, "x"})}, {"1", "a", "x"}},
        {"a text named as a reference", {Value::reference("c/x")}, {"c/x"}},
        {"texts beyond ASCII", {QStringLiteral("é")}, {QStringLiteral("é"), QStringLiteral("ü")}},
        {"a number", {Value(1.0), "a"}, {Value(1), Value(2)}},
        {"a text and a number", {"a"}, {"b", Value(3)}},
        {"an empty stored array", {}, {"a"}},
    };
    const Timestamp now{1760000000, 0};
    for (const auto& c : cases) {
        for (const QString field : {QStringLiteral("list"), QStringLiteral("m.list")}) {
            const Map built = field == QLatin1String("list") ? Map{{"list", c.stored}, {"other", 1}}
                                                             : Map{{"m", Map{{"list", c.stored}}}, {"other", 1}};
            const Map read = codec::decodeDocument(codec::encodeDocument(built));
            const Write w{Write::Kind::Update, QStringLiteral("c/d"), Map{{field, FieldValue::arrayUnion(c.added)}}, {}};
            const Map expected = *apply::applyWrite(w, built, now);
            const Map got = *apply::applyWrite(w, read, now);
            const QString where = QStringLiteral("%1 at %2").arg(QLatin1String(c.name), field);
            EXPECT_EQ(Value(got).debugString(), Value(expected).debugString()) << qPrintable(where);
            EXPECT_EQ(codec::encodeDocument(got), codec::encodeDocument(expected)) << qPrintable(where);
            EXPECT_EQ(Value(codec::decodeDocument(codec::encodeDocument(got))).debugString(), Value(expected).debugString())
                << qPrintable(where);
            EXPECT_TRUE(got == expected) << qPrintable(where);
            EXPECT_EQ(refusal(got), QString()) << qPrintable(where);
        }
    }
}

// The storable check of a write that keeps an array read from a stored document refuses what
// it refuses in the same array built in memory, with the same words: a timestamp out of range
// inside it, and an array set deeper than values may nest.
TEST(EncodedArray, StoredArraysKeptByAWriteAreCheckedAsBuiltOnes) {
    const auto nested = [](Value v, int levels) {
        for (int i = 0; i < levels; ++i) v = Value(Map{{"n", v}});
        return v;
    };
    const Value late(Timestamp{253402300800LL, 0});
    const Value early(Timestamp{-62135596801LL, 0});
    struct Case {
        const char* name;
        Value array;  // the field "a" of the stored document
        int deeper;   // the levels of maps the write puts it under
        bool refused;
    };
    const std::vector<Case> cases = {
        {"texts and numbers", Value(Array{"a", 1, 2.5, Value(Map{{"t", Value(Timestamp{1760000000, 5})}})}), 0, false},
        {"a timestamp past the last second", Value(Array{"a", late}), 0, true},
        {"a timestamp before the first, in a map", Value(Array{Value(Map{{"t", early}})}), 0, true},
        {"a timestamp past the last, an array down", Value(Array{Value(Array{late})}), 0, true},
        {"an array holding arrays, moved to the deepest level allowed", Value(Array{1}), 98, false},
        {"the same, a level deeper", Value(Array{1}), 99, true},
        {"an array two levels deep, moved one level past", Value(Array{Value(Array{1})}), 98, true},
    };
    for (const auto& c : cases) {
        const Map read = codec::decodeDocument(codec::encodeDocument(Map{{"a", c.array}}));
        const Value& kept = *read.find("a");
        const Map written{{"b", nested(kept, c.deeper)}};
        const Map built{{"b", nested(c.array, c.deeper)}};
        const QString expected = refusal(built);
        EXPECT_EQ(!expected.isEmpty(), c.refused) << c.name << ": " << qPrintable(expected);
        EXPECT_EQ(refusal(written), expected) << c.name;
    }
}
