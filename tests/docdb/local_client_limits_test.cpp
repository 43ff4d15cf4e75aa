/*
 * Pins down what the store refuses, and that a refusal leaves stored data as it was. Limits on
 * ids, encoded size, nesting depth, timestamps, field count and query filters are mostly tried on
 * both sides of the edge, through tables of calls paired with the error code expected, where an
 * empty code means success. Cases in a table often build on documents left by earlier ones, so
 * their order matters. The last two tests turn to fidelity: maps compare equal whatever their key
 * order, and text beyond the basic plane survives a reopened file.
 */
#include "local_client_fixture.h"

#include "docdb/value_codec.h"

#include <QTemporaryDir>

using namespace docdb;

namespace {

// A document whose deepest value sits at the given depth (a top-level field is at depth 1).
Map nestedTo(int depth) {
    // The loop wraps depth - 1 times and the return adds the last level. For depth 3 that gives a
    // map in a map in a map, with the 1 at depth 3.
    Value v(1);
    for (int i = 1; i < depth; ++i) v = Value(Map{{"a", v}});
    return Map{{"a", v}};
}

// count fields named prefix0, prefix1...
Map fieldsNamed(const QString& prefix, int count) {
    Map m;
    for (int i = 0; i < count; ++i) m.insert(prefix + QString::number(i), i);
    return m;
}

}  // namespace

TEST_P(LocalClientTest, IdsThatAreNotOneValidSegmentAreRefused) {
    const auto produits = db.collection("produits");
    // Of all the calls below only the set on produits/... may write, hence before + 1 at the end.
    // Calls to doc() merely build a reference, and a bad id is refused right there.
    const qint64 before = client->lastSequence();
    struct Case {
        const char* name;
        std::function<void()> call;
        QString code;
    };
    // An id may not hold a slash, be one or two dots, or have double underscores at both ends. The
    // a/b/c case matters because produits/a/b/c has four segments, the shape of a valid document
    // path, so joining the text and checking the result would let it through.
    const std::vector<Case> cases = {
        {"id holding a path", [&] { produits.doc("a/b/c"); }, Code::InvalidArgument},
        {"id holding one slash", [&] { produits.doc("a/b"); }, Code::InvalidArgument},
        {"dot", [&] { produits.doc("."); }, Code::InvalidArgument},
        {"dot dot", [&] { produits.doc(".."); }, Code::InvalidArgument},
        {"reserved id", [&] { produits.doc("__x__"); }, Code::InvalidArgument},
        {"reserved id in a path", [&] { set("produits/__p__", Map{{"a", 1}}); }, Code::InvalidArgument},
        {"reserved collection", [&] { set("__c__/p1", Map{{"a", 1}}); }, Code::InvalidArgument},
        {"dot dot in a path", [&] { set("produits/p1/../p2", Map{{"a", 1}}); }, Code::InvalidArgument},
        {"reserved group", [&] { await(db.collectionGroup("__g__").get()); }, Code::InvalidArgument},
        {"underscores on one side", [&] { produits.doc("__x"); }, ""},
        {"single underscores", [&] { produits.doc("_x_"); }, ""},
        {"dots inside", [&] { produits.doc("a.b"); }, ""},
        {"three dots", [&] { set("produits/...", Map{{"a", 1}}); }, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(codeOf(c.call), c.code) << c.name;
    EXPECT_EQ(get("produits/...").get("a"), Value(1));
    EXPECT_EQ(client->lastSequence(), before + 1) << "nothing else was written";
}

TEST_P(LocalClientTest, DocumentsPastOneMebibyteEncodedAreRefused) {
    // The blob is not an indexed field, so that only the document's size is at stake.
    client->declareIndexedFields("c", {"nom"});
    const qsizetype limit = codec::kMaxDocumentBytes;
    // The 64 bytes spared leave room for the field name and the encoding around the blob. The
    // later update adds 128 bytes, so the document would end at least 64 past the limit.
    const Map justUnder{{"blob", QByteArray(limit - 64, 'x')}};
    const Map twoMebibytes{{"blob", QByteArray(2 * limit, 'x')}};
    set("c/small", justUnder);
    EXPECT_EQ(get("c/small").get("blob").toBytes().size(), limit - 64);

    EXPECT_EQ(codeOf([&] { set("c/big", twoMebibytes); }), Code::InvalidArgument);
    EXPECT_FALSE(get("c/big").exists());
    // Growing a stored document past the limit through an update fails as well and keeps it.
    EXPECT_EQ(codeOf([&] { update("c/small", Map{{"more", QByteArray(128, 'y')}}); }), Code::InvalidArgument);
    EXPECT_FALSE(get("c/small").data().contains("more"));
    // The refused c/big must not turn up in a listing either.
    EXPECT_EQ(ids(db.collection("c")), std::vector<QString>{"small"});

    // An indexed value longer than the shared server's index rows hold is indexed by its prefix.
    QString noisy;  // that does not compress into an index row
    // A fixed seed gives the same letters on each run. The unsigned product wraps by definition,
    // and the shift takes the higher bits, which vary better than the low ones in this kind of
    // generator.
    for (quint32 x = 7; noisy.size() < 9000; x = x * 1103515245u + 12345u) noisy += QChar(u'a' + (x >> 16) % 26);
    const Map longName{{"nom", noisy}};
    EXPECT_EQ(codeOf([&] { set("c/long", longName); }), QString());
    EXPECT_TRUE(get("c/long").exists());
}

TEST_P(LocalClientTest, WritesTheDecoderCouldNotReadBackAreRefused) {
    struct Case {
        const char* name;
        std::function<void()> write;
        QString code;
    };
    // Depth is that of the whole resulting document. Under b, a value nested to kMaxDepth - 1 just
    // reaches the limit; under b.a or z.y it starts one level lower and passes it. The array case
    // fails the same way, as the array takes a level. Nanoseconds run from 0 to 999999999, and
    // seconds from the start of year 1 to the end of year 9999, both ends included.
    const std::vector<Case> cases = {
        {"nested to the limit", [&] { set("c/deep", nestedTo(codec::kMaxDepth)); }, ""},
        {"nested one level past", [&] { set("c/x1", nestedTo(codec::kMaxDepth + 1)); }, Code::InvalidArgument},
        {"arrays count as levels", [&] { set("c/x2", Map{{"l", Array{Value(nestedTo(codec::kMaxDepth - 1))}}}); },
         Code::InvalidArgument},
        {"deepened to the limit by an update",
         [&] { update("c/deep", Map{{"b", Value(nestedTo(codec::kMaxDepth - 1))}}); }, ""},
        {"deepened past the limit by a dotted update",
         [&] { update("c/deep", Map{{"b.a", Value(nestedTo(codec::kMaxDepth - 1))}}); }, Code::InvalidArgument},
        {"deepened past the limit by a merge",
         [&] { set("c/deep", Map{{"z", Map{{"y", Value(nestedTo(codec::kMaxDepth - 1))}}}}, SetOptions{true, {}}); },
         Code::InvalidArgument},
        {"nanoseconds past a second", [&] { set("c/x3", Map{{"t", Timestamp{10, 1000000000}}}); }, Code::InvalidArgument},
        {"negative nanoseconds", [&] { set("c/x4", Map{{"t", Timestamp{10, -1}}}); }, Code::InvalidArgument},
        {"before year 1", [&] { set("c/x5", Map{{"t", Timestamp{-62135596801LL, 0}}}); }, Code::InvalidArgument},
        {"after year 9999", [&] { set("c/x6", Map{{"t", Timestamp{253402300800LL, 0}}}); }, Code::InvalidArgument},
        {"inside an array", [&] { set("c/x7", Map{{"l", Array{Value(Timestamp{0, 2000000000})}}}); },
         Code::InvalidArgument},
        {"first and last instants", [&] {
             set("c/edges", Map{{"a", Timestamp{-62135596800LL, 0}}, {"b", Timestamp{253402300799LL, 999999999}}});
         }, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(codeOf(c.write), c.code) << c.name;
    // Each refused write had an id of its own, so a document left behind can be traced to its
    // case.
    for (const char* refused : {"c/x1", "c/x2", "c/x3", "c/x4", "c/x5", "c/x6", "c/x7"})
        EXPECT_FALSE(get(refused).exists()) << refused;
    // What was accepted reads back, and the collection still answers queries.
    EXPECT_EQ(get("c/deep").data().keys(), QStringList({"a", "b"}));
    // A full listing decodes the stored documents, so one that could not be read back would show
    // here.
    EXPECT_EQ(ids(db.collection("c")), (std::vector<QString>{"deep", "edges"}));
    await(db.doc("c/deep").remove());
    EXPECT_FALSE(get("c/deep").exists());
}

TEST_P(LocalClientTest, DocumentsPastTheFieldCapAreRefused) {
    client->declareIndexedFields("c", {"nom"});
    // Taken from the codec so that the edge cases follow if the cap changes; the fixed sizes below
    // must then still lie past it.
    const int cap = codec::kMaxFields;
    // 40 maps of 500 fields: 20,040 fields with the maps themselves, each map within the cap.
    Map nested;
    for (int i = 0; i < 40; ++i) nested.insert(QStringLiteral("m%1").arg(i), fieldsNamed("f", 500));
    // Maps inside arrays are no fields a path can name.
    Array lines;
    // These 25,000 entries outnumber the 20,040 refused as nested maps, so their acceptance shows
    // that they are not counted.
    for (int i = 0; i < 25; ++i) lines.push_back(Value(fieldsNamed("f", 1000)));
    struct Case {
        const char* name;
        std::function<void()> write;
        QString code;
    };
    // c/flat stays exactly at the cap after the first case, so one new field is too many, while
    // replacing f0 adds none. The merge would add two, the map m and its field a.
    const std::vector<Case> cases = {
        {"flat at the cap", [&] { set("c/flat", fieldsNamed("f", cap)); }, ""},
        {"flat one past", [&] { set("c/x1", fieldsNamed("f", cap + 1)); }, Code::InvalidArgument},
        {"nested maps counted", [&] { set("c/x2", nested); }, Code::InvalidArgument},
        {"maps in arrays not counted", [&] { set("c/lines", Map{{"lignes", lines}}); }, ""},
        {"grown past by an update", [&] { update("c/flat", Map{{"more", 1}}); }, Code::InvalidArgument},
        {"grown past by a merge", [&] { set("c/flat", Map{{"m", Map{{"a", 1}}}}, SetOptions{true, {}}); },
         Code::InvalidArgument},
        {"kept at the cap by a replacing update", [&] { update("c/flat", Map{{"f0", "zero"}}); }, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(codeOf(c.write), c.code) << c.name;
    for (const char* refused : {"c/x1", "c/x2"}) EXPECT_FALSE(get(refused).exists()) << refused;
    const auto flat = get("c/flat");
    // The size still equals the cap, so neither refused write left a field behind.
    EXPECT_EQ(flat.data().size(), cap);
    EXPECT_EQ(flat.get("f0"), Value("zero"));
    EXPECT_FALSE(flat.data().contains("more"));
    EXPECT_EQ(ids(db.collection("c")), (std::vector<QString>{"flat", "lines"}));
}

TEST_P(LocalClientTest, QueriesPastTheFilterAndDisjunctionCapsAreRefused) {
    set("produits/p1", Map{{"boutique", "B1"}, {"etat", 1}, {"tags", Array{Value("a")}}});
    const auto values = [](int n) {
        Array a;
        // The first value is the one p1 holds and the others are filler, so an accepted query must
        // still find p1.
        for (int i = 0; i < n; ++i) a.push_back(Value(i == 0 ? Value("B1") : Value(QStringLiteral("v%1").arg(i))));
        return a;
    };
    const auto repeated = [&](int n) {
        docdb::Query q = db.collection("produits");
        // Each call returns a new query with one more filter. The filters are identical, so the
        // refusal at 101 also shows that repeats are not folded before counting.
        for (int i = 0; i < n; ++i) q = q.whereEqualTo("boutique", "B1");
        return q;
    };
    const auto produits = db.collection("produits");
    struct Case {
        const char* name;
        docdb::Query query;
        QString code;
    };
    // Lists of values multiply: 5 by 6 is 30 and passes, 6 by 6 is 36 and does not, whether the
    // second list belongs to an in or an array-contains-any. The last case, 10 by 4, comes to 40.
    const std::vector<Case> cases = {
        {"100 filters", repeated(100), ""},
        {"101 filters", repeated(101), Code::InvalidArgument},
        {"in of 30", produits.whereIn("boutique", values(30)), ""},
        {"in 5 by in 6", produits.whereIn("boutique", values(5)).whereIn("etat", Array{1, 2, 3, 4, 5, 6}), ""},
        {"in 6 by in 6", produits.whereIn("boutique", values(6)).whereIn("etat", Array{1, 2, 3, 4, 5, 6}),
         Code::InvalidArgument},
        {"in 6 by any 6", produits.whereIn("boutique", values(6)).whereArrayContainsAny("tags", values(6)),
         Code::InvalidArgument},
        {"not-in 10 by any 4", produits.whereNotIn("boutique", values(10)).whereArrayContainsAny("tags", values(4)),
         Code::InvalidArgument},
    };
    for (const auto& c : cases) {
        // Filled only when the query succeeds, so it is checked only for the cases that expect no
        // error.
        std::vector<QString> found;
        EXPECT_EQ(codeOf([&] { found = ids(c.query); }), c.code) << c.name;
        if (c.code.isEmpty()) {
            EXPECT_EQ(found, std::vector<QString>{"p1"}) << c.name;
        }
    }
}

TEST_P(LocalClientTest, MapsInArraysMatchWhateverTheirKeyOrder) {
    // A Map remembers the order of insertion, so these two differ in key order and nothing else.
    const Map stored{{"id", "a"}, {"q", 1}};
    const Map reordered{{"q", 1}, {"id", "a"}};
    set("paniers/p1", Map{{"lignes", Array{Value(stored)}}, {"ligne", stored}});

    EXPECT_EQ(ids(db.collection("paniers").whereArrayContains("lignes", Value(reordered))),
              std::vector<QString>{"p1"});
    EXPECT_EQ(ids(db.collection("paniers").whereArrayContainsAny("lignes", Array{Value(reordered)})),
              std::vector<QString>{"p1"});
    EXPECT_EQ(ids(db.collection("paniers").whereEqualTo("ligne", Value(reordered))), std::vector<QString>{"p1"});

    update("paniers/p1", Map{{"lignes", FieldValue::arrayUnion(Array{Value(reordered)})}});
    // Asserted rather than expected, since front() below needs an element to be there.
    ASSERT_EQ(get("paniers/p1").get("lignes").toArray().size(), 1u) << "union adds no second copy";
    // The stored copy keeps the order it was written in.
    EXPECT_EQ(get("paniers/p1").get("lignes").toArray().front().toMap().keys(), QStringList({"id", "q"}));

    // Removal uses the same equality as the union: the reordered map takes out the stored one.
    update("paniers/p1", Map{{"lignes", FieldValue::arrayRemove(Array{Value(reordered)})}});
    EXPECT_TRUE(get("paniers/p1").get("lignes").toArray().empty());
}

TEST_P(LocalClientTest, TextOutsideTheBasicPlaneIsStoredAndFoundAsItself) {
    // The test needs a file it can close and open again, so it opens its own instead of using the
    // fixture's client, whatever the engine parameter.
    QTemporaryDir dir;
    const QString file = dir.filePath("dorvik.db");
    // The flower is four bytes in UTF-8 and two code units, a surrogate pair, in a QString. The
    // key below holds such a character too, so field names are put to the same test as values.
    const QString nom = QString::fromUtf8("Boutique \xF0\x9F\x8C\xB8 Fleurs");
    const QString key = QString::fromUtf8("cl\xC3\xA9 \xF0\x9F\x94\x91");
    {
        // The block ends this client's life before the file is opened again, so what follows is
        // read from the file and not from its memory.
        auto c = LocalClient::open(file, clock);
        await(Database(c).doc("boutiques/b1").set(Map{{"nom", nom}, {key, Array{Value(nom)}}}));
    }
    auto c = LocalClient::open(file, clock);
    Database d(c);
    const auto snap = await(d.doc("boutiques/b1").get());
    EXPECT_EQ(snap.get("nom").toString(), nom);
    EXPECT_EQ(snap.data().keys(), QStringList({"nom", key}));
    EXPECT_EQ(await(d.collection("boutiques").whereEqualTo("nom", nom).get()).size(), 1);
    EXPECT_EQ(await(d.collection("boutiques").whereArrayContains(key, nom).get()).size(), 1);
    // Had the pair been stored as two question marks, this query would find the document.
    EXPECT_EQ(await(d.collection("boutiques").whereEqualTo("nom", "Boutique ?? Fleurs").get()).size(), 0);
}
