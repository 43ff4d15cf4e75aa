// The purchasing services on a till of a shared server (PostgreSQL): what the owner writes
// reaches the server, and a buyer who keeps only the suppliers records a delivery whose stock
// rises there, while the order he has no right to is refused by the service and by the server.
#include "app_indexes/application_indexes.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "foundation/server_guard.h"
#include "foundation/write_guard_service.h"
#include "session/session_user_source.h"
#include "suppliers/bon_commande_data.h"
#include "suppliers/fournisseur_compte_service.h"
#include "suppliers/fournisseur_data.h"
#include "suppliers/fournisseur_solde.h"
#include "suppliers/fournisseur_form_state.h"
#include "suppliers/fournisseur_page_state.h"
#include "suppliers/livraison_fournisseur_data.h"
#include "support/pg_test_cluster.h"
#include "support/remote_server.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <QSet>

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// The rights of one role, as the server's role document gives them.
class OnlyThese : public RolePermissions {
public:
    explicit OnlyThese(QSet<UserAction> actions) : actions_(std::move(actions)) {}
    // The action alone decides; the other arguments are left unread.
    bool can(UserAction action, const QString&, bool, const std::optional<QString>&) const override { return actions_.contains(action); }

private:
    QSet<UserAction> actions_;
};

// Runs the services on a device connected to a real test server. The test then has two views to
// compare: world.db() is the till's, while put() and onServer() go straight to the server's store.
class PurchasingSharedTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves out the test body but TearDown still runs, with server still null;
        // reset() on a null pointer does nothing.
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        server = std::make_unique<RemoteTestServer>(nullptr, 0, std::nullopt, QString(), &world.settings());
        // The indexes are declared before any document or query, as the application's lists rely
        // on them.
        declareApplicationIndexes(*server->store);
        put("boutiques/B1", Map{{"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "E1"}}}});
        // The starting stock of 10 is the base of the 15 expected once a delivery of 5 has
        // arrived.
        put("produits/p1", Map{{"nom", "Riz"}, {"prix", 500}, {"stock", 10}, {"categorie", Map{{"boutique", shop}}}});
        world.useDatabase(server->connectedDevice());
    }
    void TearDown() override {
        // The world goes back to its local database first, so that it no longer uses the server's
        // device when the server is destroyed.
        world.useDatabase(world.local);
        server.reset();
    }
    // Commits in the server's own store without passing through the till, so the document is there
    // when the call returns. It stands for data already present or written elsewhere.
    void put(const QString& path, const Map& data) {
        await(server->store->commit({docdb::Write{docdb::Write::Kind::Set, path, data, {}}}, QString()));
    }
    // A document that does not exist comes back as an empty map, which the tests use to check that
    // a write was not kept.
    Map onServer(const QString& path) {
        const docdb::DocumentSnapshot snap = await(server->store->getDocument(path, docdb::Source::Server));
        return snap.exists() ? snap.data() : Map();
    }
    // Reads world.db() at each call, so services must be built after useDatabase() has chosen the
    // device they are to work on.
    SupplierSources sources() { return SupplierSources{world.db(), TestWorld::kv(), world.clock, session, world.guard()}; }
    // Carries the server's uid, so that the person signed in on the till and the utilisateurs
    // document written by the tests are the same one.
    Utilisateur user() const { return Utilisateur::fromJson(server->uid, Map{{"nom", "Awa"}, {"entreprise", Map{{"id", "E1"}}}}); }

    const Map shop{{"id", "B1"}, {"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "E1"}}}};
    TestWorld world;
    std::unique_ptr<RemoteTestServer> server;
    // Nobody is signed in at first; each test sets its user before it builds a service.
    FixedSessionUserSource session{std::nullopt};
};

}  // namespace

// Two halves on one till. The owner creates, reads back and deletes; then the same user becomes a
// buyer, both in the session and in the server's documents, and the same services are tried with
// fewer rights.
TEST_F(PurchasingSharedTest, TheOwnersPurchasingReachesTheServerAndABuyerRaisesStockWithoutWritingOrders) {
    session.setUser(user());  // no personal code: every right
    FournisseurData fournisseurs(sources());
    BonCommandeData bons(sources());
    LivraisonFournisseurData livraisons(sources());
    const docdb::DocumentReference f =
        fournisseurs.create(Map{{"nom", "Sow Import"}, {"telephone", Value()}, {"email", Value()}, {"adresse", Value()}, {"boutique", shop}});
    const Map sow{{"id", f.id()}, {"nom", "Sow Import"}, {"boutique", shop}};
    const docdb::DocumentReference bc = await(bons.create(Map{{"fournisseur", sow}, {"boutique", shop}, {"lignes", Array()}, {"total", 50000},
                                                              {"note", Value()}, {"paiements", Array()}, {"montant_paye", 0},
                                                              {"montant_restant", 50000}}));
    const docdb::DocumentReference lf = await(livraisons.create(Map{{"fournisseur", sow}, {"boutique", shop}, {"total", 0}, {"lignes", Array()}}));
    // The till's writes reach the server after the calls return, so the server's copy is read only
    // once they have settled.
    ASSERT_TRUE(server->settle());
    EXPECT_EQ(onServer(f.path()).value("nom"), Value("Sow Import"));
    // The lists the screens open read back through the server.
    EXPECT_EQ(await(getQueryOfflineSafe(world.guard(), fournisseurs.paginate("B1"))).size(), 1u);
    EXPECT_EQ(await(getQueryOfflineSafe(world.guard(), bons.paginate("B1", std::nullopt, std::nullopt))).size(), 1u);
    EXPECT_EQ(onServer(bc.path()).value("numero"), Value("BC000001"));
    EXPECT_EQ(onServer(lf.path()).value("numero"), Value("LF000001"));
    // The delivery is rebuilt from the server's copy, which carries the number LF000001 checked
    // just above.
    await(livraisons.supprimer(LivraisonFournisseur::fromJson(lf.id(), onServer(lf.path()))));
    ASSERT_TRUE(server->settle());
    // Asked of the server explicitly, so the answer cannot come from what the device keeps itself.
    const docdb::QuerySnapshot trail =
        await(world.db().collection("traces_fournisseur").whereEqualTo("boutique.id", "B1").whereEqualTo("fournisseur.id", f.id())
                  .orderBy("date", true).get(docdb::Source::Server));
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_EQ(trail.docs().front().data().value("action"), Value("suppression_livraison"));

    // The same till's user, now a buyer who keeps the suppliers only.
    put("roles/acheteur", Map{{"nom", "Acheteur"}, {"permissions", Array{Value("voirFournisseur"), Value("modifierFournisseur")}},
                              {"entreprise", Map{{"id", "E1"}}}});
    // The role is named here as in the nom of the role document above. The rights have to be set
    // on both sides: these two documents for the server, the OnlyThese object below for the
    // services on the till.
    put("utilisateurs/" + server->uid, Map{{"nom", "Awa"}, {"entreprise", Map{{"id", "E1"}}}, {"code", "5555"}, {"role", "Acheteur"}});
    const OnlyThese buyer({UserAction::voirFournisseur, UserAction::modifierFournisseur});
    session.setRoles(&buyer);
    // Five of p1 on top of the 10 in stock. The buyer has no right over products or orders, yet
    // the delivery must raise the stock to 15.
    await(livraisons.create(Map{{"fournisseur", sow}, {"boutique", shop}, {"total", 5000},
                                {"lignes", Array{Value(Map{{"produit", Map{{"id", "p1"}, {"nom", "Riz"}}}, {"quantite", 5}})}}}));
    ASSERT_TRUE(server->settle());
    EXPECT_EQ(onServer("produits/p1").value("stock"), Value(15));

    // The service itself refuses, by an exception, before the server's own refusal is put to the
    // test below.
    EXPECT_ANY_THROW(await(bons.create(Map{{"fournisseur", sow}, {"boutique", shop}, {"total", 1000}})));
    // What his device would still send without the service is refused there too.
    const docdb::DocumentReference sent = guardedAdd(world.guard(), world.db().collection("bons_commande"),
                                                     Map{{"numero", "BC999999"}, {"boutique", shop}, {"fournisseur", sow}});
    // The result is left aside: what counts is the server's store, read after the write has had
    // time to arrive.
    server->settle(3000);
    EXPECT_TRUE(onServer(sent.path()).isEmpty());
}

// A supplier just added on a till: the directory's count says the one the list shows, to the
// owner who added it and to a manager who reads it.
TEST_F(PurchasingSharedTest, TheDirectorysCountSaysTheSuppliersTheListShows) {
    // The pages below must learn of changes made elsewhere, so this test takes a device of its own
    // and has it follow the server.
    auto device = server->connectedDevice();
    world.useDatabase(device);
    followServer(*device, world.guard());
    // The count and the list must agree at the same moment, with loading over. Checking them one
    // after the other could accept a count that was right before the list moved.
    const auto settled = [&](FournisseurPageState& page, qint64 count, int rows) {
        return waitUntil([&] { return !page.statistiques().loading && page.statistiques().count == count && page.list()->rowCount() == rows; },
                         "the count beside the list");
    };
    session.setUser(user());
    {
        FournisseurPageState page(sources(), Boutique::fromJson("B1", shop));
        ASSERT_TRUE(settled(page, 0, 0));
        FournisseurFormState form;
        form.setNom("Sow Import");
        // The number must go from 0 to 1 without the page being opened again.
        ASSERT_TRUE(page.enregistrer(form));
        EXPECT_TRUE(settled(page, 1, 1)) << page.statistiques().count << " beside " << page.list()->rowCount();
        ASSERT_TRUE(server->settle());
    }
    {
        // One added on another till: the list follows it, and so does the count.
        FournisseurPageState page(sources(), Boutique::fromJson("B1", shop));
        ASSERT_TRUE(settled(page, 1, 1));
        // Written on the server and not by this till, so the open page can learn of it only by
        // following the server.
        put("fournisseurs/f2", Map{{"nom", "Bah Freres"}, {"telephone", Value()}, {"email", Value()}, {"adresse", Value()}, {"boutique", shop}});
        EXPECT_TRUE(settled(page, 2, 2)) << page.statistiques().count << " beside " << page.list()->rowCount();
        ASSERT_TRUE(server->settle());
    }
    const Map manager{{"nom", "Fanta"}, {"role", "Manager"}, {"code", "1001"}, {"status", true}, {"entreprise", Map{{"id", "E1"}}}};
    // The server's document and the session get the same manager, so that both sides judge the
    // page's reads by one role.
    put("utilisateurs/" + server->uid, manager);
    session.setUser(Utilisateur::fromJson(server->uid, manager));
    // A new page, so that both figures are read under the manager's rights rather than carried
    // over from the owner's page.
    FournisseurPageState page(sources(), Boutique::fromJson("B1", shop));
    EXPECT_TRUE(settled(page, 2, 2)) << page.statistiques().count << " beside " << page.list()->rowCount();
    ASSERT_TRUE(server->settle());
}

// A supplier the server holds from before balances were kept: the till's first reading counts
// it in a transaction and stores the figures there; from then on a buyer's delivery moves them
// on the server, and an increment the till sends alone is refused.
TEST_F(PurchasingSharedTest, ASupplierStoredBeforeIsCountedOnceOnTheServerThenMovesOnlyWithItsDeliveries) {
    session.setUser(user());
    // Stored without any balance figures, as a supplier from before they were kept.
    put("fournisseurs/f1", Map{{"nom", "Sow Import"}, {"telephone", Value()}, {"email", Value()}, {"adresse", Value()}, {"boutique", shop}});
    const Map sow{{"id", "f1"}, {"nom", "Sow Import"}, {"boutique", shop}};
    // The one delivery to be counted: 40000 with nothing paid. Its date_only, 20260201, is the day
    // of its date.
    put("livraisons_fournisseur/old", Map{{"numero", "LF000001"}, {"date", Value(QDateTime(QDate(2026, 2, 1), QTime(9, 0)))},
                                          {"date_only", 20260201}, {"fournisseur", sow}, {"boutique", shop}, {"total", 40000},
                                          {"paiements", Array()}, {"montant_paye", 0}, {"montant_restant", 40000}, {"supprime", false}});
    const FournisseurCompteService compte(sources());
    // One delivery of 40000 gives 40000 bought, 0 paid, 40000 due. The next line reads the
    // supplier's document on the server to check that the figures were stored there and not just
    // returned.
    EXPECT_EQ(await(compte.lireSolde("B1", "f1")), (FournisseurSolde{40000, 0, 40000, 1, 0}));
    EXPECT_EQ(FournisseurSoldeTenu::read(onServer("fournisseurs/f1")), (FournisseurSolde{40000, 0, 40000, 1, 0}));

    put("roles/acheteur", Map{{"nom", "Acheteur"}, {"permissions", Array{Value("voirFournisseur"), Value("modifierFournisseur")}},
                              {"entreprise", Map{{"id", "E1"}}}});
    put("utilisateurs/" + server->uid, Map{{"nom", "Awa"}, {"entreprise", Map{{"id", "E1"}}}, {"code", "5555"}, {"role", "Acheteur"}});
    const OnlyThese buyer({UserAction::voirFournisseur, UserAction::modifierFournisseur});
    session.setRoles(&buyer);
    LivraisonFournisseurData livraisons(sources());
    // With no rows the delivery moves no stock, so its effect is on the balance alone: 40000 +
    // 10000 = 50000, over two deliveries.
    await(livraisons.create(Map{{"fournisseur", sow}, {"boutique", shop}, {"total", 10000}, {"lignes", Array()}}));
    ASSERT_TRUE(server->settle());
    EXPECT_EQ(FournisseurSoldeTenu::read(onServer("fournisseurs/f1")), (FournisseurSolde{50000, 0, 50000, 2, 0}));

    // Accepted, this would wipe the debt: 50000 - 50000 due and 2 - 2 deliveries. It comes with no
    // delivery to account for it, so the server has to turn it down.
    guardedUpdate(world.guard(), world.db().doc("fournisseurs/f1"), FournisseurSoldeTenu::increments(FournisseurSolde{0, 0, -50000, -2, 0}));
    server->settle(3000);
    // The same figures as before the lone increment show that none of it was kept.
    EXPECT_EQ(FournisseurSoldeTenu::read(onServer("fournisseurs/f1")), (FournisseurSolde{50000, 0, 50000, 2, 0}));
}
