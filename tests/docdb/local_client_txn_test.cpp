/*
 * Exercises transactions run through db.runTransaction: atomic commit, retry after a conflict, the
 * attempt limit, and errors raised in or before the body. A body reads with co_await t.get and
 * then records writes on the Transaction, which land together once the body has finished.
 * Conflicts are provoked by changing a document between a body's read and its commit, either from
 * a second transaction or by a plain write on db. Attempt counters kept outside the body show how
 * often it ran.
 */
#include "local_client_fixture.h"

#include "clock/clock.h"
#include "support/wait_until.h"

#include <stdexcept>

using namespace docdb;

namespace {

class LocalClientTxnTest : public LocalClientTest {
protected:
    platform::FakeClock clock;
};

}  // namespace

TEST_P(LocalClientTxnTest, ReadThenWriteCommitsAtomically) {
    set("c/a", Map{{"n", 1}});
    // Taken after the setup write, so the final check counts the transaction alone: two documents
    // written, two sequence numbers used.
    const qint64 seq = client->lastSequence();
    await(db.runTransaction([](Transaction& t) -> QCoro::Task<void> {
        const DocumentSnapshot a = co_await t.get("c/a");
        const DocumentSnapshot b = co_await t.get("c/b");
        t.update("c/a", Map{{"n", a.get("n").toInt() + 1}});
        t.set("c/b", Map{{"existed", b.exists()}});
    }));
    EXPECT_EQ(get("c/a").get("n"), Value(2));
    EXPECT_EQ(get("c/b").get("existed"), Value(false));
    EXPECT_EQ(client->lastSequence(), seq + 2);
}

TEST_P(LocalClientTxnTest, InterleavedTransactionsOnOneCounterBothSucceedWithoutLoss) {
    set("c/counter", Map{{"n", 0}});
    int attempts = 0;
    // A coroutine lambda's captures live in the lambda object, not in the coroutine frame, so body
    // and run must stay named locals that outlive both tasks.
    auto body = [this, &attempts](Transaction& t) -> QCoro::Task<void> {
        ++attempts;
        const DocumentSnapshot s = co_await t.get("c/counter");
        // Resumes only when the loop below advances the fake clock, which keeps this attempt open
        // between its read and its commit.
        co_await platform::sleepFor(1, clock);  // the other transaction reads meanwhile
        t.update("c/counter", Map{{"n", s.get("n").toInt() + 1}});
    };
    int done = 0;
    auto run = [&]() -> QCoro::Task<void> {
        co_await db.runTransaction(body, 5);
        ++done;
    };
    auto first = run();
    auto second = run();
    // Each turn a millisecond passes and a device's reads and commits travel to its server.
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(1);
        drain();
        return done == 2;
    }, "both transactions"));
    EXPECT_EQ(get("c/counter").get("n"), Value(2));
    // Two first attempts plus one retry: the winner writes 1, and the loser reads that 1 again and
    // writes 2.
    EXPECT_EQ(attempts, 3) << "the loser ran once more";
}

TEST_P(LocalClientTxnTest, ConflictOnADocumentThatDidNotExistRetries) {
    int attempts = 0;
    await(db.runTransaction([&](Transaction& t) -> QCoro::Task<void> {
        ++attempts;
        const DocumentSnapshot s = co_await t.get("c/new");
        // Written outside the transaction and only on the first attempt, so the absence just read
        // is out of date by commit time. The retry finds the document and writes "second".
        if (attempts == 1) await(db.doc("c/new").set(Map{{"by", "other"}}));
        t.set("c/new", Map{{"by", s.exists() ? "second" : "first"}});
    }));
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(get("c/new").get("by"), Value("second"));
}

TEST_P(LocalClientTxnTest, KeepsConflictingUntilAborted) {
    set("c/a", Map{{"n", 0}});
    int attempts = 0;
    const QString code = codeOf([&] {
        await(db.runTransaction(
            [&](Transaction& t) -> QCoro::Task<void> {
                ++attempts;
                co_await t.get("c/a");
                // Every attempt spoils its own read, so all three conflict. The three increments
                // land outside the transaction and leave n at 3, while the -1 is never stored.
                await(db.doc("c/a").update(Map{{"n", FieldValue::increment(1)}}));
                t.update("c/a", Map{{"n", -1}});
            },
            3));
    });
    EXPECT_EQ(code, Code::Aborted);
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(get("c/a").get("n"), Value(3));
}

TEST_P(LocalClientTxnTest, ThrowingBodyWritesNothingAndItsErrorPropagates) {
    set("c/a", Map{{"n", 0}});
    EXPECT_THROW(await(db.runTransaction([](Transaction& t) -> QCoro::Task<void> {
                     co_await t.get("c/a");
                     t.update("c/a", Map{{"n", 99}});
                     throw std::runtime_error("stop");
                 })),
                 std::runtime_error);
    EXPECT_EQ(get("c/a").get("n"), Value(0));
    EXPECT_EQ(codeOf([&] {
                  await(db.runTransaction([](Transaction& t) -> QCoro::Task<void> {
                      // No read comes first here, so the missing document is reported by the
                      // update itself.
                      t.update("c/missing", Map{{"n", 1}});
                      co_return;
                  }));
              }),
              Code::NotFound);
}

TEST_P(LocalClientTxnTest, ReadsMustComeBeforeWrites) {
    EXPECT_EQ(codeOf([&] {
                  await(db.runTransaction([](Transaction& t) -> QCoro::Task<void> {
                      t.set("c/a", Map{{"n", 1}});
                      co_await t.get("c/a");
                  }));
              }),
              Code::InvalidArgument);
    // The set made before the refused read is dropped with the rest of the transaction.
    EXPECT_FALSE(get("c/a").exists());
}

TEST_P(LocalClientTxnTest, FailsAsUnavailableWhileTheNetworkIsDisabled) {
    await(db.disableNetwork());
    bool ran = false;
    EXPECT_EQ(codeOf([&] {
                  await(db.runTransaction([&](Transaction&) -> QCoro::Task<void> {
                      ran = true;
                      co_return;
                  }));
              }),
              Code::Unavailable);
    // The refusal comes before the body is entered, so its side effects don't happen either.
    EXPECT_FALSE(ran);
    await(db.enableNetwork());
    await(db.runTransaction([&](Transaction&) -> QCoro::Task<void> {
        ran = true;
        co_return;
    }));
    EXPECT_TRUE(ran);
}

DOCDB_ON_EVERY_ENGINE(LocalClientTxnTest);
