// The dashboard's figures and income from a till of a shared server, for a user who only
// consults the module: counted and summed by the server from the rows, as on the device.
#include "app_indexes/application_indexes.h"
#include "real_estate/immobilier_stats_service.h"
#include "roles/role_permissions.h"
#include "session/session_user_source.h"
#include "support/pg_test_cluster.h"
#include "support/remote_server.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Timestamp;

namespace {

// Grants the two consulting rights and refuses every other action, whatever shop or further
// arguments it is asked about. The role stored on the server lists the same two, so the device and
// the server agree on what this user may do.
class DashSharedConsultOnly : public RolePermissions {
public:
    bool can(UserAction action, const QString&, bool, const std::optional<QString>&) const override {
        return action == UserAction::consulterBiensImmobiliers || action == UserAction::consulterTransactionsImmobilieres;
    }
};

class ImmobilierDashboardTillTest : public ::testing::Test {
protected:
    // Fills the server's store before the device connects, then signs the user in. Without a
    // PostgreSQL to run on, the test is skipped before anything is built.
    void SetUp() override {
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        // Set before the records are made, as their creation dates are read from this clock. It
        // also makes March 2026 the current month of the figures.
        world.clock.setNow(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
        server = std::make_unique<RemoteTestServer>(nullptr, 0, std::nullopt, QString(), &world.settings());
        // The server's store is given the application's indexes, and the test expects no index
        // error from the figures or from the income.
        declareApplicationIndexes(*server->store);
        put("roles/Lecture", Map{{"nom", "Lecture"}, {"permissions", docdb::Array{"consulterBiensImmobiliers", "consulterTransactionsImmobilieres"}},
                                 {"entreprise", Map{{"id", "E1"}}}, {"is_system", false}});
        // Stored under the id of the server's own user, with the role written above, and the
        // session's user below takes the same id.
        put("utilisateurs/" + server->uid, Map{{"nom", "Mariama"}, {"entreprise", Map{{"id", "E1"}}}, {"role", "Lecture"},
                                               {"code", "5001"}, {"status", true}, {"boutique", Map{{"id", "B1"}}}});
        put("boutiques/B1", Map{{"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "E1"}}}});
        put("entreprises/E1", Map{{"nom", "Kaloum SARL"}});
        shop = Boutique::fromJson("B1", Map{{"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "E1"}}}});
        const Map copy{{"id", "B1"}, {"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "E1"}}}};
        const auto bien = [&](const QString& id, const QString& type, const QString& statut) {
            put("biens_immobiliers/" + id, Map{{"nom", id}, {"type", type}, {"statut", statut}, {"boutique", copy},
                                               {"date_creation", Timestamp::fromDateTime(world.clock.now())}});
        };
        // A building and two flats: the total expected is 2, not 3, since the building itself is
        // not counted, and of the two flats one is occupied.
        bien("imm", "Immeuble", "Occupé");
        bien("u1", "Appartement", "Occupé");
        bien("u2", "Appartement", "Vacant");
        // The same date serves as due date and, for a paid row, as payment date. An unpaid row has
        // no payment date at all.
        const auto trx = [&](const QString& id, const QString& statut, qint64 montant, const QDateTime& paid) {
            Map m{{"statut", statut}, {"montant", montant}, {"boutique", copy}, {"date_prevue", Timestamp::fromDateTime(paid)}};
            if (statut == "Payé") m.insert("date_paiement", Timestamp::fromDateTime(paid));
            put("transactions_immobilieres/" + id, m);
        };
        trx("p1", "Payé", 1000, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        // The last second of January and, on the next line, the first instant of February lie on
        // either side of a month's edge. The second row is unpaid, so February's income must stay
        // at 0.
        trx("p2", "Payé", 500, QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59)));
        trx("r1", "En Retard", 700, QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
        // From here the world reads through a device connected to the server and no longer from
        // its local store.
        world.useDatabase(server->connectedDevice());
        Utilisateur user;
        user.id = server->uid;
        user.nom = "Mariama";
        user.role = "Lecture";
        user.entreprise = Map{{"id", "E1"}};
        user.boutique = Map{{"id", "B1"}};
        session.setUser(user);
    }
    // The world goes back to its local database before the server it was connected to is
    // destroyed. This also runs after a skipped set-up, when there is no server and the reset does
    // nothing.
    void TearDown() override {
        world.useDatabase(world.local);
        server.reset();
    }
    // Commits straight to the server's store and waits for the end, so the rows are there before
    // the device connects.
    void put(const QString& path, const Map& data) {
        await(server->store->commit({docdb::Write{docdb::Write::Kind::Set, path, data, {}}}, QString()));
    }

    TestWorld world;
    std::unique_ptr<RemoteTestServer> server;
    DashSharedConsultOnly rights;
    // Declared after rights, whose address it takes, and without a user until the set-up signs one
    // in.
    FixedSessionUserSource session{std::nullopt, &rights};
    Boutique shop;
};

}  // namespace

TEST_F(ImmobilierDashboardTillTest, TheFiguresAndTheYearsIncomeAreCountedByTheServer) {
    const ImmobilierStatsService service(ImmoSources{world.db(), world.clock, session, world.guard()});
    // March counts p1 alone, hence 1000; p2 was paid in January. The late r1 makes one unpaid row
    // of 700.
    const ImmobilierDashboardStats s = await(service.calculateStats(shop));
    EXPECT_TRUE(s.indexErrors.empty());
    EXPECT_EQ(s.totalBiens, 2);
    EXPECT_EQ(s.biensOccupes, 1);
    EXPECT_EQ(s.revenusMois, 1000);
    EXPECT_EQ(s.nombreImpayes, 1);
    EXPECT_EQ(s.montantImpayes, 700);
    // Each month is keyed by two digits, and the sums follow the payment date.
    const ImmobilierRevenusMensuels year = await(service.getRevenusParMois(2026, shop));
    EXPECT_TRUE(year.indexErrors.empty());
    EXPECT_EQ(year.parMois.value("01"), 500) << "the last second of January stays in January";
    EXPECT_EQ(year.parMois.value("02"), 0);
    EXPECT_EQ(year.parMois.value("03"), 1000);
}
