// The kitchen ledger of a till on the shared server, under the server's access rules.
#include "printing/tickets/kitchen_ledger.h"
#include "support/pg_test_cluster.h"
#include "support/remote_server.h"
#include "ticket_fixtures.h"

namespace {

// The till works through a connected device, while the seed data and the stored-record check go
// straight to the server's store, so the test can compare what the till counts with what is really
// kept.
class KitchenLedgerSharedTest : public TicketTest {
protected:
    // Without a database cluster the test is skipped. GoogleTest still runs TearDown() then, with
    // server null, and reset() on a null pointer does nothing.
    void SetUp() override {
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        server = std::make_unique<RemoteTestServer>(nullptr, 0, std::nullopt, QString(), &world.settings());
        declareApplicationIndexes(*server->store);
        const auto put = [&](const QString& path, const docdb::Map& data) {
            await(server->store->commit({docdb::Write{docdb::Write::Kind::Set, path, data, {}}}, QString()));
        };
        put(QStringLiteral("boutiques/b1"), shopMap(QStringLiteral("Restauration")));
        put(QStringLiteral("boutiques/x1"), docdb::Map{{QStringLiteral("entreprise"), docdb::Map{{QStringLiteral("id"), QStringLiteral("E2")}}}});
        // Another enterprise's order of the same number.
        put(QStringLiteral("lignes_cuisine_imprimees/x"),
            docdb::Map{{KitchenLedger::boutiqueIdField, QStringLiteral("x1")}, {QStringLiteral("numero_commande"), QStringLiteral("CMD-0042")},
                       {QStringLiteral("ligne_index"), 0}, {QStringLiteral("quantite"), 9}});
        world.useDatabase(server->connectedDevice());
    }
    void TearDown() override {
        // The world returns to its local database first, so it no longer uses the server when that
        // is destroyed.
        world.useDatabase(world.local);
        server.reset();
    }

    std::unique_ptr<RemoteTestServer> server;
};

TEST_F(KitchenLedgerSharedTest, WhatWasSentIsRecordedAndReadBackSoALineGoesOnce) {
    docdb::Map poulet{{QStringLiteral("passage_cuisine"), true}};
    const Commande first = order({line(QStringLiteral("Poulet"), 2, 10000, poulet)});
    // Nothing is recorded for b1 yet, so 2 of 2 remain; the nine seeded for x1 must not bring this
    // to 0.
    EXPECT_EQ(await(KitchenLedger::quantityToPrint(world.db(), world.guard(), QStringLiteral("b1"), first.numeroCommande, 0, 2)), 2);
    await(KitchenLedger::markCuisineLinesAsPrinted(world.db(), world.guard(), world.clock, first));
    // The till's writes have to reach the server before its store is queried directly.
    ASSERT_TRUE(server->settle());

    QStringList onServer;
    docdb::QuerySpec all;
    all.collectionPath = KitchenLedger::collection;
    const docdb::QuerySnapshot stored = await(server->store->getQuery(all, docdb::Source::Server));
    for (const auto& d : stored.docs())
        onServer << d.data().value(KitchenLedger::boutiqueIdField).toString();
    // Sorted because the query asks for no order. Comparing the whole list also catches a second
    // b1 record for the one line sent.
    onServer.sort();
    EXPECT_EQ(onServer, (QStringList{QStringLiteral("b1"), QStringLiteral("x1")}));
    // Read back from the server by another till: the two sent count, the other enterprise's
    // nine do not.
    world.useDatabase(server->connectedDevice());
    EXPECT_EQ(await(KitchenLedger::quantityToPrint(world.db(), world.guard(), QStringLiteral("b1"), first.numeroCommande, 0, 2)), 0);
    // 3 ordered less 2 sent leaves 1; with the nine counted as well, nothing would be left.
    EXPECT_EQ(await(KitchenLedger::quantityToPrint(world.db(), world.guard(), QStringLiteral("b1"), first.numeroCommande, 0, 3)), 1);
}

}  // namespace
