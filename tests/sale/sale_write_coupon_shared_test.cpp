// A sale taking a coupon from a till of a shared server (PostgreSQL): the sale's batch counts the
// use under the server's rules, and a count moved by hand is refused there.
#include "app_indexes/application_indexes.h"
#include "sale/sale_write.h"
#include "support/pg_test_cluster.h"
#include "support/remote_server.h"
#include "support/test_sale_write.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

namespace {

using docdb::Map;
using docdb::Value;

const QString kSharedCoupon = QStringLiteral("boutiques/B1/promotions_sociales/c1");

class SaleWriteCouponShared : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips instead of failing where no PostgreSQL is available. TearDown still runs after a
        // skip.
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        server = std::make_unique<RemoteTestServer>(nullptr, 0, std::nullopt, QString(), &world.settings());
        declareApplicationIndexes(*server->store);
        // The shop, the user and the coupon are written straight into the server's store before
        // the till connects. The user's path needs the server's uid, so the server must exist
        // first.
        put("boutiques/B1", Map{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}}}});
        put("utilisateurs/" + server->uid,
            Map{{"nom", "Awa"}, {"entreprise", Map{{"id", "E1"}}}, {"role", "Caissier"}, {"code", "3001"}, {"status", true}});
        put(kSharedCoupon, Map{{"code", "PROMO"}, {"valeur", 10}, {"utilisations", 2}});
        world.useDatabase(server->connectedDevice());
    }
    void TearDown() override {
        // The world goes back to its local database before the server is destroyed, so it does not
        // keep using a device of a server that is gone. After a skip, server is null and reset()
        // does nothing.
        world.useDatabase(world.local);
        server.reset();
    }
    void put(const QString& path, const Map& data) {
        await(server->store->commit({docdb::Write{docdb::Write::Kind::Set, path, data, {}}}, QString()));
    }
    // Reads the server's store directly, so a value held only in the till's cache cannot pass for
    // the shared count.
    Value usesOnServer() {
        return await(server->store->getDocument(kSharedCoupon, docdb::Source::Server)).data().value("utilisations");
    }

    // Declared before server, which is given a pointer to this world's settings; members are
    // destroyed in reverse order, so the settings outlive it.
    TestWorld world;
    std::unique_ptr<RemoteTestServer> server;
    const Boutique shop = Boutique::fromJson("B1", Map{{"id", "B1"}, {"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}}}});
};

}  // namespace

TEST_F(SaleWriteCouponShared, TheSaleCountsItsUseAndAHandSetCountIsRefused) {
    // As the checkout hands a sale with the coupon's discount to the writer.
    SaleDraft d = oneLineSale(shop, world.clock.now());
    d.coupon = SaleDraft::Coupon{"c1", "PROMO"};
    d.discount = {100, QStringLiteral("coupon")};
    // This id is what makes the writer count a use, taking the coupon from 2 to 3.
    d.couponUsed = QStringLiteral("c1");
    d.batchTag = QStringLiteral("saveCommande");
    SaleWrite writer = worldSaleWrite(world);
    SaleWrite::Questions none;
    const auto saved = await(writer.commit(d, none));
    ASSERT_TRUE(saved);
    ASSERT_TRUE(server->settle());
    EXPECT_TRUE(await(server->store->getDocument("commandes/" + saved->orderId, docdb::Source::Server)).exists());
    EXPECT_EQ(usesOnServer(), Value(3));

    // A reset to zero, a negative count and a huge one: each must be refused, whichever way it
    // moves the count.
    for (const qint64 forged : {qint64(0), qint64(-1000), qint64(999999)}) {
        SCOPED_TRACE(forged);
        // Stays empty if the update goes through, so the code comparison below fails then too.
        QString refusal;
        try {
            await(world.db().doc(kSharedCoupon).update(Map{{"utilisations", forged}}));
        } catch (const docdb::Error& e) {
            refusal = e.code();
        }
        EXPECT_EQ(refusal, QString(docdb::Code::PermissionDenied));
        ASSERT_TRUE(server->settle());
        EXPECT_EQ(usesOnServer(), Value(3));
        // The server's count and the till's cached count are checked apart, since a refused write
        // could leave the forged value in the cache alone.
        EXPECT_EQ(await(world.db().doc(kSharedCoupon).get(docdb::Source::Cache)).data().value("utilisations"), Value(3))
            << "the till's cache rolled back";
    }
}
