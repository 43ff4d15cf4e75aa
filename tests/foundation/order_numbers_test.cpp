#include "foundation/device_helpers.h"
#include "foundation/local_keys.h"
#include "foundation/order_numbers.h"
#include "foundation/write_guard_service.h"

#include "clock/clock.h"
#include "docdb/local_client.h"
#include "platform/key_value_store.h"
#include "support/faulty_client.h"
#include "support/test_util.h"
#include "support/wait_until.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

const QDateTime kAt(QDate(2026, 12, 13), QTime(21, 57, 3));

// Several tills of one shop numbering in the same second, each past a hundred sales in it,
// some by their slot, some in the form of a till without one: no number twice, every one in
// its form, nor a rank drawn from them.
TEST(OrderNumbers, TillsSellingInTheSameSecondNeverRepeatANumber) {
    static const QRegularExpression bySlot("^[0-9]{4}2612132157[0-9]{2}$");
    static const QRegularExpression byDevice("^[1-9][0-9]{7}2612132157[0-9]{2}$");
    std::set<QString> seen;
    std::set<qint64> ranks;
    struct Till {
        int slot;
        int device;  // 0: numbers by its slot
    };
    for (const Till till : {Till{0, 0}, Till{1, 0}, Till{7, 0}, Till{99, 0}, Till{0, 100000}, Till{0, 999999}, Till{0, 100001}}) {
        OrderNumbers::Stand stand;
        qint64 lastRank = 0;
        for (int i = 0; i < 250; ++i) {
            stand = OrderNumbers::next(stand, kAt);
            const QString n = till.device ? OrderNumbers::provisionalFormat(till.device, stand, kAt)
                                          : OrderNumbers::format(till.slot, stand, kAt);
            EXPECT_TRUE((till.device ? byDevice : bySlot).match(n).hasMatch()) << n.toStdString();
            EXPECT_TRUE(seen.insert(n).second) << "repeated " << n.toStdString();
            // The rank drawn with it: no two alike either, and growing on each till.
            const std::optional<qint64> rank = OrderNumbers::rankOf(n);
            ASSERT_TRUE(rank);
            EXPECT_TRUE(ranks.insert(*rank).second) << "repeated rank of " << n.toStdString();
            EXPECT_GT(*rank, lastRank);
            lastRank = *rank;
        }
    }
    EXPECT_EQ(OrderNumbers::format(3, OrderNumbers::next({}, kAt), kAt), "0300261213215703");
    EXPECT_EQ(OrderNumbers::provisionalFormat(123456, OrderNumbers::next({}, kAt), kAt), "12345600261213215703");
    EXPECT_EQ(OrderNumbers::rankOf("0300261213215703"), qint64(179719902300000300));
    // A later second ranks above any count of an earlier one, whichever the form, and above the
    // ranks of the earlier scale (the time's digits, then the slot and count).
    EXPECT_LT(OrderNumbers::rankOf("9999261213215703"), OrderNumbers::rankOf("0000261213215704"));
    EXPECT_LT(OrderNumbers::rankOf("99999999261213215703"), OrderNumbers::rankOf("0000261213215704"));
    EXPECT_LT(OrderNumbers::rankOf("9999261213215703"), OrderNumbers::rankOf("10000000261213215703"));
    EXPECT_GT(OrderNumbers::rankOf("0000261213215703"), qint64(9999991231235959));
    for (const char* other : {"", "261213215703", "03002612132157O3", "03002612132157031", "03002613132157O3",
                              "01234567261213215703", "0300261313215703"})
        EXPECT_FALSE(OrderNumbers::rankOf(other)) << other;
}

TEST(OrderNumbers, AClockSetBackNumbersOnFromItsLastSecond) {
    OrderNumbers::Stand stand = OrderNumbers::next({}, kAt);
    const QString before = OrderNumbers::format(5, stand, kAt);
    stand = OrderNumbers::next(stand, kAt.addSecs(-30));
    const QString after = OrderNumbers::format(5, stand, kAt.addSecs(-30));
    EXPECT_NE(after, before);
    EXPECT_EQ(after, "0501261213215703");
}

// Two tills of the shop take their slots from the enterprise's counter; each keeps its own,
// and its numbers stand on in its keys.
TEST(OrderNumbers, EachTillOfTheShopTakesItsOwnSlotOnceAndKeepsIt) {
    setNetworkInterfaceSource([] {
        return std::optional<QList<NetworkInterfaceInfo>>(QList<NetworkInterfaceInfo>{NetworkInterfaceInfo{"wlan0", true, true, false}});
    });
    platform::FakeClock clock(kAt);
    docdb::Database db(docdb::LocalClient::openInMemory(clock));
    platform::KeyValueStore keys(clock);
    WriteGuardService guard(clock);
    keys.remove(LocalKeys::tillSlot("b1"));
    keys.remove(LocalKeys::orderNumberStand);

    EXPECT_EQ(await(OrderNumbers::tillSlot(db, guard, keys, "E1", "b1")), 0);
    EXPECT_EQ(await(OrderNumbers::tillSlot(db, guard, keys, "E1", "b1")), 0) << "kept, not taken again";
    const QString first = await(OrderNumbers::nextOrderNumber(db, guard, keys, clock, "E1", "b1"));
    const QString second = await(OrderNumbers::nextOrderNumber(db, guard, keys, clock, "E1", "b1"));
    EXPECT_EQ(first, "0000261213215703");
    EXPECT_EQ(second, "0001261213215703");

    keys.remove(LocalKeys::tillSlot("b1"));  // another till of the shop, on the same counter
    keys.remove(LocalKeys::orderNumberStand);
    EXPECT_EQ(await(OrderNumbers::tillSlot(db, guard, keys, "E1", "b1")), 1);
    EXPECT_EQ(await(OrderNumbers::nextOrderNumber(db, guard, keys, clock, "E1", "b1")), "0100261213215703");

    setNetworkInterfaceSource(nullptr);
}

// Tills of one shop number their first sales while the database stalls (its transactions
// outlast a sale's wait), while it is gone (a fail-over: they fail), and once it is back: a
// till without a granted slot numbers in its device's form, a slot granted late is kept, and
// no slot serves two tills, nor a number two sales.
TEST(OrderNumbers, NoSlotServesTwoTillsThroughAStalledAndAFailedOverDatabase) {
    setNetworkInterfaceSource([] {
        return std::optional<QList<NetworkInterfaceInfo>>(QList<NetworkInterfaceInfo>{NetworkInterfaceInfo{"wlan0", true, true, false}});
    });
    platform::FakeClock clock(kAt);
    auto server = docdb::LocalClient::openInMemory(clock);
    WriteGuardService guard(clock);
    // Each till with its own cache: what it read or wrote while the database answered.
    struct Till {
        std::shared_ptr<docdb::FaultyClient> link;
        std::unique_ptr<platform::KeyValueStore> keys;
    };
    std::map<QString, Till> tills;
    for (const QString name : {"T1", "T2", "T3", "T4"}) {
        Till t{std::make_shared<docdb::FaultyClient>(server, clock), std::make_unique<platform::KeyValueStore>(clock)};
        t.link->setCacheRule(docdb::FaultyClient::CacheRule::ReadWhileReachable);
        tills.emplace(name, std::move(t));
    }
    auto everyLink = [&](auto&& change) {
        for (auto& [name, t] : tills) change(*t.link);
    };
    std::set<QString> numbers;
    std::map<QString, QString> slotHolder;  // a slot's two digits -> the till whose numbers show it
    int withoutSlot = 0;
    auto sell = [&](const QString& till, int sales) {
        for (int i = 0; i < sales; ++i) {
            Till& t = tills.at(till);
            auto numbering = OrderNumbers::nextOrderNumber(docdb::Database(t.link), guard, *t.keys, clock, "E1", "b1");
            EXPECT_TRUE(waitUntil(clock, 100, [&] { return numbering.isReady(); }, "the sale numbered"));
            const QString n = await(std::move(numbering));
            EXPECT_TRUE(numbers.insert(n).second) << "the number " << n.toStdString() << " given twice";
            EXPECT_TRUE(OrderNumbers::rankOf(n)) << n.toStdString();
            if (n.size() != 16) {
                ++withoutSlot;
                continue;
            }
            const auto [at, first] = slotHolder.emplace(n.left(2), till);
            EXPECT_EQ(at->second, till) << "slot " << n.left(2).toStdString() << " held by two tills";
        }
    };

    // Stalled: the first sales of T1 and T2 are numbered without waiting for the database.
    everyLink([](docdb::FaultyClient& l) { l.setLatency(docdb::FaultyClient::Kind::Transaction, 10'000); });
    sell("T1", 3);
    sell("T2", 3);
    everyLink([](docdb::FaultyClient& l) { l.setLatency(docdb::FaultyClient::Kind::Transaction, 0); });
    // Gone: transactions fail; T3 numbers on as well.
    everyLink([](docdb::FaultyClient& l) { l.setReachable(false); });
    sell("T3", 3);
    sell("T1", 2);
    everyLink([](docdb::FaultyClient& l) { l.setReachable(true); });
    EXPECT_EQ(withoutSlot, 11) << "a till without a granted slot numbers in its device's form";
    clock.advance(10'000);  // the stalled asks answer; the failed one may be asked again
    settleFor(50);
    for (const QString name : {"T1", "T2", "T3", "T4"}) sell(name, 120);

    EXPECT_EQ(slotHolder.size(), 4u) << "every till has its slot once the database is back";
    EXPECT_EQ(withoutSlot, 11) << "and numbers by it from then on";
    setNetworkInterfaceSource(nullptr);
}

}  // namespace
