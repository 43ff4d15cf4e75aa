#include "foundation/device_helpers.h"
#include "foundation/local_keys.h"
#include "foundation/order_numbers.h"
#include "foundation/write_guard_service.h"

#include "clock/clock.h"
#include "docdb/local_client.h"
#include "platform/key_value_store.h"
#include "support/test_util.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

namespace {

const QDateTime kAt(QDate(2026, 12, 13), QTime(21, 57, 3));

// Several tills of one shop numbering in the same second, each past a hundred sales in it: no
// number twice, every one in the 16-digit form, nor a rank drawn from them.
TEST(OrderNumbers, TillsSellingInTheSameSecondNeverRepeatANumber) {
    static const QRegularExpression shape("^[0-9]{4}2612132157[0-9]{2}$");
    std::set<QString> seen;
    std::set<qint64> ranks;
    for (int slot : {0, 1, 7, 99}) {
        OrderNumbers::Stand stand;
        qint64 lastRank = 0;
        for (int i = 0; i < 250; ++i) {
            stand = OrderNumbers::next(stand, kAt);
            const QString n = OrderNumbers::format(slot, stand, kAt);
            EXPECT_TRUE(shape.match(n).hasMatch()) << n.toStdString();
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
    EXPECT_EQ(OrderNumbers::rankOf("0300261213215703"), qint64(2612132157030300));
    // A later second ranks above any count of an earlier one; other forms have no drawn rank.
    EXPECT_LT(OrderNumbers::rankOf("9999261213215703"), OrderNumbers::rankOf("0000261213215704"));
    for (const char* other : {"", "261213215703", "03002612132157O3", "03002612132157031"})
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

}  // namespace
