// The HR dashboard from a till of a shared server: the shop's figures (the pending counts and the
// month's payslips counted by the server) and the company's alerts pass its rules and indexes.
#include "hr_fixture.h"

#include "hr/hr_days.h"
#include "hr/rh_notification_service.h"
#include "hr/rh_stats_keys.h"
#include "hr/rh_stats_service.h"
#include "support/pg_test_cluster.h"
#include "support/remote_server.h"

using docdb::Map;
using docdb::Value;

namespace {

// Records are put straight into the server's store, while the services read through a connected
// device as the signed-in user. The figures therefore pass the server's checks, which the
// dashboard tests on a local database do not go through.
class RhDashboardTillTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a PostgreSQL cluster the test is skipped and the rest of the set-up is left out,
        // so server stays null.
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        // Set before the records, since the entry of today and the contract's end are computed
        // from this clock.
        world.clock.setNow(QDateTime(QDate(2026, 3, 18), QTime(10, 0)));
        server = std::make_unique<RemoteTestServer>(nullptr, 0, std::nullopt, QString(), &world.settings());
        declareApplicationIndexes(*server->store);
        // The rights exist on two sides: this role document on the server and the HrTestRights
        // object in the session. A test that changes one has to change the other to match.
        put("roles/RH", Map{{"nom", "RH"},
                            {"permissions", docdb::Array{"consulterLesEmployes", "consulterConges", "consulterAbsences", "consulterPointages",
                                                         "consulterPrimes", "consulterContratsEmployes", "consulterBulletins"}},
                            {"entreprise", Map{{"id", "E1"}}}, {"is_system", false}});
        // Stored under the same uid that the session's user gets below, so server and session
        // speak of the same person.
        put("utilisateurs/" + server->uid, Map{{"nom", "Mariama"}, {"entreprise", Map{{"id", "E1"}}}, {"role", "RH"},
                                               {"code", "5001"}, {"status", true}});
        put("boutiques/B1", Map{{"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "E1"}}}});
        const Map shop{{"id", "B1"}, {"entreprise", Map{{"id", "E1"}}}};
        for (const char* id : {"e1", "e2"})
            put(QStringLiteral("employes/") + id, Map{{"nom", QStringLiteral("Employe ") + id}, {"salaire_base", 500000}, {"status", "actif"},
                                                      {"boutique", shop}, {"entreprise", Map{{"id", "E1"}}}});
        const Map copy{{"id", "e1"}, {"nom", "Employe e1"}};
        const auto day = [](int d) { return Value(QDateTime(QDate(2026, 3, d), QTime(0, 0))); };
        put("conges/c1", Map{{"employer", copy}, {"employer_id", "e1"}, {"entreprise_id", "E1"}, {"date_debut", day(23)},
                             {"date_fin", day(24)}, {"type", "paye"}, {"statut", "enAttente"}});
        // Approved and running from 17 to 19 March: it makes e1 absent today, the 18th, and counts
        // three days in the month.
        put("absences/a1", Map{{"employer", copy}, {"employer_id", "e1"}, {"entreprise_id", "E1"}, {"date_debut", day(17)},
                               {"date_fin", day(19)}, {"type", "maladie"}, {"status", "approuve"}});
        // Still pending, so it counts as a request and raises an alert but adds no day: the
        // month's total stays at 3, not 4.
        put("absences/a2", Map{{"employer", copy}, {"employer_id", "e2"}, {"entreprise_id", "E1"}, {"date_debut", day(25)},
                               {"date_fin", day(25)}, {"type", "maladie"}, {"status", "en_attente"}});
        // The one entry of today, for e2, so one employee is present and the other absent.
        put("pointages/p1", Map{{"employer_id", "e2"}, {"entreprise_id", "E1"}, {"boutique_id", "B1"},
                                {"date_only", Value(HrDays::today(world.clock))}, {"entree", Value(world.clock.now())},
                                {"source", "self"}, {"valide", false}, {"pause_minutes", 0}});
        // e1's payslip for February, the month before the clock's. It leaves e2 as the only
        // employee with a late one.
        put("bulletins/b1", Map{{"employer_id", "e1"}, {"entreprise_id", "E1"}, {"annee", 2026}, {"periode", "02"}, {"total_net", 450000},
                                {"statut", "valide"}, {"lignes", docdb::Array{}}});
        // The one payslip of the current month. With February's it makes the year's 450000 +
        // 450000 = 900000.
        put("bulletins/b2", Map{{"employer_id", "e1"}, {"entreprise_id", "E1"}, {"annee", 2026}, {"periode", "03"}, {"total_net", 450000},
                                {"statut", "brouillon"}, {"lignes", docdb::Array{}}});
        put("primes/m1", Map{{"employer", copy}, {"employer_id", "e1"}, {"entreprise_id", "E1"}, {"type", "performance"},
                             {"montant", 10000}, {"statut", "accordee"}, {"periode", "03"}, {"annee", 2026}});
        // The end is relative to the clock, 23 March at 10:00, and so stays five days ahead.
        put("contrats_employes/k1", Map{{"employer", copy}, {"employer_id", "e1"}, {"entreprise_id", "E1"}, {"actif", true},
                                        {"type_contrat", "CDD"}, {"date_effet", day(1)},
                                        {"date_fin", Value(world.clock.now().addDays(5))}});
        // sources() asks the world for its database at each call, so services built after this
        // line read through the device.
        world.useDatabase(server->connectedDevice());
        Utilisateur user;
        user.id = server->uid;
        user.entreprise = Map{{"id", "E1"}};
        session.setUser(user);
    }
    // Runs after a skipped set-up as well, where reset on the null server does nothing. The world
    // goes back to its local database first, so that it does not keep one whose server is gone.
    void TearDown() override {
        world.useDatabase(world.local);
        server.reset();
    }
    void put(const QString& path, const Map& data) {
        await(server->store->commit({docdb::Write{docdb::Write::Kind::Set, path, data, {}}}, QString()));
    }
    HrSources sources() { return HrSources{world.db(), world.clock, session, world.guard()}; }

    // Members are destroyed in reverse order: world is declared first because the server is given
    // its settings, and rights comes before the session that points to it.
    TestWorld world;
    std::unique_ptr<RemoteTestServer> server;
    HrTestRights rights;
    FixedSessionUserSource session{std::nullopt, &rights};
};

}  // namespace

TEST_F(RhDashboardTillTest, TheShopsFiguresAndTheCompanysAlertsComeFromTheServer) {
    namespace K = RhStatsKeys;
    // The shop comes first and the company second. Both are plain strings, so the compiler would
    // not notice them swapped.
    const QVariantMap s = await(RhStatsService(sources()).snapshot("B1", "E1"));
    EXPECT_EQ(s.value(K::effectifActif).toLongLong(), 2);
    EXPECT_EQ(s.value(K::congesEnAttente).toLongLong(), 1);
    EXPECT_EQ(s.value(K::absencesEnAttente).toLongLong(), 1);
    EXPECT_EQ(s.value(K::bulletinsMois).toLongLong(), 1);
    EXPECT_DOUBLE_EQ(s.value(K::masseSalarialeAnnee).toDouble(), 900000.0);
    EXPECT_DOUBLE_EQ(s.value(K::primesMoisTotal).toDouble(), 10000.0);
    EXPECT_EQ(s.value(K::presentsJour).toLongLong(), 1);
    EXPECT_EQ(s.value(K::absentsJour).toLongLong(), 1);
    EXPECT_EQ(s.value(K::joursAbsenceMois).toLongLong(), 3);

    // Alerts are asked for by company alone, with no shop.
    const std::vector<RhAlerte> alerts = await(RhNotificationService(sources()).getAlerts("E1"));
    // Kept as a list so that the order is compared too, not only which alerts are there.
    QStringList kinds;
    for (const RhAlerte& a : alerts) kinds << a.type;
    // Leave and the contract ending in five days (high), the absence (medium), e2's February payslip (low).
    EXPECT_EQ(kinds, (QStringList{"conge_attente", "contrat_fin", "absence_attente", "bulletin_en_retard"}));
}

// A team leader who may list the staff and nothing else opens the dashboard: his figures and
// alerts leave out what the server keeps from him, and the page loads.
TEST_F(RhDashboardTillTest, WhatTheUserMayNotReadStaysOutOfHisFigures) {
    namespace K = RhStatsKeys;
    // These writes come after the set-up's and replace the user's document, moving the same person
    // from the role RH to a role with one right.
    put("roles/Equipe", Map{{"nom", "Equipe"}, {"permissions", docdb::Array{"consulterLesEmployes"}},
                            {"entreprise", Map{{"id", "E1"}}}, {"is_system", false}});
    put("utilisateurs/" + server->uid, Map{{"nom", "Mariama"}, {"entreprise", Map{{"id", "E1"}}}, {"role", "Equipe"},
                                           {"code", "5001"}, {"status", true}});
    // Both fields are needed: while all is true, the granted list would not narrow anything.
    rights.all = false;
    rights.granted = {UserAction::consulterLesEmployes};
    const QVariantMap s = await(RhStatsService(sources()).snapshot("B1", "E1"));
    EXPECT_EQ(s.value(K::effectifActif).toLongLong(), 2);
    // The payslips, bonus and leave of the set-up are still in the store. What may not be read
    // counts as zero and does not fail the snapshot.
    EXPECT_EQ(s.value(K::bulletinsMois).toLongLong(), 0);
    EXPECT_DOUBLE_EQ(s.value(K::masseSalarialeAnnee).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(s.value(K::primesMoisTotal).toDouble(), 0.0);
    EXPECT_EQ(s.value(K::congesEnAttente).toLongLong(), 0);
    // The staff can be listed and e2 has no February payslip, yet no late alert appears: payslips
    // that cannot be read must not pass for missing ones.
    EXPECT_TRUE(await(RhNotificationService(sources()).getAlerts("E1")).empty());
}
