// A currency change run from a till of a shared server: its rows, its marks on orders,
// customers, expenses and sessions, and the shop's new currency all pass the server's rules.
#include "app_indexes/application_indexes.h"
#include "cash/currency_archive_support.h"
#include "cash/currency_archive_keys.h"
#include "currency_archive/currency_change_archive_service.h"
#include "foundation/app_translations.h"
#include "session/boutique.h"
#include "session/session_user_source.h"
#include "support/pg_test_cluster.h"
#include "support/remote_server.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// Two sides are at work here. put and onServer act straight on the server's store, while the code
// under test works through world.db(), which SetUp points at a client connected to that server.
// Rows are therefore seeded on the server, changed by the till and read back from the server. A
// test has to call settle between the till's work and onServer, so that the expectations look at
// what the server finally holds.
class CurrencyArchiveTillTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp before the server exists. googletest still runs TearDown
        // after a skip, where resetting the empty pointer does nothing.
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        server = std::make_unique<RemoteTestServer>(nullptr, 0, std::nullopt, QString(), &world.settings());
        declareApplicationIndexes(*server->store);
        // The four rows below carry this same copy of the shop, which ties them to B1.
        const Map shopCopy{{"id", "B1"}};
        const auto stamp = docdb::Timestamp::fromDateTime(world.clock.now());
        put("boutiques/B1", Map{{"nom", "Boutique Kaloum"}, {"devise", "GNF"}, {"entreprise", Map{{"id", "E1"}}}});
        put("commandes/c1", Map{{"boutique", shopCopy}, {"pro_format", false}, {"trashed", false}, {"credit", 5000},
                                {"client", Map{{"id", "k1"}}}, {"date_commande", stamp}});
        put("clients/k1", Map{{"nom", "Fatou"}, {"boutique", shopCopy}, {"carte_reduction", 0}, {"solde_compte", 1200}});
        put("depenses/d1", Map{{"boutique", shopCopy}, {"montant", 10000}, {"annulee", false}, {"date_depense", stamp}});
        // closedAt is written as an explicit null, so the session is still open. Its user is not
        // the owner signed in below, so the change has to close a session somebody else opened.
        put("caisses/s1", Map{{"boutique", shopCopy}, {"date_only", 20260115}, {"closedAt", Value()}, {"initialAmount", 50000},
                              {"utilisateur", Map{{"id", "someone"}}}});
        world.useDatabase(server->connectedDevice());
        Utilisateur owner;
        // The signed-in user takes the uid the server knows and the enterprise id written on
        // boutiques/B1, so user and shop belong together.
        owner.id = server->uid;
        owner.entreprise = Map{{"id", "E1"}};
        session.setUser(owner);
    }
    void TearDown() override {
        // The world goes back to its local database first, so that it no longer points at a client
        // of the server about to be destroyed.
        world.useDatabase(world.local);
        server.reset();
    }
    void put(const QString& path, const Map& data) {
        await(server->store->commit({docdb::Write{docdb::Write::Kind::Set, path, data, {}}}, QString()));
    }
    Map onServer(const QString& path) { return await(server->store->getDocument(path, docdb::Source::Server)).data(); }

    // Declared before the server, which was given the address of this world's settings: members
    // are destroyed in reverse order, so the world outlives it.
    TestWorld world;
    std::unique_ptr<RemoteTestServer> server;
    FixedSessionUserSource session;
};

}  // namespace

TEST_F(CurrencyArchiveTillTest, TheShopsOwnerChangesItsCurrencyFromATill) {
    CurrencyChangeArchiveService service(CurrencyArchiveSources{world.db(), world.guard(), TestWorld::kv(), world.clock, session, {}});
    const Boutique shop = Boutique::fromJson("B1", await(world.db().doc("boutiques/B1").get()).data());
    // The result is the id of the archive, from which the path of the stored document is built
    // below.
    const QString id = await(service.archiveAndApplyBoutiqueUpdate("GNF", shop, Map{{"devise", "EUR"}}, "EUR", {}, std::nullopt));
    ASSERT_TRUE(server->settle());
    namespace K = CurrencyArchiveKeys;
    const QString archive = "currency_change_archives/" + id;
    EXPECT_EQ(onServer(archive).value(K::status), Value("completed"));
    for (const QString sub : {"ventes_credit/c1", "clients_credit/k1", "depenses/d1", "caisses/s1"})
        EXPECT_FALSE(onServer(archive + "/" + sub).isEmpty()) << sub.toStdString();
    // The order's 5000 of credit is kept under the archive key, and the customer's 1200 falls to
    // 0. The session closes at its opening 50000: the expense of 10000 is not taken off.
    EXPECT_EQ(onServer("commandes/c1").value(K::creditArchive), Value(5000));
    EXPECT_EQ(onServer("clients/k1").value(K::soldeCompte), Value(0));
    EXPECT_EQ(onServer("depenses/d1").value(K::annulee), Value(true));
    EXPECT_EQ(onServer("caisses/s1").value(K::closingAmount), Value(50000));
    EXPECT_EQ(onServer("boutiques/B1").value("devise"), Value("EUR"));
}

// Two tills of the server hold the same archived order: the second pays after the first took
// its whole credit, and the stored row refuses it whatever its screen still shows.
TEST_F(CurrencyArchiveTillTest, ASecondTillCannotCollectAnArchivedCreditAlreadyPaid) {
    // The amounts agree with each other: a total of 5000 with 0 paid leaves a credit of 5000.
    const Map snapshot{{"numero_commande", "N-1"}, {"credit", 5000}, {"montant_total", 5000}, {"montant_payer", 0},
                       {"client", Map{{"id", "k1"}}}, {"date_commande", docdb::Timestamp::fromDateTime(world.clock.now())}};
    put("currency_change_archives/X1", Map{{"boutique_id", "B1"}, {"ancienne_devise", "GNF"}, {"nouvelle_devise", "EUR"}});
    put("currency_change_archives/X1/ventes_credit/c1", Map{{"commande_id", "c1"}, {"credit", 5000}, {"snapshot", snapshot}});
    const Utilisateur payer = *session.user();
    // Each call wraps its own client in its own database, so the two tills share nothing but the
    // server and the user.
    const auto tillOf = [&](std::shared_ptr<docdb::Client> client) {
        return CashDevice{docdb::Database(std::move(client)), nullptr, [payer] { return std::optional<Utilisateur>(payer); },
                          world.clock, world.guard()};
    };
    const CashDevice first = tillOf(server->connectedDevice());
    const CashDevice second = tillOf(server->connectedDevice());
    const Commande shown = Commande::fromJson("c1", snapshot, world.clock);  // what both screens hold
    const auto pay = [&](const CashDevice& on, qint64 amount) {
        // Both attempts pay 5000 and so carry the same id, "p5000". The error checked below shows
        // that the second is refused for its amount, not for a repeated id.
        const Map entry{{"id", "p" + QString::number(amount)}, {"montant", amount}, {"methode", "Cash"}};
        return await(CurrencyArchiveSupport::processArchiveCreditPayment(on, "X1", shown.id, entry, amount, 0));
    };

    const auto paid = pay(first, 5000);
    ASSERT_TRUE(paid.success) << paid.error.toStdString();
    // The first payment must have reached the server before the second till tries, so that the row
    // it meets has 5000 - 5000 = 0 left.
    ASSERT_TRUE(server->settle());
    const auto again = pay(second, 5000);
    EXPECT_FALSE(again.success);
    EXPECT_EQ(again.error, AppTranslations::tr("amount_exceeds_remaining"));
    ASSERT_TRUE(server->settle());
    const Map row = onServer("currency_change_archives/X1/ventes_credit/c1");
    // One payment moved the row from 5000 owed and 0 paid to 0 owed and 5000 paid. The single
    // entry in the snapshot's list shows that the refused attempt left no trace.
    EXPECT_EQ(row.value("credit"), Value(0));
    EXPECT_EQ(row.value("montant_payer"), Value(5000));
    EXPECT_EQ(row.value("snapshot").toMap().value("paiements").toArray().size(), 1u);
}
