// The payments page and the calendar from a till of a shared server, by a user whose only
// real-estate right is to consult the transactions: the list and a month are served, and the
// opening sweep makes a passed due date late.
#include "app_indexes/application_indexes.h"
#include "foundation/query_list_model.h"
#include "real_estate/immo_calendrier_state.h"
#include "real_estate/immo_transactions_state.h"
#include "roles/role_permissions.h"
#include "session/session_user_source.h"
#include "support/pg_test_cluster.h"
#include "support/recording_print_service.h"
#include "support/remote_server.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// Answers yes to one action and no to all others, whatever the remaining arguments, so anything
// the page does beyond consulting transactions meets a refusal on the till's side.
class ImmoConsultationOnly : public RolePermissions {
public:
    bool can(UserAction action, const QString&, bool, const std::optional<QString>&) const override {
        return action == UserAction::consulterTransactionsImmobilieres;
    }
};

class ImmoPaiementsTillTest : public ::testing::Test {
protected:
    // The order matters: the clock is set before due() stamps creation dates, the server is filled
    // through its own store, and only then does the world switch to the connected device.
    void SetUp() override {
        // A skip leaves SetUp() here, but TearDown() still runs; resetting the empty server
        // pointer is harmless.
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        world.clock.setNow(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
        server = std::make_unique<RemoteTestServer>(nullptr, 0, std::nullopt, QString(), &world.settings());
        declareApplicationIndexes(*server->store);
        // The server gets the same single right as a stored role, matching what the local rights
        // object grants.
        put("roles/Lecture", Map{{"nom", "Lecture"}, {"permissions", docdb::Array{"consulterTransactionsImmobilieres"}},
                                 {"entreprise", Map{{"id", "E1"}}}, {"is_system", false}});
        put("utilisateurs/" + server->uid, Map{{"nom", "Mariama"}, {"entreprise", Map{{"id", "E1"}}}, {"role", "Lecture"},
                                               {"code", "5001"}, {"status", true}, {"boutique", Map{{"id", "B1"}}}});
        put("boutiques/B1", Map{{"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "E1"}}}});
        put("entreprises/E1", Map{{"nom", "Kaloum SARL"}});
        shop = Boutique::fromJson("B1", Map{{"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "E1"}}}});
        // With the clock at 15 March 2026, t1 is unpaid and two weeks past its date, so the sweep
        // has to change it. t2 is paid and due in February, so it belongs in the list but not in
        // the March calendar.
        due("t1", "En Attente", QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        due("t2", "Payé", QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
        world.useDatabase(server->connectedDevice());
        Utilisateur user;
        user.id = server->uid;
        user.nom = "Mariama";
        user.role = "Lecture";
        user.entreprise = Map{{"id", "E1"}};
        user.boutique = Map{{"id", "B1"}};
        session.setUser(user);
    }
    // The world goes back to its local database first, because the device it was using came from
    // the server destroyed next.
    void TearDown() override {
        world.useDatabase(world.local);
        server.reset();
    }
    // Commits straight to the server's store, so seeding does not pass through the till's
    // connection.
    void put(const QString& path, const Map& data) {
        await(server->store->commit({docdb::Write{docdb::Write::Kind::Set, path, data, {}}}, QString()));
    }
    void due(const QString& id, const QString& statut, const QDateTime& prevue) {
        put("transactions_immobilieres/" + id,
            Map{{"reference", "TRX-" + id}, {"type", "Loyer"}, {"statut", statut}, {"montant", qint64(1500000)},
                {"boutique", Map{{"id", "B1"}, {"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "E1"}}}}},
                {"entreprise", Map{{"id", "E1"}}}, {"contrat", Map{{"id", "C1"}}}, {"bien", Map{{"id", "P1"}, {"nom", "Villa Sow"}}},
                {"date_prevue", docdb::Timestamp::fromDateTime(prevue)},
                {"date_creation", docdb::Timestamp::fromDateTime(world.clock.now())}});
    }
    // Reads the server's own document, which proves that a write left the till.
    Map onServer(const QString& path) { return await(server->store->getDocument(path, docdb::Source::Server)).data(); }
    ImmoSources sources() { return ImmoSources{world.db(), world.clock, session, world.guard()}; }

    TestWorld world;
    std::unique_ptr<RemoteTestServer> server;
    ImmoConsultationOnly rights;
    // Keeps a pointer to rights, which is declared above it and so is destroyed after it.
    FixedSessionUserSource session{std::nullopt, &rights};
    Boutique shop;
    RecordingPrintService share;
};

}  // namespace

TEST_F(ImmoPaiementsTillTest, AConsultingUserSweepsListsAndReadsAMonth) {
    ImmoTransactionsState list(sources(), TestWorld::kv(), share, shop);
    // An empty text means that the sweep met no error.
    EXPECT_EQ(await(list.syncRetard()), "");
    // Lets the sweep's write settle on the server before the document is read back.
    ASSERT_TRUE(server->settle());
    EXPECT_EQ(onServer("transactions_immobilieres/t1").value("statut"), Value("En Retard"));
    // The rows arrive asynchronously, so the count is awaited rather than checked at once.
    waitOrFail(world.clock, 200, [&] { return list.list()->rowCount() == 2; }, "the shop's transactions");
    EXPECT_EQ(list.list()->status(), QueryListModel::Status::ready);

    ImmoCalendrierState month(sources(), shop);
    await(month.load());
    EXPECT_EQ(month.error(), "");
    // The calendar opens on the clock's month, March 2026: t1 is due on the 1st, while t2 falls in
    // February.
    ASSERT_EQ(month.transactions().size(), 1u);
    EXPECT_EQ(month.transactions().front().id, "t1");
}
