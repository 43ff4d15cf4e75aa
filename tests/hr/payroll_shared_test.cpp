// A month's payroll run from a till of a shared server: the payslips, their bonuses' moves and
// the validation pass the server's rules, and a second run makes nothing.
#include "payroll_fixture.h"

#include "support/pg_test_cluster.h"
#include "support/remote_server.h"

using docdb::Map;
using docdb::Value;

namespace {

// Seeds a shared server with a payroll role, a user, a shop and two employees, then points the
// test world at a device connected to it. The services run on the device, while the checks read
// the server, so a write counts once it has got there.
class PayrollTillTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp at once, yet GoogleTest still calls TearDown. The server pointer
        // is then null, and resetting it does nothing.
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        server = std::make_unique<RemoteTestServer>(nullptr, 0, std::nullopt, QString(), &world.settings());
        declareApplicationIndexes(*server->store);
        // The user document below names this role, and its three permissions cover reading,
        // generating and validating payslips. Nothing in it grants the editing of bonuses,
        // although the run moves them.
        put("roles/Paie", Map{{"nom", "Paie"}, {"permissions", docdb::Array{"consulterBulletins", "gererBulletins", "validerBulletins"}},
                              {"entreprise", Map{{"id", "E1"}}}, {"is_system", false}});
        put("utilisateurs/" + server->uid, Map{{"nom", "Mariama"}, {"entreprise", Map{{"id", "E1"}}}, {"role", "Paie"},
                                               {"code", "5001"}, {"status", true}});
        put("boutiques/B1", Map{{"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "E1"}}}});
        // With 22 working days, the base salary of 352000 makes 16000 a day, the rate behind the
        // deduction checked in the test.
        put("rh_compliance_config/E1", Map{{"entreprise_id", "E1"}, {"jours_ouvres_mois", 22}});
        const docdb::Map shop{{"id", "B1"}, {"entreprise", Map{{"id", "E1"}}}};
        for (const char* id : {"e1", "e2"}) {
            Employer e = Employer::fromJson(id, Map{{"nom", "Awa"}, {"salaire_base", 352000}, {"boutique", shop},
                                                    {"entreprise", Map{{"id", "E1"}}}});
            put(QStringLiteral("employes/") + id, e.toJson());
        }
        // The bonus, absence and leave all carry this copy of e1. Nothing is seeded for e2 beyond
        // the employee file.
        Map copy = EmployerCopy{"e1", Map{{"nom", "Awa"}, {"boutique", shop}, {"entreprise", Map{{"id", "E1"}}}}}.embedded();
        put("primes/p1", Map{{"employer", copy}, {"employer_id", "e1"}, {"entreprise_id", "E1"}, {"type", "performance"},
                             {"montant", 10000}, {"statut", "validee"}, {"periode", "03"}, {"annee", 2026}});
        // 10 to 12 March 2026 is a Tuesday to Thursday: three unpaid days with both ends counted,
        // 3 * 16000 = 48000 to deduct.
        put("absences/a1", Map{{"employer", copy}, {"employer_id", "e1"}, {"entreprise_id", "E1"},
                               {"date_debut", Value(QDateTime(QDate(2026, 3, 10), QTime(0, 0)))},
                               {"date_fin", Value(QDateTime(QDate(2026, 3, 12), QTime(0, 0)))}, {"type", "conge_sans_solde"},
                               {"status", "approuve"}});
        // Monday 23 and Tuesday 24 March, two paid days: they appear as conges_payes = 2 and take
        // nothing off the net.
        put("conges/c1", Map{{"employer", copy}, {"employer_id", "e1"}, {"entreprise_id", "E1"},
                             {"date_debut", Value(QDateTime(QDate(2026, 3, 23), QTime(0, 0)))},
                             {"date_fin", Value(QDateTime(QDate(2026, 3, 24), QTime(0, 0)))}, {"type", "paye"}, {"statut", "approuve"}});
        // Comes before any service is made, because sources() takes the world's current database.
        // One built earlier would be handed the local one.
        world.useDatabase(server->connectedDevice());
        Utilisateur user;
        user.id = server->uid;
        user.entreprise = Map{{"id", "E1"}};
        session.setUser(user);
    }
    void TearDown() override {
        // The world must let go of the device's database before the server that made it is
        // destroyed.
        world.useDatabase(world.local);
        server.reset();
    }
    void put(const QString& path, const Map& data) {
        await(server->store->commit({docdb::Write{docdb::Write::Kind::Set, path, data, {}}}, QString()));
    }
    // Asks for the server's copy, so a write that exists just on the till does not pass for one
    // that arrived.
    Map onServer(const QString& path) { return await(server->store->getDocument(path, docdb::Source::Server)).data(); }
    HrSources sources() { return HrSources{world.db(), world.clock, session, world.guard()}; }

    TestWorld world;
    // Declared after the world, and so destroyed before it: the server was built with the world's
    // settings.
    std::unique_ptr<RemoteTestServer> server;
    HrTestRights rights;
    FixedSessionUserSource session{std::nullopt, &rights};
};

}  // namespace

TEST_F(PayrollTillTest, AManagerRunsAndValidatesTheMonthFromATill) {
    BulletinGeneratorService generator(sources());
    EXPECT_EQ(await(generator.genererPourEntreprise(2026, "E1", "03")), 2);
    // The till's writes travel after the call returns. Reading the server before they settle could
    // miss the payslips.
    ASSERT_TRUE(server->settle());
    const Map payslip = onServer("bulletins/e1_2026_03");
    ASSERT_FALSE(payslip.isEmpty());
    EXPECT_EQ(payslip.value("entreprise_id"), Value("E1"));
    EXPECT_EQ(payslip.value("conges_payes"), Value(2));
    // 352000 base + 10000 bonus - 48000 for three unpaid days = 314000.
    EXPECT_EQ(payslip.value("total_net"), Value(352000.0 + 10000 - 48000));
    EXPECT_EQ(onServer("primes/p1").value("statut"), Value("integree"));
    EXPECT_FALSE(onServer("bulletins/e2_2026_03").isEmpty());

    BulletinService bulletins(sources());
    // The call names no target status; the checks below expect the payslip to become "valide" and
    // its bonus to go from "integree" to "payee" along with it.
    EXPECT_TRUE(await(bulletins.changerStatut(Bulletin::fromJson("e1_2026_03", payslip, 2026))));
    ASSERT_TRUE(server->settle());
    EXPECT_EQ(onServer("bulletins/e1_2026_03").value("statut"), Value("valide"));
    EXPECT_EQ(onServer("bulletins/e1_2026_03").value("valide_par"), Value(server->uid));
    EXPECT_EQ(onServer("primes/p1").value("statut"), Value("payee"));
    EXPECT_EQ(world.guard().lastWriteError(), std::nullopt);

    // Both employees already have their March payslip, so the second run makes none and returns 0
    // without failing.
    EXPECT_EQ(await(generator.genererPourEntreprise(2026, "E1", "03")), 0);
}
