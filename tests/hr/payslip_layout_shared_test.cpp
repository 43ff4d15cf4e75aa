// The company's payslip layout saved from a till of a shared server by a payroll manager: the
// company document and its shops' copies pass the server's rules in one batch.
#include "hr/bulletin_template_service.h"
#include "hr_fixture.h"

#include "support/pg_test_cluster.h"
#include "support/remote_server.h"

namespace {

using docdb::Map;
using docdb::Value;

// Seeds a company on layout 2 with two shops on a shared server, then saves layout 9 through a
// connected device. The checks read the server's own documents, after the device's writes have
// settled.
class PayslipLayoutTillTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        server = std::make_unique<RemoteTestServer>(nullptr, 0, std::nullopt, QString(), &world.settings());
        declareApplicationIndexes(*server->store);
        // The role can read and manage payslips but holds no permission to edit companies or
        // shops, although the save writes to both.
        put("roles/Paie", Map{{"nom", "Paie"}, {"permissions", docdb::Array{"consulterBulletins", "gererBulletins"}},
                              {"entreprise", Map{{"id", "E1"}}}, {"is_system", false}});
        put("utilisateurs/" + server->uid, Map{{"nom", "Mariama"}, {"entreprise", Map{{"id", "E1"}}}, {"role", "Paie"},
                                               {"code", "5001"}, {"status", true}});
        put("entreprises/E1", Map{{"nom", "Kaloum SA"}, {"telephone", "620000000"}, {"modele_bulletin", 2}});
        // One shop holds its company's copy as the company writes it, the other an old partial one.
        put("boutiques/B1", Map{{"nom", "Boutique Kaloum"},
                                {"entreprise", Map{{"id", "E1"}, {"nom", "Kaloum SA"}, {"telephone", "620000000"}, {"modele_bulletin", 2}}}});
        // This copy has an id and no name. The later check on "nom" therefore shows that the save
        // brings in the company's fields and does not merely set the layout number.
        put("boutiques/B2", Map{{"nom", "Boutique Matam"}, {"entreprise", Map{{"id", "E1"}}}});
        world.useDatabase(server->connectedDevice());
        Utilisateur user;
        user.id = server->uid;
        user.entreprise = Map{{"id", "E1"}};
        session.setUser(user);
    }
    void TearDown() override {
        // The world goes back to its local database first, since the device's database depends on
        // the server destroyed next.
        world.useDatabase(world.local);
        server.reset();
    }
    void put(const QString& path, const Map& data) {
        await(server->store->commit({docdb::Write{docdb::Write::Kind::Set, path, data, {}}}, QString()));
    }
    Map onServer(const QString& path) { return await(server->store->getDocument(path, docdb::Source::Server)).data(); }

    TestWorld world;
    std::unique_ptr<RemoteTestServer> server;
    HrTestRights rights;
    FixedSessionUserSource session{std::nullopt, &rights};
};

}  // namespace

TEST_F(PayslipLayoutTillTest, APayrollManagerSavesTheLayoutIntoTheCompanyAndEveryShop) {
    BulletinTemplateService service(HrSources{world.db(), world.clock, session, world.guard()});
    await(service.saveForEntreprise(QStringLiteral("E1"), 9));
    // The reads below go to the server, so the batch has to arrive there before they can see
    // layout 9.
    ASSERT_TRUE(server->settle());
    EXPECT_EQ(world.guard().lastWriteError(), std::nullopt);
    EXPECT_EQ(onServer("entreprises/E1").value("modele_bulletin"), Value(9));
    for (const char* shop : {"boutiques/B1", "boutiques/B2"}) {
        // For B2 the name can come from nowhere but the company document, as the shop's seeded
        // copy had none.
        const Map copy = onServer(QString::fromUtf8(shop)).value("entreprise").toMap();
        EXPECT_EQ(copy.value("modele_bulletin"), Value(9)) << shop;
        EXPECT_EQ(copy.value("nom"), Value("Kaloum SA")) << shop;
    }
    // Reading back through the service checks the other direction: the stored number leads to the
    // layout with the same id.
    EXPECT_EQ(await(service.resolveForEntreprise(QStringLiteral("E1"))).id, 9);
}
