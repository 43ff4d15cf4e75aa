// The payslips page's month on a till of a shared server: the batch and the validation pass the
// server's rules, and the month's live list shows what they made.
#include "payroll_fixture.h"

#include "foundation/query_list_model.h"
#include "hr/bulletins_page_state.h"
#include "support/pg_test_cluster.h"
#include "support/remote_server.h"

using docdb::Map;
using docdb::Value;

namespace {

// Seeds go straight into the server's store with put and results are read back with onServer,
// while the page under test works through world.db(), the connected device. A check on onServer
// therefore shows what reached the server, not what the device holds locally.
class PayslipsPageTillTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        // The month comes from this clock: 20 March 2026 gives the label "03 / 2026" and the
        // payslip ids ending in _2026_03.
        world.clock.setNow(QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
        server = std::make_unique<RemoteTestServer>(nullptr, 0, std::nullopt, QString(), &world.settings());
        declareApplicationIndexes(*server->store);
        put("roles/Paie", Map{{"nom", "Paie"}, {"permissions", docdb::Array{"consulterBulletins", "gererBulletins", "validerBulletins"}},
                              {"entreprise", Map{{"id", "E1"}}}, {"is_system", false}});
        // Stored under server->uid, the id the session user takes below, and its role names the
        // roles/Paie document written just above. Change one and the others must follow.
        put("utilisateurs/" + server->uid, Map{{"nom", "Mariama"}, {"entreprise", Map{{"id", "E1"}}}, {"role", "Paie"},
                                               {"code", "5001"}, {"status", true}});
        put("boutiques/B1", Map{{"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "E1"}}}});
        const docdb::Map shopCopy{{"id", "B1"}, {"entreprise", Map{{"id", "E1"}}}};
        for (const char* id : {"e1", "e2"}) {
            Employer e = Employer::fromJson(id, Map{{"nom", id == QStringLiteral("e1") ? "Awa Camara" : "Binta Diallo"},
                                                    {"salaire_base", 352000}, {"status", "actif"}, {"boutique", shopCopy},
                                                    {"entreprise", Map{{"id", "E1"}}}});
            put(QStringLiteral("employes/") + id, e.toJson());
        }
        world.useDatabase(server->connectedDevice());
        Utilisateur user;
        user.id = server->uid;
        user.entreprise = Map{{"id", "E1"}};
        session.setUser(user);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp skipped, and then no server was ever created.
        if (!server) return;
        // The world goes back to its local database first, since the device it was using came from
        // the server object destroyed next.
        world.useDatabase(world.local);
        server.reset();
    }
    void put(const QString& path, const Map& data) {
        await(server->store->commit({docdb::Write{docdb::Write::Kind::Set, path, data, {}}}, QString()));
    }
    Map onServer(const QString& path) { return await(server->store->getDocument(path, docdb::Source::Server)).data(); }
    HrSources sources() { return HrSources{world.db(), world.clock, session, world.guard()}; }
    static Boutique shop() {
        Boutique b;
        b.id = QStringLiteral("B1");
        b.nom = QStringLiteral("Boutique Kaloum");
        b.entreprise = Map{{"id", "E1"}};
        return b;
    }

    TestWorld world;
    std::unique_ptr<RemoteTestServer> server;
    // Declared before the session, which keeps a pointer to it. The session starts without a user
    // until SetUp sets one.
    HrTestRights rights;
    FixedSessionUserSource session{std::nullopt, &rights};
};

}  // namespace

TEST_F(PayslipsPageTillTest, TheMonthsBatchAndValidationFromThePageReachTheServerAndItsList) {
    BulletinsPageState page(BulletinsPageSources{sources(), TestWorld::kv(), world.http()}, shop());
    EXPECT_EQ(page.periodLabel(), QStringLiteral("03 / 2026"));
    const BulletinsPageState::Outcome made = await(page.generateBatch());
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    // The batch is made on the device, so the server is left to settle before its documents are
    // read.
    ASSERT_TRUE(server->settle());
    EXPECT_FALSE(onServer("bulletins/e1_2026_03").isEmpty());
    EXPECT_FALSE(onServer("bulletins/e2_2026_03").isEmpty());
    ASSERT_TRUE(waitUntil([&] { return page.list()->rowCount() == 2; }, "the month's two payslips listed"));

    std::optional<Bulletin> awa;
    // Row order isn't assumed: the payslip of e1 is picked by its employee id.
    for (int r = 0; r < 2; ++r)
        if (auto b = page.bulletinAt(r); b && b->employe.id == QStringLiteral("e1")) awa = b;
    ASSERT_TRUE(awa);
    const BulletinsPageState::Outcome validated = await(page.validate(*awa));
    EXPECT_TRUE(validated.ok) << validated.message.toStdString();
    ASSERT_TRUE(server->settle());
    EXPECT_EQ(onServer("bulletins/e1_2026_03").value("statut"), Value("valide"));
    // Both employees already have a March payslip, so a second batch answers with the "already"
    // message.
    EXPECT_EQ(await(page.generateBatch()).message, AppTranslations::tr(QStringLiteral("all_payslips_already")));
}
