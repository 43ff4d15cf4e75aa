// Two server processes on one shared store: each one's commits reach the other's listeners
// through the change log, woken by the store's notifications.
#include "local_client_fixture.h"
#include "clock/clock.h"
#include "support/wait_until.h"

using namespace docdb;

class SharedFeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        settings = testpg::freshSchema();
        one = LocalClient::openShared(settings, clock);
        two = LocalClient::openShared(settings, clock);
    }
    platform::SystemClock clock;
    store::PgSettings settings;
    std::shared_ptr<LocalClient> one, two;
};

TEST_F(SharedFeedTest, ListenersSeeTheOtherProcessesCommitsOnceEach) {
    await(Database(one).doc("commandes/c0").set(Map{{"boutique", "B1"}, {"total", 5}}));
    QuerySpec q;
    q.collectionPath = "commandes";
    q.filters.push_back(Filter{"boutique", Filter::Op::Eq, Value("B1")});
    std::vector<QuerySnapshot> seen;
    std::vector<DocumentSnapshot> docSeen;
    two->listenQuery(q, MetadataChanges::Exclude, [&](const QuerySnapshot& s) { seen.push_back(s); }, {});
    two->listenDocument("commandes/c0", MetadataChanges::Exclude, [&](const DocumentSnapshot& s) { docSeen.push_back(s); }, {});
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1 && docSeen.size() == 1; }, "the first snapshots"));
    EXPECT_EQ(seen[0].size(), 1);

    // Added, changed, then moved out of the query by another process.
    await(Database(one).doc("commandes/c1").set(Map{{"boutique", "B1"}, {"total", 7}}));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }, "the added order"));
    EXPECT_EQ(seen[1].size(), 2);
    await(Database(one).doc("commandes/c0").update(Map{{"total", FieldValue::increment(1)}}));
    ASSERT_TRUE(waitUntil([&] { return docSeen.size() == 2; }, "the changed order"));
    EXPECT_EQ(docSeen[1].get("total"), Value(6));
    await(Database(one).doc("commandes/c1").update(Map{{"boutique", "B2"}}));
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 4; }, "the order moved out"));
    EXPECT_EQ(seen.back().size(), 1) << "c1 left the query";
    EXPECT_EQ(seen.back().docs()[0].id(), "c0");

    // Its own commits reach its listeners once, not again through the feed.
    const size_t before = seen.size();
    await(Database(two).doc("commandes/c2").set(Map{{"boutique", "B1"}}));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == before + 1; }, "its own commit, once"));
    await(Database(one).doc("autres/x").set(Map{{"a", 1}}));  // a wake-up that changes nothing here
    settleFor(200);
    EXPECT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back().size(), 2);
}
