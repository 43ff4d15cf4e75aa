// The new-employee form from a till of a shared server: the owner and the manager add an
// employee with its first contract, and a refusal reaches the form as a refusal, said.
#include "hr_fixture.h"

#include "foundation/app_translations.h"
#include "hr/employer_form_state.h"
#include "session/boutique.h"
#include "support/pg_test_cluster.h"
#include "support/remote_server.h"

using docdb::Map;
using docdb::Value;
using EfsOutcomeKind = EmployerFormState::Outcome::Kind;

namespace {

class EmployerFormTillTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        server = std::make_unique<RemoteTestServer>(nullptr, 0, std::nullopt, QString(), &world.settings());
        declareApplicationIndexes(*server->store);
        put("entreprises/E1", Map{{"nom", "Kaloum SA"}, {"telephone", "+224620000101"}});
        put("boutiques/B1", shopRecord);
        world.useDatabase(server->connectedDevice());
    }
    void TearDown() override {
        world.useDatabase(world.local);
        server.reset();
    }
    void put(const QString& path, const Map& data) {
        await(server->store->commit({docdb::Write{docdb::Write::Kind::Set, path, data, {}}}, QString()));
    }
    // The signed-in user's record on the server, and the same user on the till.
    void signIn(Map record) {
        record.insert("entreprise", Map{{"id", "E1"}, {"nom", "Kaloum SA"}});
        record.insert("boutique", Map{{"id", "B1"}, {"nom", "Boutique Kaloum"}});
        put("utilisateurs/" + server->uid, record);
        session.setUser(Utilisateur::fromJson(server->uid, record));
    }
    std::vector<docdb::DocumentSnapshot> onServer(const QString& collection) {
        docdb::QuerySpec q;
        q.collectionPath = collection;
        return await(server->store->getQuery(q, docdb::Source::Server)).docs();
    }
    HrSources sources() { return HrSources{world.db(), world.clock, session, world.guard()}; }
    // A name, a phone, a salary of 2 500 000, and the position unless told otherwise.
    EmployerFormState::Outcome addEmployee(const QString& poste = QStringLiteral("Vendeur")) {
        EmployerFormState form(sources(), nullptr, nullptr, Boutique::fromJson("B1", shopRecord));
        form.setText("nom", "Ali Camara");
        form.setText("telephone", "620000301");
        if (!poste.isEmpty()) form.setText("poste", poste);
        form.setText("salaire_base", "2 500 000");
        return await(form.save());
    }

    const Map shopRecord{{"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "E1"}, {"nom", "Kaloum SA"}}}};
    TestWorld world;
    std::unique_ptr<RemoteTestServer> server;
    HrTestRights rights;
    FixedSessionUserSource session{std::nullopt, &rights};
};

}  // namespace

TEST_F(EmployerFormTillTest, TheOwnerAndTheManagerAddAnEmployeeWithItsFirstContract) {
    const std::vector<std::pair<const char*, Map>> people{
        {"the owner", Map{{"nom", "Mamadou"}, {"is_root", true}}},
        {"the manager", Map{{"nom", "Fanta"}, {"role", "Manager"}, {"code", "1001"}, {"status", true}}},
    };
    int added = 0;
    for (const auto& [who, record] : people) {
        SCOPED_TRACE(who);
        signIn(record);
        // Without the position the form refuses, and says which field, wherever it lies.
        const EmployerFormState::Outcome missing = addEmployee(QString());
        EXPECT_EQ(missing.kind, EfsOutcomeKind::invalid);
        EXPECT_EQ(missing.message, "Poste : " + AppTranslations::tr("field_required"));
        const EmployerFormState::Outcome outcome = addEmployee();
        EXPECT_EQ(outcome.kind, EfsOutcomeKind::added) << outcome.message.toStdString();
        ++added;
        ASSERT_TRUE(server->settle());
        const auto employees = onServer("employes");
        ASSERT_EQ(employees.size(), size_t(added));
        EXPECT_EQ(employees.back().data().value("salaire_base"), Value(2500000));
        EXPECT_EQ(employees.back().data().value("telephone"), Value("+224620000301")) << "typed without its country code";
        EXPECT_EQ(onServer("contrats_employes").size(), size_t(added));
    }
}

TEST_F(EmployerFormTillTest, AUserTheServerRefusesIsToldSoAndNothingIsStored) {
    // The till believes in the right (its role table is stale); the server's table has no such right.
    signIn(Map{{"nom", "Aissatou"}, {"role", "Commerciale"}, {"code", "1002"}, {"status", true}});
    const EmployerFormState::Outcome outcome = addEmployee();
    EXPECT_EQ(outcome.kind, EfsOutcomeKind::refused);
    EXPECT_EQ(outcome.message, AppTranslations::tr("permission_denied"));
    ASSERT_TRUE(server->settle());
    EXPECT_TRUE(onServer("employes").empty());
    EXPECT_TRUE(onServer("contrats_employes").empty());
}
