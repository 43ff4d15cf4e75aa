/*
 * Checks how customers are sorted into campaign segments by phone number, number of orders and age
 * of the last order. The first two tests store customers and orders and query the segment service
 * through the database, which covers the limit on orders read and the filtering of quotes, trashed
 * orders and malformed clients. The last one feeds statistics directly to the static selection
 * function, which makes the size and order of the top buyers easy to check.
 */
#include "social_campaign_fixture.h"

using S = SocialClientSegment;

namespace {
class SocialSegments : public SocialCampaignFixture {};
}  // namespace

// Ages count in whole elapsed days and both 30-day limits include day 30, so a30 is inactive and a
// recent buyer at once. b29, at 29 days and 23 hours, counts as 29 and is recent only. Customers
// without a usable phone are in no segment, even "blank", who has an order.
TEST_F(SocialSegments, WholeDaysDecideInactiveAndRecent) {
    putClient("a30", "Aïssatou", "620000001");       // exactly 30 days
    putClient("b29", "Bah", "620000002");            // 29 days 23 hours
    putClient("c16h", "Camara", "620000003");        // 16 hours ago, the previous day
    putClient("d60", "Diallo", "620000004");         // 60 days
    putClient("none", "Sans commande", "620000005");
    putClient("blank", "Blanc", "   ");
    putClient("nophone", "Sans tel", docdb::Value());
    putClient("other", "Autre boutique", "620000009", "B2");
    // Set before the orders because agoMs reads the clock. At 08:00, sixteen hours ago is 16:00 on
    // the day before, so counting calendar dates would give 1 day where elapsed time gives 0.
    world.clock.setNow(QDateTime(QDate(2026, 3, 10), QTime(8, 0)));
    putOrder("o1", clientRef("a30"), agoMs(30 * kDay));
    putOrder("o2", clientRef("b29"), agoMs(29 * kDay + 23 * kHour));
    putOrder("o3", clientRef("c16h"), agoMs(16 * kHour));
    putOrder("o4", clientRef("d60"), agoMs(60 * kDay));
    putOrder("o5", clientRef("blank"), agoMs(kHour));

    EXPECT_EQ(SocialClientSegmentService::wholeDays(world.clock.now().addMSecs(-16 * kHour), world.clock.now()), 0);
    EXPECT_EQ(segmentIds(S::allWithPhone), (QStringList{"a30", "b29", "c16h", "d60", "none"}));
    // "none" has never ordered and counts as inactive in both lists, but is missing from the
    // recent and top buyers, which need an order.
    EXPECT_EQ(segmentIds(S::inactive30Days), (QStringList{"a30", "d60", "none"}));
    EXPECT_EQ(segmentIds(S::inactive60Days), (QStringList{"d60", "none"}));
    EXPECT_EQ(segmentIds(S::recentBuyers30Days), (QStringList{"a30", "b29", "c16h"}));
    EXPECT_EQ(segmentIds(S::topBuyers), (QStringList{"a30", "b29", "c16h", "d60"}));
}

TEST_F(SocialSegments, OnlyTheMostRecentSalesCount) {
    putClient("old", "Ancien", "620000001");
    putClient("quote", "Devis", "620000002");
    putClient("trash", "Corbeille", "620000003");
    putClient("odd", "Bizarre", "620000004");
    putClient("busy", "Fidèle", "620000005");
    // The old customer's one sale lies behind 500 newer ones.
    putOrder("a-old", clientRef("old"), agoMs(400 * kDay));
    // The orders lie one millisecond apart, from one hour ago backwards, and have zero-padded ids
    // such as n007. They fill the read limit by themselves, so the 400-day-old order is no longer
    // among those read.
    for (int i = 0; i < SocialClientSegmentService::kOrdersRead; ++i)
        putOrder(QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0')), clientRef("busy"), agoMs(kHour + i));
    putOrder("q", clientRef("quote"), agoMs(kHour), /*proFormat=*/true);
    putOrder("t", clientRef("trash"), agoMs(kHour), false, /*trashed=*/true);
    // A missing, non-map or empty client is ignored.
    putOrder("x1", docdb::Value(), agoMs(kHour));
    putOrder("x2", docdb::Value("odd"), agoMs(kHour));
    putOrder("x3", clientRef(""), agoMs(kHour));

    // This is the check that shows the read limit: "old" has an order, yet is no top buyer. The
    // inactive list below could not tell, since 400 days is inactive anyway.
    EXPECT_EQ(segmentIds(S::topBuyers), (QStringList{"busy"}));
    EXPECT_EQ(segmentIds(S::recentBuyers30Days), (QStringList{"busy"}));
    // Quotes and trashed orders do not count as purchases, and an order whose client is plain text
    // is not credited to the customer with that id, so these three look as if they had never
    // ordered.
    EXPECT_EQ(segmentIds(S::inactive30Days), (QStringList{"odd", "old", "quote", "trash"}));
}

TEST(SocialSegmentSelect, TopBuyersAreAtMostFiftyWithOrders) {
    const QDateTime now(QDate(2026, 3, 10), QTime(8, 0));
    struct Case {
        int withOrders, without;
        int expected;
    };
    // 60 buyers are cut to 50. With 3 buyers and 20 customers without orders the result is 3, so
    // the list is not filled up with people who never bought.
    for (const Case c : {Case{60, 0, 50}, Case{3, 20, 3}, Case{0, 5, 0}}) {
        std::vector<Customer> customers;
        SocialClientOrderStats stats;
        for (int i = 0; i < c.withOrders + c.without; ++i) {
            Customer k;
            k.id = QString::number(i);
            k.telephone = QStringLiteral("62000%1").arg(i);
            customers.push_back(k);
            // Customer i gets i % 7 + 1 orders: number 6 gets seven, number 7 gets one again. The
            // counts are thus mixed and full of ties, and the input is not already sorted.
            if (i < c.withOrders)
                for (int n = 0; n <= i % 7; ++n) stats.add(docdb::Map{{"client", docdb::Map{{"id", k.id}}}, {"date_commande", "hier"}});
        }
        const auto top = SocialClientSegmentService::select(customers, stats, S::topBuyers, now);
        EXPECT_EQ(int(top.size()), c.expected) << c.withOrders << "+" << c.without;
        // Neighbours are compared with "at least", so customers with equal counts may come in
        // either order.
        for (size_t i = 1; i < top.size(); ++i) EXPECT_GE(stats.orderCount.value(top[i - 1].id), stats.orderCount.value(top[i].id));
        // A text date counts the order but gives no last order date.
        EXPECT_TRUE(stats.lastOrderAt.isEmpty());
    }
}
