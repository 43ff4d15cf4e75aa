#include "docdb/types.h"
#include "docdb/value_codec.h"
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
