// A rent payment from a till of a shared server, by a user whose only real-estate right is to
// record payments: the paid transaction, its order and their links pass the server's rules in
// one commit.
#include "app_indexes/application_indexes.h"
#include "orders/commande_keys.h"
#include "real_estate/contrat_location.h"
#include "real_estate/immobilier_paiement_service.h"
#include "roles/role_permissions.h"
#include "sale/sale_write.h"
#include "session/session_user_source.h"
#include "support/pg_test_cluster.h"
#include "support/remote_server.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// Says yes to a single action and ignores the other three arguments, so the till's side grants
// exactly what the role document written in SetUp grants on the server. A payment that asked for a
// second right, such as one on orders, would get a no here.
class PaiementsOnly : public RolePermissions {
public:
    bool can(UserAction action, const QString&, bool, const std::optional<QString>&) const override {
        return action == UserAction::ajouterPaiementsImmobiliers;
    }
};

class ImmobilierPaiementTillTest : public ::testing::Test {
protected:
    // The seeded documents have to agree with each other: the user document is keyed by the
    // server's uid and names the role Loyers, whose document carries the payment right, and role,
    // user and shop all point to enterprise E1. The device is connected only once they are
    // written.
    void SetUp() override {
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        server = std::make_unique<RemoteTestServer>(nullptr, 0, std::nullopt, QString(), &world.settings());
        declareApplicationIndexes(*server->store);
        put("roles/Loyers", Map{{"nom", "Loyers"}, {"permissions", docdb::Array{"ajouterPaiementsImmobiliers"}},
                                {"entreprise", Map{{"id", "E1"}}}, {"is_system", false}});
        put("utilisateurs/" + server->uid, Map{{"nom", "Mariama"}, {"entreprise", Map{{"id", "E1"}}}, {"role", "Loyers"},
                                               {"code", "5001"}, {"status", true}, {"boutique", Map{{"id", "B1"}}}});
        put("boutiques/B1", Map{{"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "E1"}}}});
        put("entreprises/E1", Map{{"nom", "Kaloum SARL"}});
        shop = Boutique::fromJson("B1", Map{{"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "E1"}}}});
        lease.id = "C1";
        lease.reference = "CTR202600001";
        lease.dateDebut = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        lease.dateFin = QDateTime(QDate(2027, 1, 1), QTime(0, 0));
        lease.duree = 12;
        lease.periodicitePaiementMois = 1;
        // One month per period at 1,500,000, with no deposit or charges set, makes the next
        // payment 1 x 1,500,000, the amount the order is checked for.
        lease.loyerMensuel = 1500000;
        lease.boutique = shop.toJson();
        lease.bien = Map{{"id", "P1"}, {"nom", "Villa Sow"}};
        lease.locataire = Map{{"id", "A1"}, {"nom", "Bah"}};
        put("contrats_location/C1", lease.toJson());
        world.useDatabase(server->connectedDevice());
        Utilisateur user;
        user.id = server->uid;
        user.nom = "Mariama";
        user.role = "Loyers";
        user.entreprise = Map{{"id", "E1"}};
        user.boutique = Map{{"id", "B1"}};
        session.setUser(user);
    }
    // GoogleTest also runs this after a skip in SetUp, when server is still null, which reset
    // accepts. The world returns to its local database first, so that it no longer uses a device
    // of the server being destroyed.
    void TearDown() override {
        world.useDatabase(world.local);
        server.reset();
    }
    void put(const QString& path, const Map& data) {
        await(server->store->commit({docdb::Write{docdb::Write::Kind::Set, path, data, {}}}, QString()));
    }
    // Asks for the server's copy, so a write still waiting on the device cannot satisfy a check.
    Map onServer(const QString& path) { return await(server->store->getDocument(path, docdb::Source::Server)).data(); }

    TestWorld world;
    std::unique_ptr<RemoteTestServer> server;
    PaiementsOnly rights;
    // Starts without a user until SetUp sets one. It is given the address of rights, which is
    // declared above it and so is built earlier and destroyed later.
    FixedSessionUserSource session{std::nullopt, &rights};
    Boutique shop;
    ContratLocation lease;
};

}  // namespace

TEST_F(ImmobilierPaiementTillTest, ARentPaymentAndItsOrderLandTogether) {
    ImmoSources sources{world.db(), world.clock, session, world.guard(),
                        std::make_shared<const SaleWrite>(world.db(), TestWorld::kv(), world.clock, session, world.guard())};
    const auto paid = await(ImmobilierPaiementService(sources).enregistrerProchaine(shop, lease, world.clock.now(), "Espèces",
                                                                                   std::nullopt, "Janvier 2026", {}));
    // The payment returns from the device's side; the reads below mean something only once the
    // server has taken the pending writes.
    ASSERT_TRUE(server->settle());
    const Map tx = onServer("transactions_immobilieres/" + paid.transaction.id);
    ASSERT_FALSE(tx.isEmpty());
    EXPECT_EQ(tx.value("statut"), Value("Payé"));
    EXPECT_EQ(tx.value("commande_id"), Value("immo_" + paid.transaction.id));
    const Map order = onServer("commandes/immo_" + paid.transaction.id);
    ASSERT_FALSE(order.isEmpty());
    EXPECT_EQ(order.value(CommandeKeys::origine), Value("immobilier"));
    EXPECT_EQ(order.value(CommandeKeys::montantPayer), Value(qint64(1500000)));
    // The number is compared between the two documents, not with a literal: what matters is that
    // both sides of the link carry the same one.
    EXPECT_EQ(tx.value("numero_commande"), order.value(CommandeKeys::numeroCommande));
}
