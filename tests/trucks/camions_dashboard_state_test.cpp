// The fleet dashboard's state: its figures, a failed load keeping them, the reload once the
// list closes or a truck is added, and the add action only with its right.
#include "trucks/camions_dashboard_state.h"

#include "truck_navigator.h"
#include "trucks_fixture.h"

using docdb::Map;

namespace {

// Runs the dashboard state against the fixture's database and checks what it shows after a load, a
// failure, a closed list or form, and a change of rights. Figures change only through a load, so a
// test that writes first waits for settleWrites() and then calls loaded(). The navigator stands in
// for the screens: a pushed page stays open until closeTop(), while a form is answered at once
// with whatever the test has put in its answer.
class CamionsDashboardStateTest : public TrucksFixture {
protected:
    TruckSources sources() { return TruckSources{world.db(), world.clock, session, world.guard()}; }
    void loaded(CamionsDashboardState& s) {
        auto t = s.load();
        waitOrFail([&] { return t.isReady(); }, "the figures");
    }
    void income(const Camion& c, qint64 montant) {
        service().enregistrerOperation(shop(), c, "transport", world.clock.now(), montant, std::nullopt, CamionOperationType::recette);
    }
    void expense(const Camion& c, qint64 montant) {
        service().enregistrerOperation(shop(), c, "carburant", world.clock.now(), montant, std::nullopt, CamionOperationType::depense);
    }
    TruckNavigator nav;
};

}  // namespace

TEST_F(CamionsDashboardStateTest, AnEmptyShopShowsZerosAndTheResultsSignDecidesItsColour) {
    CamionsDashboardState s(sources(), shop());
    EXPECT_TRUE(s.loading());
    loaded(s);
    EXPECT_FALSE(s.loading());
    EXPECT_EQ(s.figures().camionsCount, 0);
    EXPECT_EQ(s.figures().camionsActifs, 0);
    EXPECT_EQ(s.money(s.figures().resultat()), "0 FG");
    EXPECT_FALSE(s.resultatNegatif()) << "zero is green";

    const Camion truck = addTruck("AB-123");
    // The only operation so far is this expense, so the result is 0 - 50000 = -50000. The income
    // of the same amount further down brings it back to exactly 0, the edge where the colour must
    // turn green again.
    expense(truck, 50000);
    settleWrites();
    loaded(s);
    EXPECT_TRUE(s.resultatNegatif());
    income(truck, 50000);
    settleWrites();
    loaded(s);
    EXPECT_EQ(s.figures().resultat(), 0);
    EXPECT_FALSE(s.resultatNegatif()) << "exactly 0 is green";
    EXPECT_EQ(s.figures().camionsCount, 1);
}

TEST_F(CamionsDashboardStateTest, AFailedLoadKeepsThePreviousFiguresAndZerosBeforeAny) {
    // Set before the state exists, so its very first load fails and there are no earlier figures
    // to fall back on: the count has to be 0 and the loading flag still has to drop.
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::Unavailable, "down"));
    CamionsDashboardState s(sources(), shop());
    loaded(s);
    EXPECT_FALSE(s.loading()) << "the spinner goes";
    EXPECT_EQ(s.figures().camionsCount, 0);
    world.faulty->clearFailure(docdb::FaultyClient::Kind::QueryRead);

    const Camion truck = addTruck("AB-123");
    income(truck, 70000);
    settleWrites();
    loaded(s);
    EXPECT_EQ(s.figures().totalRecettes, 70000);
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::Unavailable, "down"));
    loaded(s);
    EXPECT_FALSE(s.loading());
    EXPECT_EQ(s.figures().totalRecettes, 70000) << "the figures shown stay";
    EXPECT_EQ(s.figures().camionsCount, 1);
}

TEST_F(CamionsDashboardStateTest, ClosingTheListReloadsOnceAndASavedTruckReloads) {
    CamionsDashboardState s(sources(), shop());
    loaded(s);
    // Later counts are relative to this one, so the first load doesn't matter: closing the list
    // gives +1, the cancelled form leaves it there and the saved form gives +2.
    const int before = s.loads();
    auto listing = s.openList(nav);
    settlePosted();
    EXPECT_EQ(nav.opened, QStringList{"camions_list"});
    EXPECT_EQ(s.loads(), before) << "nothing read while the list is open";
    nav.closeTop();
    waitOrFail([&] { return listing.isReady(); }, "the list closed");
    EXPECT_EQ(s.loads(), before + 1);

    // Closed without a save: nothing to read again.
    auto cancelled = s.addCamion(nav);
    waitOrFail([&] { return cancelled.isReady(); }, "the form closed");
    EXPECT_EQ(s.loads(), before + 1);
    ASSERT_TRUE(nav.lastForm);
    EXPECT_FALSE(nav.lastForm->camion) << "a new truck";
    EXPECT_EQ(nav.lastForm->shop.id, "B1");
    // No truck has been stored under this id; an answer from the form is enough to trigger the
    // reload, with no write behind it.
    nav.answer = std::any(QString("c1"));
    auto saved = s.addCamion(nav);
    waitOrFail([&] { return saved.isReady(); }, "the form saved");
    EXPECT_EQ(s.loads(), before + 2);
}

TEST_F(CamionsDashboardStateTest, OnlyTheEditRightOffersToAddATruck) {
    CamionsDashboardState s(sources(), shop());
    EXPECT_TRUE(s.canAdd()) << "the owner";
    // The same state object is asked again after each sign-in, so the right must be read at the
    // time of the call and not kept from construction.
    signInWith({"consulterCamions", "supprimerCamions", "gererCamionRecettes"});
    EXPECT_FALSE(s.canAdd());
    signInWith({"consulterCamions", "ajouterModifierCamions"});
    EXPECT_TRUE(s.canAdd());
}
