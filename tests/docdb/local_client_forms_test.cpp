/*
 * Covers create, the write that must not find its document, in its three forms: alone, in a batch
 * and in a transaction. In each form a create that meets an existing document fails with
 * AlreadyExists, and the writes grouped with it are dropped too. The tests provoke the failure
 * first, then read the documents back to see that nothing was half written. Writes prepared in a
 * batch can also be queued on a transaction and commit with it.
 */
#include "local_client_fixture.h"

using namespace docdb;

TEST_P(LocalClientTest, CreateFailsWhenTheDocumentExists) {
    set("c/taken", Map{{"n", 1}});
    struct Case {
        const char* name;
        std::function<void()> write;
        QString code;
    };
    // The cases share one store and run in order: the first leaves c/new with n at 2, which the
    // fourth deletes and creates again with 4. An empty code means that the write went through.
    const std::vector<Case> cases = {
        {"single create of a new document", [&] { await(db.doc("c/new").create(Map{{"n", 2}})); }, ""},
        {"single create of an existing one", [&] { await(db.doc("c/taken").create(Map{{"n", 9}})); },
         Code::AlreadyExists},
        {"batch with one existing", [&] {
             WriteBatch b = db.batch();
             b.set(db.doc("c/b1"), Map{{"n", 3}}).create(db.doc("c/taken"), Map{{"n", 9}});
             await(b.commit());
         }, Code::AlreadyExists},
        {"batch creating after its own delete", [&] {
             // A create is judged against the batch's earlier writes, so the delete before it
             // makes room although c/new is stored.
             WriteBatch b = db.batch();
             b.remove(db.doc("c/new")).create(db.doc("c/new"), Map{{"n", 4}});
             await(b.commit());
         }, ""},
        {"batch creating one document twice", [&] {
             // The first create counts as well, so the second one fails and takes the whole batch
             // with it.
             WriteBatch b = db.batch();
             b.create(db.doc("c/twice"), Map{{"n", 5}}).create(db.doc("c/twice"), Map{{"n", 6}});
             await(b.commit());
         }, Code::AlreadyExists},
        {"field delete is not data", [&] { await(db.doc("c/x").create(Map{{"n", FieldValue::deleteField()}})); },
         Code::InvalidArgument},
    };
    for (const auto& c : cases) EXPECT_EQ(codeOf(c.write), c.code) << c.name;
    EXPECT_EQ(get("c/taken").get("n"), Value(1));
    EXPECT_EQ(get("c/new").get("n"), Value(4));
    EXPECT_FALSE(get("c/b1").exists()) << "the failed batch left nothing";
    EXPECT_FALSE(get("c/twice").exists());
    EXPECT_FALSE(get("c/x").exists());
}

TEST_P(LocalClientTest, CreateResolvesFieldValues) {
    // An increment on a field that does not exist yet counts from zero, giving 2.
    await(db.doc("c/a").create(Map{{"n", FieldValue::increment(2)}, {"at", FieldValue::serverTimestamp()}}));
    EXPECT_EQ(get("c/a").get("n"), Value(2));
    EXPECT_TRUE(get("c/a").get("at").isTimestamp());
}

TEST_P(LocalClientTest, TransactionCreateAndQueuedBatchCommitTogether) {
    set("compteurs/commandes", Map{{"n", 7}});
    // Never committed by itself: the transaction below takes over its writes. Its update touches
    // the same counter as the transaction's own, and both must survive, n as 8 and vu as true.
    WriteBatch prepared = db.batch();
    prepared.set(db.doc("lignes/l1"), Map{{"q", 1}}).update(db.doc("compteurs/commandes"), Map{{"vu", true}});

    await(db.runTransaction([&](Transaction& t) -> QCoro::Task<void> {
        const DocumentSnapshot s = co_await t.get("compteurs/commandes");
        // The counter goes from 7 to 8, and the same number names the new document, C8.
        const qint64 n = s.get("n").toInt() + 1;
        t.update("compteurs/commandes", Map{{"n", n}});
        t.create(QStringLiteral("commandes/C%1").arg(n), Map{{"numero", n}});
        t.queue(prepared.writes());
    }));
    EXPECT_EQ(get("commandes/C8").get("numero"), Value(8));
    EXPECT_EQ(get("lignes/l1").get("q"), Value(1));
    EXPECT_EQ(get("compteurs/commandes").data(), (Map{{"n", 8}, {"vu", true}}));

    // A create that finds the document fails the transaction and nothing of it is written.
    set("compteurs/commandes", Map{{"n", 7}});
    // C8 is still there from the first transaction, so with the counter set back to 7 the same
    // number is drawn again and the create collides.
    const QString code = codeOf([&] {
        await(db.runTransaction([&](Transaction& t) -> QCoro::Task<void> {
            const DocumentSnapshot s = co_await t.get("compteurs/commandes");
            t.update("compteurs/commandes", Map{{"n", s.get("n").toInt() + 1}});
            t.create("commandes/C8", Map{{"numero", 8}});
            t.queue(std::vector<Write>{Write{Write::Kind::Set, "lignes/l2", Map{{"q", 2}}, {}}});
        }));
    });
    EXPECT_EQ(code, Code::AlreadyExists);
    EXPECT_EQ(get("compteurs/commandes").get("n"), Value(7));
    EXPECT_FALSE(get("lignes/l2").exists());
}
