// A coupon's use is counted in the sale's own batch: counted exactly when the sale is, so a
// second write lost after the sale can no longer let a coupon pass its use limit.
#include "docdb/local_client.h"
#include "sale/sale_write.h"
#include "support/test_sale_write.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

namespace {

using docdb::Map;
using docdb::Value;

const QString kCoupon = QStringLiteral("boutiques/B1/promotions_sociales/c1");

class SaleWriteCoupon : public ::testing::Test {
protected:
    TestWorld world;
    const Boutique shop = Boutique::fromJson("B1", Map{{"id", "B1"}, {"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}}}});
    SaleWrite::Questions none;

    SaleWriteCoupon() {
        await(world.db().doc(kCoupon).set(Map{{"code", "PROMO"}, {"utilisations", 2}, {"limite_utilisations", 3}}));
    }
    SaleDraft withCoupon(const QString& coupon) {
        SaleDraft d = oneLineSale(shop, world.clock.now());
        d.couponUsed = coupon;
        d.batchTag = QStringLiteral("saveCommande");
        return d;
    }
    Value uses() { return await(world.db().doc(kCoupon).get()).data().value("utilisations"); }
};

TEST_F(SaleWriteCoupon, ACommittedSaleCountsItsUseInTheSameBatch) {
    std::vector<QString> paths;
    SaleWrite writer = worldSaleWrite(world, [&](docdb::WriteBatch b, QString) -> QCoro::Task<bool> {
        for (const docdb::Write& w : b.writes()) paths.push_back(w.path);
        co_await b.commit();
        co_return true;
    });
    ASSERT_TRUE(await(writer.commit(withCoupon("c1"), none)));
    EXPECT_NE(std::find(paths.begin(), paths.end(), kCoupon), paths.end()) << "the use is not in the sale's batch";
    EXPECT_EQ(uses(), Value(3));
}

TEST_F(SaleWriteCoupon, ARefusedOrLostBatchCountsNothing) {
    // Refused: the writer says so, and no use is counted behind it.
    SaleWrite refusing = worldSaleWrite(world, [](docdb::WriteBatch, QString) -> QCoro::Task<bool> { co_return false; });
    EXPECT_THROW(await(refusing.commit(withCoupon("c1"), none)), SaleWrite::Refused);
    // Lost: the committer answered yes but the batch never reached the database.
    SaleWrite losing = worldSaleWrite(world, [](docdb::WriteBatch, QString) -> QCoro::Task<bool> { co_return true; });
    ASSERT_TRUE(await(losing.commit(withCoupon("c1"), none)));
    // A write of its own would have reached the database before this read, in call order.
    EXPECT_EQ(uses(), Value(2));
}

TEST_F(SaleWriteCoupon, ACouponDeletedMeanwhileDoesNotRefuseTheSale) {
    SaleWrite writer = worldSaleWrite(world);
    const auto saved = await(writer.commit(withCoupon("gone"), none));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(await(world.db().collection("commandes").doc(saved->orderId).get()).exists());
    EXPECT_FALSE(await(world.db().doc("boutiques/B1/promotions_sociales/gone").get()).exists());
}

}  // namespace
