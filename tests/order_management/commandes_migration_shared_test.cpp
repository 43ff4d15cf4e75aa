// The order-statistics back-fill on a till of the shared server, on both engines: its slices (a
// page of orders with the walk's cursor in the shop's mark, one batch) and its last mark pass
// the server's rules, so the server ends with every order's figures and the shop done.
#include "order_management/commandes_migration.h"

#include "foundation/local_keys.h"
#include "orders/commande.h"
#include "session/session_user.h"
#include "shared_till_fixture.h"

namespace {

using namespace order_screen_fixture;

class CommandesMigrationSharedTest : public SharedTillTest {};

}  // namespace

TEST_P(CommandesMigrationSharedTest, TheWalksSlicesAndItsMarkReachTheServer) {
    const int orders = 2 * CommandesMigration::kPageSize + 3;
    onServer("boutiques/S1", shopMap("S1"));
    for (int i = 0; i < orders; ++i)
        onServer(QStringLiteral("commandes/S1_%1").arg(i, 3, 10, QChar('0')),
                 orderMap(shop("S1"), QString::number(i + 1), world.clock.now()));
    LocalSession::setSessionUser(world.kv(), Utilisateur::fromJson("u1", Map{{"nom", "Awa"}, {"entreprise", Map{{"id", "E1"}}}}));
    world.kv().write(LocalKeys::connected, true);

    CommandesMigration migration{{world.db(), world.kv(), world.session(), world.clock, world.guard()}};
    auto run = migration.runStartupStatsDenormalization();
    ASSERT_TRUE(waitUntil([&] {
        world.clock.advance(CommandesMigration::kPauseMs);
        return run.isReady();
    }, "the walk's end"));
    await(std::move(run));

    ASSERT_TRUE(waitUntil([&] { return onServer("boutiques/S1").value("commande_stats_denorm_migration") == Value(true); },
                          "the shop marked done on the server"));
    const auto stored = await(docdb::Database(db).collection("commandes").whereEqualTo("boutique.id", "S1").get());
    ASSERT_EQ(stored.size(), orders);
    for (const auto& d : stored.docs()) {
        const Map right = Commande::computeDenormalizedStats(d.data(), world.clock);
        ASSERT_TRUE(d.data().contains("benefice")) << d.id().toStdString();
        EXPECT_EQ(d.data().value("benefice"), right.value("benefice")) << d.id().toStdString();
        EXPECT_EQ(d.data().value("marge_caissier"), right.value("marge_caissier")) << d.id().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CommandesMigrationSharedTest, ::testing::ValuesIn(testEngines()), engineName);
