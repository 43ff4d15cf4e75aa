// An online delivery handed on from tills of the shared server, on both engines: two tills
// assigning two people at once never both succeed, and an offer to all reaches every active
// person's text from the shop's own account.
#include "order_management/storefront_livraison_admin.h"

#include "foundation/money.h"
#include "foundation/write_guard_service.h"
#include "shared_till_fixture.h"

namespace {

using namespace order_screen_fixture;
namespace A = StorefrontLivraisonAdmin;

class StorefrontLivraisonSharedTest : public SharedTillTest {
protected:
    void SetUp() override {
        SharedTillTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that method only. Without this check the
        // lines below would go on with a till that never came up.
        if (HasFatalFailure()) return;
        // The account differs from the system's one set by the base class, so the recorded login
        // tells which of the two was used.
        onServer("boutiques/W1", shopMap("W1", {}, {{"sid", "shop-sid"}, {"token", "shop-token"}, {"sender_name", "VUZ"}}));
        // The phones lack the country code, so the texts must add it: 620000011 is expected as
        // +224620000011.
        for (const auto& [id, nom, tel] : {std::tuple{"L1", "Sory", "620000011"}, std::tuple{"L2", "Alpha", "620000012"}})
            onServer(QString("boutique_livreurs/") + id,
                     Map{{"nom", nom}, {"telephone", tel}, {"boutique_id", "W1"}, {"entreprise_id", "E1"}, {"actif", true}});
        onServer("commandes/c1", orderMap(shop("W1"), "W-12", world.clock.now(),
                                          {{"vitrine", true},
                                           {"client", Map{{"nom", "Fanta"}, {"telephone", "620000003"}, {"mode_retrait", "livraison"}}}}));
        // Comes after the shop is on the server, since the till reads it from there.
        b = shopOnTill("W1");
    }
    Commande orderOn(const std::shared_ptr<docdb::remote::RemoteClient>& t) {
        return Commande::fromJson("c1", await(docdb::Database(t).doc("commandes/c1").get()).data(), world.clock);
    }
    BoutiqueLivreur livreurOn(const std::shared_ptr<docdb::remote::RemoteClient>& t, const QString& id) {
        return BoutiqueLivreur::fromJson(id, await(docdb::Database(t).doc("boutique_livreurs/" + id).get()).data());
    }
    const A::Links links{"shops.example.test"};
    Boutique b;
};

}  // namespace

TEST_P(StorefrontLivraisonSharedTest, OfTwoTillsAssigningAtOnceOnlyOneHoldsTheOrder) {
    const std::shared_ptr<docdb::remote::RemoteClient> other = newTill();
    ASSERT_TRUE(other);
    QCoro::Task<A::AssignResult> first = A::assign(docdb::Database(till), world.guard(), world.clock, b, orderOn(till), livreurOn(till, "L1"), std::nullopt, links, A::defaultTexter(&world.sessionServices()));
    // Evaluating these arguments awaits two reads, during which the first assignment may already
    // advance. The test therefore accepts either till as the winner.
    QCoro::Task<A::AssignResult> second = A::assign(docdb::Database(other), world.guard(), world.clock, b, orderOn(other), livreurOn(other, "L2"), std::nullopt, links, A::defaultTexter(&world.sessionServices()));
    const A::AssignResult r1 = await(std::move(first));
    const A::AssignResult r2 = await(std::move(second));
    // Stops here if both won or both lost, because the checks below pick winner and loser from r1
    // alone.
    ASSERT_NE(r1.success, r2.success) << r1.error.toStdString() << " / " << r2.error.toStdString();
    EXPECT_EQ((r1.success ? r2 : r1).error, "already_assigned");
    const Map m = onServer("commandes/c1");
    EXPECT_EQ(m.value("livreur_id"), Value(r1.success ? "L1" : "L2"));
    EXPECT_EQ(m.value("statut_fulfillment"), Value("en_livraison"));
    // The winner's person alone is texted the course link, from the shop's own account.
    ASSERT_EQ(api.calls, 1);
    EXPECT_EQ(api.auth, "Basic " + QByteArray("shop-sid:shop-token").toBase64());
    EXPECT_EQ(sent().value("to"), Value(docdb::Array{Value(r1.success ? "+224620000011" : "+224620000012")}));
    // The fixed French text, character for character, with the shop's own page of the course.
    const bool sory = r1.success;
    const Commande held = orderOn(till);
    // The token comes from the server's document, so the link texted must be the one the stored
    // order answers to.
    EXPECT_EQ(sent().value("message"),
              Value(QString("Bonjour ") + (sory ? "Sory" : "Alpha") + ", livraison assignée chez " + b.nom.trimmed() +
                    " — Commande n°W-12 (" + Money::moneyFormat(Value(held.montantTotal), b.devise) +
                    "). Adresse : —. Voir la course : https://shops.example.test/b/" + b.siteWeb.slugParDefaut(b.nom) +
                    "/livraison/course/" + m.value("livreur_course_token").toString()));
}

TEST_P(StorefrontLivraisonSharedTest, AnOfferToAllWritesTheOffersOnTheServerAndTextsEveryone) {
    // An offer to all writes through a committer, which assign does not take.
    const LedgerCommitter committer(world.guard());
    const A::DispatchResult r = await(A::dispatchToAll(docdb::Database(till), world.guard(), committer, world.clock, b, orderOn(till), std::nullopt, links, A::defaultTexter(&world.sessionServices())));
    ASSERT_TRUE(r.success) << r.error.toStdString();
    EXPECT_TRUE(r.smsReady) << "the till sees the shop's account is set, not its token";
    EXPECT_EQ(r.smsSent, 2);
    EXPECT_EQ(api.calls, 2);
    EXPECT_EQ(onServer("commandes/c1").value("livraison_en_attente_livreur"), Value(true));
    // Counted on the server's own database, so an offer held only by the till would not pass.
    EXPECT_EQ(await(docdb::Database(db).collection("livraison_offres").whereEqualTo("commande_id", "c1").get()).docs().size(), 2u);
}

// Repeats both tests for each engine that testEngines returns, with engineName giving the suffix
// of the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, StorefrontLivraisonSharedTest, ::testing::ValuesIn(testEngines()), engineName);
