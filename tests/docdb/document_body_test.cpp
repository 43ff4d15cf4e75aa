#include "docdb/document_body.h"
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

// An order as the sale core writes it, with the odd fields a query may name.
Map order(int i) {
    const Map shop{{"id", "B1"}, {"nom", "Boutique Kaloum"}, {"adresse", "Kaloum, Conakry"},
                   {"entreprise", Map{{"id", "E1"}, {"nom", "Diallo et fils"}}}};
    return Map{{"numero", i},
               {"montant", 2500.5},
               {"date_commande", Timestamp{1700000000 + i, 5}},
               {"boutique", shop},
               {"caissier", Map{{"id", "U1"}, {"nom", "Mariama Diallo"}, {"telephone", Value()}}},
               {"lignes", Array{Value(Map{{"quantite", 2}, {"produit", Map{{"id", "P1"}}}})}},
               {"search_terme", Array{"1", QStringLiteral("1%1").arg(i)}},
               {"a.b", "dotted key"},
               {"vide", Value()},
               {"texte", "pas une map"}};
}

DocumentSnapshot stored(const Map& m) {
    return DocumentSnapshot("commandes/c1", std::make_shared<const detail::DocumentBody>(
                                                codec::checkDocument(codec::encodeDocument(m))),
                            SnapshotMetadata{});
}

}  // namespace

// A field read from the stored bytes is the one the built document holds, present or not,
// however the path names it; once built, the document answers the same.
TEST(DocumentBody, FieldsReadFromTheBytesAreThoseOfTheBuiltDocument) {
    const Map written = order(3);
    const QStringList paths{"numero", "montant", "date_commande", "boutique", "boutique.id", "boutique.entreprise.nom",
                            "boutique.entreprise.absent", "lignes", "search_terme", "`a.b`", "a.b", "vide",
                            "texte.id", "absent", "boutique.", ".numero", "", "caissier.telephone"};
    for (const QString& path : paths) {
        const Value* expected = written.findPath(path);
        const DocumentSnapshot lazy = stored(written);
        Value scratch;
        const Value* read = lazy.field(path, scratch);
        ASSERT_EQ(read != nullptr, expected != nullptr) << path.toStdString();
        if (expected) {
            EXPECT_EQ(*read, *expected) << path.toStdString();
            EXPECT_EQ(read->type(), expected->type()) << path.toStdString();
        }
        EXPECT_EQ(lazy.get(path), expected ? *expected : Value()) << path.toStdString();
        EXPECT_EQ(lazy.dataCopy(), written) << "built apart, the snapshot left as it was";
        EXPECT_EQ(lazy.data(), written);
        EXPECT_EQ(lazy.dataCopy(), written) << "copied from the built document";
        const Value* built = lazy.field(path, scratch);
        EXPECT_EQ(built != nullptr, expected != nullptr) << path.toStdString();
    }
    EXPECT_EQ(stored(written).get(FieldPath{"a.b"}), Value("dotted key"));
    EXPECT_EQ(stored(written).get(FieldPath{"boutique", "entreprise", "id"}), Value("E1"));
}

// The check refuses what decoding refuses, a map met again under the same name included: its
// bytes are recognised only whole, so a damaged copy is walked and refused.
TEST(DocumentBody, DamagedBytesAreRefusedAsDecodingRefusesThem) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const QByteArray sound = codec::encodeDocument(order(1));
    std::vector<Case> cases = {
        {"count past the end", documentHolding(QByteArray("\x09\x05\x00\x00", 4))},
        {"unknown tag", documentHolding(QByteArray("\x0f", 1))},
        {"a field value in a stored document", documentHolding(QByteArray("\x0b\x00", 2))},
        {"nanoseconds out of range", documentHolding(QByteArray("\x05\x02\xff\xff\xff\xff\x0f", 7))},
        {"damaged deep in a nested map", documentHolding(QByteArray("\x0a\x01\x01p\x0a\x01\x01s\x09\x02\x06\x01x\x04\x00", 15))},
        {"a name past the end", QByteArray("\x0a\x01\x09" "ab", 5)},
        {"not a map", QByteArray("\x09\x00", 2)},
        {"bytes after the document", sound + QByteArray(1, '\0')},
        {"cut short", sound.left(sound.size() - 3)},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codeOf([&] { codec::decodeDocument(c.bytes); }), Code::Internal) << c.name;
        EXPECT_EQ(codeOf([&] { codec::checkDocument(c.bytes); }), Code::Internal) << c.name;
    }
    // The shop's copy of one order, then the same copy damaged inside in the next one.
    const QByteArray shop = codec::encodeValue(order(1).value("boutique"));
    ASSERT_GE(shop.size(), 48);
    const QByteArray first = QByteArray("\x0a\x01\x08" "boutique", 11) + shop;
    EXPECT_EQ(codeOf([&] { codec::checkDocument(first); }), QString());
    // One key more than it holds: the bytes differ from the copy checked before in its count.
    QByteArray damaged = first;
    ASSERT_EQ(damaged[12], '\x04');
    damaged[12] = '\x05';
    EXPECT_EQ(codeOf([&] { codec::checkDocument(first); }), QString());
    EXPECT_EQ(codeOf([&] { codec::checkDocument(damaged); }), Code::Internal);
    EXPECT_EQ(codeOf([&] { codec::checkDocument(first.left(first.size() - 1)); }), Code::Internal);
    EXPECT_EQ(codeOf([&] { codec::checkDocument(first + QByteArray("\x00", 1)); }), Code::Internal);

    Value deep = Value(1);
    for (int i = 0; i < codec::kMaxDepth + 1; ++i) deep = Value(Map{{"m", deep}});
    QByteArray tooDeep = QByteArray("\x0a\x01\x01" "a", 4) + codec::encodeValue(deep);
    EXPECT_EQ(codeOf([&] { codec::decodeDocument(tooDeep); }), Code::Internal);
    EXPECT_EQ(codeOf([&] { codec::checkDocument(tooDeep); }), Code::Internal);
}

// Many threads ask one shared stored document for its whole at once: it is built once, and
// each sees it as written.
TEST(DocumentBody, BuiltOnceWhicheverThreadAsksFirst) {
    constexpr int kThreads = 8;
    for (int round = 0; round < 50; ++round) {
        const Map written = order(round);
        const DocumentSnapshot shared = stored(written);
        std::atomic<int> wrong{0};
        stored_bytes::atOnce(kThreads, [&](int t) {
            if (t % 2 && shared.get("boutique.entreprise.id") != Value("E1")) ++wrong;
            if (shared.data() != written || &shared.data() != &shared.data()) ++wrong;
        });
        EXPECT_EQ(wrong.load(), 0) << round;
    }
}

// Two snapshots hold the same data as their built documents compare, whether read from bytes
// or built, and a NaN stays unequal to itself.
TEST(DocumentBody, SameDataAsTheBuiltDocumentsCompare) {
    const Map a = order(1);
    Map reordered;
    for (auto it = a.end(); it != a.begin();) {
        --it;
        reordered.insert(it->first, it->second);
    }
    Map asReal = a;
    asReal.insert("numero", 1.0);
    Map other = a;
    other.insert("numero", 2);
    const Map nan{{"x", std::numeric_limits<double>::quiet_NaN()}};
    const DocumentSnapshot built("commandes/c1", a, SnapshotMetadata{});
    const DocumentSnapshot missing;
    EXPECT_TRUE(stored(a).sameData(stored(a)));
    EXPECT_TRUE(stored(a).sameData(built));
    EXPECT_TRUE(built.sameData(stored(reordered)));
    EXPECT_TRUE(stored(a).sameData(stored(reordered)));
    EXPECT_TRUE(stored(a).sameData(stored(asReal)));
    EXPECT_FALSE(stored(a).sameData(stored(other)));
    EXPECT_FALSE(stored(a).sameData(missing));
    EXPECT_TRUE(missing.sameData(DocumentSnapshot()));
    const DocumentSnapshot n = stored(nan);
    EXPECT_EQ(n.sameData(n), n.data() == n.data());
    EXPECT_FALSE(stored(nan).sameData(stored(nan)));
}
