/*
 * Holds live listeners against fresh queries: after each write, the last snapshot a listener
 * received must equal what the same query returns when run again. Seven query shapes listen at
 * once while a list of steps changes the collection one write at a time. A counter on the client
 * tells how often listeners had to rerun their query, and the test bounds its growth.
 */
#include "local_client_fixture.h"

using namespace docdb;

namespace {

// A suite name of its own lets the macro at the end instantiate it separately from
// LocalClientTest.
class IncrementalListenTest : public LocalClientTest {};

// Listeners follow a run of writes from the changed documents alone; after every write each
// one holds what its query returns, and only a limit that lost documents from its window
// runs the query again.
TEST_P(IncrementalListenTest, ResultsFollowEveryWriteAndRerunOnlyToRefillALimit) {
    // Ids are padded, d00 to d11, so they sort as their numbers do. n cycles through 0 to 4, which
    // makes ties: d00, d05 and d10 all start at 0.
    for (int i = 0; i < 12; ++i) set(QStringLiteral("c/d%1").arg(i, 2, 10, QLatin1Char('0')), {{"n", i % 5}, {"g", i % 2}});
    const CollectionReference c = db.collection("c");
    const std::vector<std::pair<const char*, Query>> queries = {
        {"all", c},
        {"filtered and ordered", c.whereEqualTo("g", 1).orderBy("n")},
        {"limited", c.orderBy("n").limit(3)},
        {"limited descending", c.orderBy("n", true).limit(4)},
        {"limit to last", c.orderBy("n").limitToLast(3)},
        {"range with cursor", c.whereGreaterThan("n", 0).startAfter({Value(1)})},
        {"limit zero", c.orderBy("n").limit(0)},
    };
    // Sized before any listener is added, because each callback writes to its own slot by index.
    std::vector<QuerySnapshot> last(queries.size());
    std::vector<ListenerRegistration> regs;
    for (size_t i = 0; i < queries.size(); ++i)
        regs.push_back(queries[i].second.addSnapshotListener([&last, i](const QuerySnapshot& s) { last[i] = s; }));
    drain();
    // Read after the first snapshots, so only reruns caused by the steps count. Rerunning seven
    // queries at each of eight writes would add 56.
    const qint64 initial = client->listenerReruns();

    struct Step {
        const char* name;
        std::function<void()> write;
    };
    // Each step builds on the one before. Deleting c/a0, first in order with n at -1, leaves the
    // window of three one short, which only a refill can mend.
    const std::vector<Step> steps = {
        {"a document moves inside the windows", [&] { update("c/d03", {{"n", 0}}); }},
        {"a new first document", [&] { set("c/a0", {{"n", -1}, {"g", 1}}); }},
        {"a document leaves the filter", [&] { update("c/d01", {{"g", 0}}); }},
        {"a window's document is deleted", [&] { await(db.doc("c/a0").remove()); }},
        {"a document moves past the windows", [&] { update("c/d00", {{"n", 9}}); }},
        {"a batch of three", [&] {
             WriteBatch b = db.batch();
             b.set(db.doc("c/z1"), {{"n", 2}, {"g", 1}});
             b.update(db.doc("c/d05"), {{"n", 4}});
             b.remove(db.doc("c/d07"));
             await(b.commit());
         }},
        {"the ordered field is removed", [&] { update("c/d02", {{"n", FieldValue::deleteField()}}); }},
        {"an unrelated collection", [&] { set("other/x", {{"n", 0}}); }},
    };
    for (const auto& step : steps) {
        step.write();
        // Without this the snapshots compared below could still be those from before the write.
        drain();
        for (size_t i = 0; i < queries.size(); ++i) {
            const QuerySnapshot now = await(queries[i].second.get());
            std::vector<QString> want, got;
            // Pairing path with n catches a wrong order and a stale value, not only a missing
            // document.
            for (const auto& d : now.docs()) want.push_back(d.path() + QLatin1Char('=') + QString::number(d.get("n").toInt()));
            for (const auto& d : last[i].docs()) got.push_back(d.path() + QLatin1Char('=') + QString::number(d.get("n").toInt()));
            EXPECT_EQ(got, want) << step.name << ", " << queries[i].first;
        }
    }
    // Seven listeners over eight writes; the limited windows refilled a few times only.
    EXPECT_LT(client->listenerReruns() - initial, 10);
    // The callbacks hold a reference to last, so they are removed while it still exists.
    for (auto& r : regs) r.remove();
}

}  // namespace

DOCDB_ON_EVERY_ENGINE(IncrementalListenTest);
