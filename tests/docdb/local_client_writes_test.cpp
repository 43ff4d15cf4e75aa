/*
 * Writes documents through single sets, updates and batches, then reads them back by path and by
 * query, so that stored values, index entries, refusals and the change sequence are all seen
 * through the client's own calls. The LocalClientTest cases take the engine as their parameter and
 * are registered for the engines near the end; the ValueCodec cases need no store. codeOf runs a
 * call and gives the code of the error it raised, or an empty string when it succeeded, so one
 * comparison serves for both outcomes. The last test fails or skips according to whether a
 * PostgreSQL server is installed.
 */
#include "local_client_fixture.h"

#include "clock/clock.h"
#include "docdb/value_codec.h"

#include <QTemporaryDir>

#include <algorithm>

using namespace docdb;

namespace {

// One field for each kind of value, with keys out of alphabetical order at every level so that
// sorting them would show. The int is 2^53 + 1, which a double cannot hold: a trip through one
// would give back 9007199254740992. The real is a whole number, 5.0, so that it could be mistaken
// for an int. The bytes are given their length because they begin with a zero, which would end a C
// string.
Map everyKind() {
    Array nested{Value(1), Value(2.5), Value(Map{{"z", 1}, {"a", 2}})};
    return Map{{"null", Value()},
               {"bool", true},
               {"int", qint64(9007199254740993LL)},
               {"real", 5.0},
               {"text", QStringLiteral("Café 'quoted'")},
               {"bytes", QByteArray("\x00\x01\xff", 3)},
               {"when", Timestamp{1700000000, 123456000}},
               {"ref", Value::reference("boutiques/b1")},
               {"list", Value(nested)},
               {"map", Map{{"zeta", 1}, {"alpha", Map{{"y", 2}, {"b", 3}}}}}};
}

}  // namespace

TEST_P(LocalClientTest, SetThenGetKeepsEveryKindKeyOrderAndIntVersusReal) {
    set("produits/p1", everyKind());
    const auto snap = get("produits/p1");
    ASSERT_TRUE(snap.exists());
    EXPECT_EQ(snap.data(), everyKind());
    // The key lists are compared on their own, so order is checked whether or not map equality
    // looks at it.
    EXPECT_EQ(snap.data().keys(), everyKind().keys());
    EXPECT_TRUE(snap.get("int").isInt());
    EXPECT_EQ(snap.get("int").toInt(), 9007199254740993LL);
    // 5 and 5.0 count as equal when sorted, so the kind has to be asked for and not only the
    // value.
    EXPECT_TRUE(snap.get("real").isDouble());
    EXPECT_EQ(snap.get("map").toMap().keys(), QStringList({"zeta", "alpha"}));
    EXPECT_EQ(snap.get("when").toTimestamp().toMicros(), Timestamp({1700000000, 123456000}).toMicros());
    EXPECT_FALSE(snap.metadata().fromCache);
    EXPECT_FALSE(snap.metadata().hasPendingWrites);
}

TEST_P(LocalClientTest, MissingDocumentIsANonExistingSnapshot) {
    const auto snap = get("produits/nope");
    EXPECT_FALSE(snap.exists());
    EXPECT_EQ(snap.id(), "nope");
}

TEST_P(LocalClientTest, DocumentsReadTogetherComeInTheOrderAsked) {
    // More than one statement's worth (64), asked backwards, with an absent one, one asked
    // twice and one in a collection nothing was ever written to.
    auto batch = db.batch();
    for (int i = 0; i < 70; ++i) batch.set(db.doc(QStringLiteral("produits/p%1").arg(i)), Map{{"n", i}, {"r", i + 0.5}});
    batch.set(db.doc("entreprises/E1"), Map{{"showDeliveryStatusOnDocuments", true}});
    await(batch.commit());
    std::vector<QString> paths{"entreprises/E1", "produits/nope", "jamais/x", "entreprises/E1"};
    // 4 fixed paths and 70 numbered ones make 74, so the answer has to be put together from more
    // than one statement.
    for (int i = 69; i >= 0; --i) paths.push_back(QStringLiteral("produits/p%1").arg(i));

    const std::vector<DocumentSnapshot> snaps = await(db.client()->getDocuments(paths, Source::Default));
    ASSERT_EQ(snaps.size(), paths.size());
    // An absent document still takes its slot and carries its path; dropping it would shift every
    // later answer against the paths asked for.
    for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(snaps[i].path(), paths[i]);
    EXPECT_EQ(snaps[0].get("showDeliveryStatusOnDocuments"), Value(true));
    EXPECT_FALSE(snaps[1].exists());
    EXPECT_FALSE(snaps[2].exists());
    EXPECT_EQ(snaps[3].data(), snaps[0].data());
    for (int i = 0; i < 70; ++i) {
        // The numbered documents follow the four fixed paths in descending order, so document i
        // sits at 4 + 69 - i: p69 at 4 and p0 at 73.
        const DocumentSnapshot& p = snaps[size_t(4 + 69 - i)];
        // The parentheses around the Map keep the commas inside its braces from splitting the
        // macro's arguments.
        EXPECT_EQ(p.data(), (Map{{"n", i}, {"r", i + 0.5}})) << p.path().toStdString();
    }
    EXPECT_TRUE(await(db.client()->getDocuments({}, Source::Default)).empty());
}

TEST_P(LocalClientTest, CommittedDataSurvivesReopeningTheFile) {
    QTemporaryDir dir;
    // Nothing has made the folder "sub" yet, so opening the database has to create it.
    const QString file = dir.filePath("sub/dorvik.db");
    {
        // The block lets go of the first client before the file is opened again, so what is read
        // afterwards comes from the file and not from that client's memory.
        auto c = LocalClient::open(file, clock);
        Database d(c);
        await(d.doc("produits/p1").set(everyKind()));
        await(d.doc("produits/p1/cles_digitales/k1").set(Map{{"code", "ABC"}}));
    }
    auto c = LocalClient::open(file, clock);
    Database d(c);
    EXPECT_EQ(await(d.doc("produits/p1").get()).data(), everyKind());
    EXPECT_EQ(await(d.doc("produits/p1/cles_digitales/k1").get()).get("code"), Value("ABC"));
    // Finding the document by value shows that equality lookups work after the reopening too, and
    // that the large int is still matched exactly.
    EXPECT_EQ(await(d.collection("produits").whereEqualTo("int", qint64(9007199254740993LL)).get()).size(), 1);
}

TEST_P(LocalClientTest, InvalidPathsAreRefused) {
    // A document path needs an even number of segments, none of them empty. "produits" has one and
    // "produits/p1/cles" three; the doubled and the leading slash each leave an empty segment.
    // Reads and writes have to refuse them alike.
    const std::vector<QString> badDocs = {"produits", "produits/p1/cles", "produits//p1", "", "/produits/p1"};
    for (const auto& p : badDocs) {
        EXPECT_EQ(codeOf([&] { get(p); }), Code::InvalidArgument) << p.toStdString();
        EXPECT_EQ(codeOf([&] { set(p, Map{{"a", 1}}); }), Code::InvalidArgument) << p.toStdString();
    }
    // A collection path is the reverse, an odd number of segments, and "produits/p1" has two. A
    // collection group is named by one segment, so a slash in it is refused.
    EXPECT_EQ(codeOf([&] { await(db.collection("produits/p1").get()); }), Code::InvalidArgument);
    EXPECT_EQ(codeOf([&] { await(db.collectionGroup("a/b").get()); }), Code::InvalidArgument);
}

TEST_P(LocalClientTest, SetReplacesMergeDeepMergesAndMergeFieldsTouchOnlyThose) {
    const Map base{{"nom", "Riz"}, {"prix", 100}, {"categorie", Map{{"id", "c1"}, {"nom", "Vivres"}}}};
    struct Case {
        const char* name;
        Map data;
        SetOptions options;
        Map expected;
    };
    // In the last case only "categorie.id" is listed, so c9 is taken while the "X" and "Y" also
    // present in the data are ignored and the stored names stay.
    const std::vector<Case> cases = {
        {"plain set replaces", Map{{"prix", 200}}, {}, Map{{"prix", 200}}},
        {"merge keeps the rest and merges nested maps", Map{{"prix", 200}, {"categorie", Map{{"nom", "Riz"}}}},
         SetOptions{true, {}},
         Map{{"nom", "Riz"}, {"prix", 200}, {"categorie", Map{{"id", "c1"}, {"nom", "Riz"}}}}},
        {"merge with field delete", Map{{"prix", FieldValue::deleteField()}}, SetOptions{true, {}},
         Map{{"nom", "Riz"}, {"categorie", Map{{"id", "c1"}, {"nom", "Vivres"}}}}},
        {"merge fields", Map{{"nom", "X"}, {"categorie", Map{{"id", "c9"}, {"nom", "Y"}}}},
         SetOptions{false, QStringList{"categorie.id"}},
         Map{{"nom", "Riz"}, {"prix", 100}, {"categorie", Map{{"id", "c9"}, {"nom", "Vivres"}}}}},
    };
    // The plain set of the base replaces the whole document, so no case sees what the one before
    // it left.
    for (const auto& c : cases) {
        set("produits/p1", base);
        set("produits/p1", c.data, c.options);
        EXPECT_EQ(get("produits/p1").data(), c.expected) << c.name;
    }
    set("produits/new", Map{{"a", Map{{"b", 1}}}}, SetOptions{true, {}});
    // A merge into an absent document creates it, unlike an update, which is refused.
    EXPECT_EQ(get("produits/new").data(), Map({{"a", Map{{"b", 1}}}}));
}

TEST_P(LocalClientTest, UpdateByDottedPathsAndMissingDocument) {
    set("produits/p1", Map{{"nom", "Riz"}, {"categorie", Map{{"id", "c1"}, {"nom", "Vivres"}}}, {"x", 1}});
    // "categorie.nom" changes one leaf and leaves its neighbour "id" alone, while "a.b.c" has to
    // make the maps a and b on its way to the value.
    update("produits/p1", Map{{"categorie.nom", "Céréales"}, {"a.b.c", 5}, {"x", FieldValue::deleteField()},
                              {"stock", Map{{"k", 1}}}});
    EXPECT_EQ(get("produits/p1").data(),
              Map({{"nom", "Riz"}, {"categorie", Map{{"id", "c1"}, {"nom", "Céréales"}}},
                   {"a", Map{{"b", Map{{"c", 5}}}}}, {"stock", Map{{"k", 1}}}}));
    EXPECT_EQ(codeOf([&] { update("produits/absent", Map{{"a", 1}}); }), Code::NotFound);
    // The refused update must not leave an empty document behind.
    EXPECT_FALSE(get("produits/absent").exists());
    // The two dots leave an empty segment in the middle of the field path.
    EXPECT_EQ(codeOf([&] { update("produits/p1", Map{{"a..b", 1}}); }), Code::InvalidArgument);
}

TEST_P(LocalClientTest, FieldValuesResolveAgainstTheStoredValue) {
    // Time stands still here, so the server timestamp can be compared with an exact value. The
    // name hides the fixture's clock, which is why that one is reached through this-> at the end.
    platform::FakeClock clock(QDateTime::fromMSecsSinceEpoch(1760000000123LL));
    client->setClock(clock);
    struct Case {
        const char* name;
        Value stored;  // null means absent
        // Decides whether the field is written at all; stored is used only when this is true.
        bool present;
        Value fieldValue;
        Value expected;
    };
    // Union of {2, 3, 3} into {1, 2} skips the 2 it finds and adds 3 once, giving {1, 2, 3}.
    // Removing {1, 3} from {1, 2, 1, 3} takes both 1s and leaves {2}. The largest int plus 1 stays
    // where it is instead of wrapping to a negative number.
    const std::vector<Case> cases = {
        {"int + int stays int", 5, true, FieldValue::increment(3), 8},
        {"int + real is real", 5, true, FieldValue::increment(0.5), 5.5},
        {"real + int is real", 1.5, true, FieldValue::increment(2), 3.5},
        {"absent takes the amount", Value(), false, FieldValue::increment(4), 4},
        {"text is replaced", "abc", true, FieldValue::increment(2), 2},
        {"int overflow saturates", qint64(9223372036854775807LL), true, FieldValue::increment(1),
         qint64(9223372036854775807LL)},
        {"union appends missing only", Array{1, 2}, true, FieldValue::arrayUnion(Array{2, 3, 3}), Array{1, 2, 3}},
        {"union over non-array", "x", true, FieldValue::arrayUnion(Array{1}), Array{1}},
        {"remove every equal", Array{1, 2, 1, 3}, true, FieldValue::arrayRemove(Array{1, 3}), Array{2}},
        {"remove from absent", Value(), false, FieldValue::arrayRemove(Array{1}), Array{}},
        {"server timestamp", Value(), false, FieldValue::serverTimestamp(),
         Timestamp::fromMillis(1760000000123LL)},
    };
    for (const auto& c : cases) {
        // The document is written in the absent cases too, because an update needs an existing
        // one; only the field "v" is missing then.
        Map start{{"other", 1}};
        if (c.present) start.insert("v", c.stored);
        set("t/d", start);
        update("t/d", Map{{"v", c.fieldValue}});
        const Value got = get("t/d").get("v");
        EXPECT_EQ(got, c.expected) << c.name << " got " << got.debugString().toStdString();
        // Equality alone might accept 8.0 for 8, so int and real results are told apart by type.
        EXPECT_EQ(got.type(), c.expected.type()) << c.name;
        // The same through a merge-set, on a nested path.
        set("t/m", Map{{"n", c.present ? Map{{"v", c.stored}} : Map{}}});
        set("t/m", Map{{"n", Map{{"v", c.fieldValue}}}}, SetOptions{true, {}});
        EXPECT_EQ(get("t/m").get("n.v"), c.expected) << "merge: " << c.name;
    }
    // Puts the fixture's clock back before the local one goes out of scope.
    client->setClock(this->clock);
}

TEST_P(LocalClientTest, FieldValuesInAPlainSet) {
    set("t/d", Map{{"n", 10}, {"tags", Array{1}}});
    set("t/d", Map{{"n", FieldValue::increment(2)}, {"tags", FieldValue::arrayUnion(Array{5})},
                   {"m", Map{{"at", FieldValue::serverTimestamp()}}}});
    const auto snap = get("t/d");
    // A plain set replaces the document, so field values start from nothing and not from the old
    // contents: increment(2) over a stored 10 gives 2, not 12, and the union gives {5}, not {1,
    // 5}.
    EXPECT_EQ(snap.get("n"), Value(2));
    EXPECT_EQ(snap.get("tags"), Value(Array{5}));
    EXPECT_TRUE(snap.get("m.at").isTimestamp());
    // Deleting a field has a meaning only where the other fields are kept, so a plain set refuses
    // it. A field value inside an array is refused as well.
    EXPECT_EQ(codeOf([&] { set("t/d", Map{{"n", FieldValue::deleteField()}}); }), Code::InvalidArgument);
    EXPECT_EQ(codeOf([&] { set("t/d", Map{{"a", Array{FieldValue::increment(1)}}}); }), Code::InvalidArgument);
    // Still the 2 from the accepted set: neither refused one changed the document.
    EXPECT_EQ(get("t/d").get("n"), Value(2));
}

TEST_P(LocalClientTest, BatchIsAllOrNothing) {
    set("c/a", Map{{"n", 1}});
    auto batch = db.batch();
    batch.set(db.doc("c/b"), Map{{"n", 2}});
    batch.update(db.doc("c/a"), Map{{"n", FieldValue::increment(1)}});
    // The failing write comes last, so the two before it could already have been applied and have
    // to be undone.
    batch.update(db.doc("c/missing"), Map{{"n", 1}});
    EXPECT_EQ(codeOf([&] { await(batch.commit()); }), Code::NotFound);
    EXPECT_FALSE(get("c/b").exists());
    EXPECT_EQ(get("c/a").get("n"), Value(1));
    // A refused batch that made a collection leaves no key of it behind, to be handed to the
    // next new collection as well.
    auto fresh = db.batch();
    fresh.set(db.doc("nouveau/a"), Map{{"n", 1}});
    fresh.set(db.doc("nouveau/b"), Map{{"n", 2}});
    fresh.update(db.doc("c/missing"), Map{{"n", 1}});
    EXPECT_EQ(codeOf([&] { await(fresh.commit()); }), Code::NotFound);
    set("autre/x", Map{{"n", 1}});
    set("nouveau/c", Map{{"n", 3}});
    EXPECT_EQ(ids(db.collection("autre")), std::vector<QString>{"x"});
    EXPECT_EQ(ids(db.collection("nouveau")), std::vector<QString>{"c"});

    // The limit is 500 writes to a commit. All of these go to one document, so it is writes that
    // are counted, not distinct documents.
    std::vector<Write> many(501, Write{Write::Kind::Set, "c/x", Map{{"n", 1}}, {}});
    EXPECT_EQ(codeOf([&] { await(client->commit(many, newOperationId())); }), Code::InvalidArgument);
    many.resize(500);
    EXPECT_EQ(codeOf([&] { await(client->commit(many, newOperationId())); }), QString());
}

TEST_P(LocalClientTest, SeveralWritesToOneDocumentInABatchApplyInOrder) {
    auto batch = db.batch();
    batch.set(db.doc("c/a"), Map{{"n", 1}});
    // Sees the set just before it in the same batch, though c/a did not exist when the batch
    // began: 1 + 5 = 6.
    batch.update(db.doc("c/a"), Map{{"n", FieldValue::increment(5)}});
    batch.remove(db.doc("c/b"));
    batch.set(db.doc("c/b"), Map{{"k", "v"}});
    await(batch.commit());
    EXPECT_EQ(get("c/a").get("n"), Value(6));
    EXPECT_EQ(get("c/b").get("k"), Value("v"));
    // The query has to find the final value, not the 1 that held only inside the batch.
    EXPECT_EQ(ids(db.collection("c").whereEqualTo("n", 6)), std::vector<QString>{"a"});
}

TEST_P(LocalClientTest, ReplayedOperationIdIsAppliedOnce) {
    set("c/a", Map{{"n", 1}});
    std::vector<Write> w{Write{Write::Kind::Update, "c/a", Map{{"n", FieldValue::increment(1)}}, {}}};
    const qint64 before = client->lastSequence();
    await(client->commit(w, "op-1"));
    // The repeat succeeds without doing anything: n stays at 2 and the sequence has moved by one,
    // not two. The same writes under "op-2" are applied again, so it is the id that marks a replay
    // and not the content.
    await(client->commit(w, "op-1"));
    EXPECT_EQ(get("c/a").get("n"), Value(2));
    EXPECT_EQ(client->lastSequence(), before + 1);
    await(client->commit(w, "op-2"));
    EXPECT_EQ(get("c/a").get("n"), Value(3));
}

TEST_P(LocalClientTest, FailedBatchDoesNotConsumeItsOperationId) {
    std::vector<Write> w{Write{Write::Kind::Update, "c/a", Map{{"n", 1}}, {}}};
    // Refused because c/a is absent. Had the id been recorded all the same, the retry below would
    // pass for a replay and n would stay at 0.
    EXPECT_EQ(codeOf([&] { await(client->commit(w, "op-x")); }), Code::NotFound);
    set("c/a", Map{{"n", 0}});
    await(client->commit(w, "op-x"));
    EXPECT_EQ(get("c/a").get("n"), Value(1));
}

TEST_P(LocalClientTest, DeleteRemovesDocumentAndItsIndexEntries) {
    set("c/a", Map{{"n", 1}, {"tags", Array{"x"}}});
    await(db.doc("c/a").remove());
    EXPECT_FALSE(get("c/a").exists());
    // Entries left in an index would not show in a read by path, so both kinds of lookup are asked
    // as well.
    EXPECT_TRUE(ids(db.collection("c").whereEqualTo("n", 1)).empty());
    EXPECT_TRUE(ids(db.collection("c").whereArrayContains("tags", "x")).empty());
    await(db.doc("c/never").remove());  // deleting nothing is fine
}

TEST_P(LocalClientTest, FieldNamesWithQuotesAndSqlAreData) {
    // The name contains no dot, so adding ".x'y" to it gives a field path of exactly two segments.
    const QString evil = QStringLiteral("a'b\"; DROP TABLE docs;--");
    set("c/a", Map{{evil, Map{{"x'y", 7}}}, {"n", 1}});
    EXPECT_EQ(get("c/a").data().value(evil).toMap().value("x'y"), Value(7));
    EXPECT_EQ(ids(db.collection("c").whereEqualTo(evil + ".x'y", 7)), std::vector<QString>{"a"});
    // Taken as data, this text equals no stored n; pasted into the statement, its OR would match
    // every row.
    EXPECT_EQ(ids(db.collection("c").whereEqualTo("n", QStringLiteral("1' OR '1'='1"))), std::vector<QString>{});
    update("c/a", Map{{evil + ".x'y", FieldValue::increment(1)}});
    EXPECT_EQ(get("c/a").data().value(evil).toMap().value("x'y"), Value(8));
}

TEST(ValueCodec, RoundTripsAndRejectsDamage) {
    const Map m = everyKind();
    const QByteArray bytes = codec::encodeDocument(m);
    EXPECT_EQ(codec::decodeDocument(bytes), m);
    // Cuts at the start, early on and one byte short of the end. Zero bytes count as damage too,
    // not as an empty document.
    for (int cut : {0, 1, 5, int(bytes.size()) - 1}) {
        EXPECT_EQ(codeOf([&] { codec::decodeDocument(bytes.left(cut)); }), Code::Internal) << cut;
    }
}

TEST(ValueCodec, SortKeysFollowTheTotalOrder) {
    // Kinds come in the order null, booleans, numbers, timestamps, text, bytes, references,
    // arrays, maps. Ints and reals are mixed by value, with NaN before every other number, and
    // 2^53 next to 2^53 + 1 would collapse into one key if ints were turned into doubles.
    const std::vector<Value> ascending = {
        Value(), Value(false), Value(true), Value(std::nan("")), Value(-1e300), Value(qint64(-5)), Value(-0.5),
        Value(0), Value(0.25), Value(qint64(9007199254740992LL)), Value(qint64(9007199254740993LL)), Value(1e300),
        Value(Timestamp{-5, 0}), Value(Timestamp{0, 1}), Value(Timestamp{10, 0}), Value(""), Value("A"),
        Value("a"), Value("ab"), Value("é"), Value(QByteArray("")), Value(QByteArray("\x01")),
        Value::reference("a/b"), Value(Array{}), Value(Map{})};
    // Comparing neighbours is enough for the keys, since their byte order carries over from each
    // pair to the next.
    for (size_t i = 0; i + 1 < ascending.size(); ++i) {
        EXPECT_LT(codec::sortKey(ascending[i]), codec::sortKey(ascending[i + 1]))
            << ascending[i].debugString().toStdString() << " vs " << ascending[i + 1].debugString().toStdString();
        EXPECT_LT(compare(ascending[i], ascending[i + 1]), 0) << i;
    }
    // Numbers equal in value share one key whatever their kind, and so do the two zeros.
    EXPECT_EQ(codec::sortKey(Value(5)), codec::sortKey(Value(5.0)));
    EXPECT_EQ(codec::sortKey(Value(0.0)), codec::sortKey(Value(-0.0)));
}

DOCDB_ON_EVERY_ENGINE(LocalClientTest);

// Skipped only where no PostgreSQL server is installed; where one is, the shared engine's runs
// must be among the engines and its store must answer, or the suites' green means nothing.
TEST(SharedEngine, RunsWherePostgresIsInstalled) {
    if (!testpg::available()) {
        // A failed ASSERT returns from the test at once, so the skip is reached only where no
        // server is installed.
        ASSERT_FALSE(testpg::serverInstalled())
            << "a PostgreSQL server is installed but the tests cannot start one (initdb and pg_ctl not both found): "
               "the shared engine's runs would be left out";
        GTEST_SKIP() << testpg::unavailableReason().toStdString();
    }
    const std::vector<Engine> engines = testEngines();
    ASSERT_NE(std::find(engines.begin(), engines.end(), Engine::Postgres), engines.end());
    platform::SystemClock clock;
    docdb::Database shared{openTestEngine(Engine::Postgres, clock)};
    await(shared.doc(QStringLiteral("produits/p1")).set(docdb::Map{{QStringLiteral("nom"), docdb::Value(QStringLiteral("Eau"))}}));
    EXPECT_EQ(await(shared.doc(QStringLiteral("produits/p1")).get()).get(QStringLiteral("nom")).toString(), QStringLiteral("Eau"));
}
