/*
 * Checks how unpaid orders add up to a customer's credit: which orders count, how a fractional
 * amount rounds, and what a refused read yields.
 */
#include "client_page_fixture.h"
#include "customers/customer_credit.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

TEST(CustomerCredit, SumsEachRoundedCreditAndSkipsTrashedAndArchivedOrders) {
    ClientPageWorld w;
    w.putOrder("o1", "c1", Value(1234.6));
    w.putOrder("o2", "c1", Value(100));
    w.putOrder("o3", "c1", Value(5000), Map{{"trashed", true}});                  // a cancelled sale keeps its credit
    w.putOrder("o4", "c1", Value(7000), Map{{"currency_archive_id", "arch1"}});  // owed in the old currency
    w.putOrder("o5", "c1", Value(900), Map{{"pro_format", true}});
    w.putOrder("o6", "c2", Value(300));
    // 1234.6 rounds to 1235 and o2 adds 100, which makes 1335 over two orders; o3 to o5 add
    // nothing and o6 belongs to c2.
    const CustomerCreditInfo info = await(CustomerCredit::read(w.db(), w.world().guard(), "b1", "c1"));
    EXPECT_EQ(info, (CustomerCreditInfo{1335, 2}));
    // The shop's unpaid sales, every customer's.
    const docdb::QuerySnapshot all = await(CustomerCredit::unpaidOrders(w.db(), "b1").get());
    // Without the customer filter o6 joins in: 1335 + 300 = 1635 over three orders.
    EXPECT_EQ(CustomerCredit::sum(all.docs()).info, (CustomerCreditInfo{1635, 3}));
}

TEST(CustomerCredit, AFailedReadGivesNothingOwed) {
    TestWorld::Options o;
    o.faulty = true;
    ClientPageWorld w(o);
    w.putOrder("o1", "c1", Value(500));
    // The order is stored before the failure is set, so the zeros cannot come from an empty shop.
    w.world().faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error("permission-denied", "refused"));
    EXPECT_EQ(await(CustomerCredit::read(w.db(), w.world().guard(), "b1", "c1")), (CustomerCreditInfo{0, 0}));
}
