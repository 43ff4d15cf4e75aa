// A truck's detail state: the balance and the live operations, the tabs' filter and chips, the
// breakdown, the failing query with its retry, the rights and what the forms' answers refresh.
#include "trucks/camion_detail_state.h"

#include "truck_navigator.h"
#include "trucks_fixture.h"

using docdb::Map;
using docdb::Value;

namespace {

// Each test puts its documents in the world's store, opens a state over the same world and waits
// for the effect to show in it. What arrives through the live query is awaited by condition; what
// must not arrive is checked after the writes and posted events have settled.
class CamionDetailStateTest : public TrucksFixture {
protected:
    // The state gets the fixture's own session, so a later signInWith() changes the rights of a
    // state already open.
    TruckSources sources() { return TruckSources{world.db(), world.clock, session, world.guard()}; }
    // The truck must be stored beforehand. A timeout is recorded as a failure, yet the state is
    // still returned, so the test goes on to its own assertions.
    std::unique_ptr<CamionDetailState> opened(const Camion& c) {
        auto s = std::make_unique<CamionDetailState>(sources(), shop(), c);
        s->start();
        // The list and the balance come by separate paths, a live query and a read, so both are
        // awaited.
        waitOrFail([&] { return !s->loading() && s->solde(); }, "the operations and the balance");
        settlePosted();
        return s;
    }
    // An operation of this truck as another till would store it.
    void stored(const QString& id, const Camion& c, const QString& type, const QString& categorie, qint64 montant, int day) {
        // Written as a plain document and not through service(), so nothing tells the state about
        // it but its query. The day falls in January 2026 at 9:00, and a higher day is a newer
        // operation.
        storedOperation(id, Map{{"type", type}, {"categorie", categorie}, {"montant", montant},
                                {"date", Value(QDateTime(QDate(2026, 1, day), QTime(9, 0)))}},
                        c.id);
    }
    // Stands in for the forms: it keeps the last one opened and gives back answer as its result.
    // Left unset, it acts as a form closed without saving.
    TruckNavigator nav;
};

}  // namespace

TEST_F(CamionDetailStateTest, ATruckWithoutOperationsHasNothingListedAndAZeroResult) {
    auto s = opened(addTruck("AB-123"));
    EXPECT_TRUE(s->operationsOf(CamionOperationType::recette).empty());
    EXPECT_TRUE(s->operationsOf(CamionOperationType::depense).empty());
    EXPECT_TRUE(s->breakdown().empty()) << "no heading either";
    EXPECT_EQ(s->resultat(), 0);
    // The filter offers the built-in categories even when no operation uses them.
    EXPECT_EQ(s->filterCategories(CamionOperationType::recette), (QStringList{"transport", "location", "livraison", "autre"}));
}

TEST_F(CamionDetailStateTest, AnOperationStoredElsewhereShowsAndTheBalanceFollows) {
    const Camion truck = addTruck("AB-123");
    stored("o1", truck, "recette", "transport", 100000, 3);
    auto s = opened(truck);
    EXPECT_EQ(s->totalRecettes(), 100000);
    // Stored once the state is open, so it can only come in through the live query: 100000 -
    // 150000 gives the -50000 below.
    stored("o2", truck, "depense", "carburant", 150000, 5);
    waitOrFail([&] { return s->totalDepenses() == 150000; }, "the balance after the new operation");
    ASSERT_EQ(s->operations().size(), 2u);
    EXPECT_EQ(s->operations().front().categorie, "carburant") << "newest first";
    EXPECT_EQ(s->resultat(), -50000);
    // Dated the 6th, it would head the list if the query let other trucks through. The two
    // settling calls give such a stray row time to arrive before the count.
    stored("other", addTruck("ZZ-999"), "depense", "carburant", 7, 6);
    settleWrites();
    settlePosted();
    EXPECT_EQ(s->operations().size(), 2u) << "another truck's operation is not listed";
}

TEST_F(CamionDetailStateTest, CategoryChipsTheFilterAndTheBreakdown) {
    const Camion truck = addTruck("AB-123");
    // "Lavage" is registered for the shop but used by no operation; "Vidange maison" below is the
    // opposite, used but never registered. Both must get a chip.
    service().addCustomCategory(shop(), "Lavage", CamionOperationType::depense);
    stored("o1", truck, "depense", "carburant", 30000, 2);
    stored("o2", truck, "depense", "Vidange maison", 50000, 3);
    stored("o3", truck, "depense", "carburant", 40000, 4);
    stored("o4", truck, "recette", "transport", 90000, 5);
    auto s = opened(truck);
    // The shop's own categories load apart from what opened() waits for.
    waitOrFail([&] { return !s->customCategories(CamionOperationType::depense).isEmpty(); }, "the shop's categories");
    const QStringList chips = s->filterCategories(CamionOperationType::depense);
    // mid(7) skips the first seven chips. After them come the registered category, the one found
    // only in an operation, and "autre", which stays last.
    EXPECT_EQ(chips.mid(7), (QStringList{"Lavage", "Vidange maison", "autre"})) << "an unknown custom category gets its own chip";
    EXPECT_EQ(CamionOperation::labelForCategory("Vidange maison", CamionOperationType::depense), "Vidange maison");

    const std::vector<CamionDetailState::BreakdownRow> rows = s->breakdown();
    // Only expenses are broken down: 30000 + 40000 for carburant, then 50000. The 90000 of income
    // would come first if it were counted.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].categorie, "carburant");
    EXPECT_EQ(rows[0].total, 70000) << "summed per category, largest first";
    EXPECT_EQ(rows[1].total, 50000);

    // The tab is chosen before the filter, because a change of tab drops the filter.
    s->setTab(CamionDetailState::depensesTab);
    s->setCategoryFilter(QString("carburant"));
    EXPECT_EQ(s->rowsShown(CamionOperationType::depense).size(), 2u);
    s->setCategoryFilter(QString("carburant"));
    EXPECT_EQ(s->categoryFilter(), QString("carburant")) << "the chosen chip again keeps it";
    s->setTab(CamionDetailState::recettesTab);
    EXPECT_FALSE(s->categoryFilter()) << "a change of tab clears it";
    EXPECT_EQ(s->rowsShown(CamionOperationType::recette).size(), 1u);
}

TEST_F(CamionDetailStateTest, AFailingLiveQueryGivesItsTextAndARetryThatListensAgain) {
    const Camion truck = addTruck("AB-123");
    stored("o1", truck, "recette", "transport", 100000, 3);
    // Armed before start(), which opens the live query. The test disarms nothing, yet the retry
    // below succeeds.
    world.faulty->failWith(docdb::FaultyClient::Kind::Listen, docdb::Error(docdb::Code::Unavailable, "the index is missing"), false, 1);
    auto s = std::make_unique<CamionDetailState>(sources(), shop(), truck);
    s->start();
    waitOrFail([&] { return s->failure().has_value(); }, "the failure");
    EXPECT_FALSE(s->loading()) << "no endless progress";
    EXPECT_EQ(*s->failure(), "the index is missing");
    s->retry();
    // All three are needed: the error has to be cleared as well as the row delivered.
    waitOrFail([&] { return !s->loading() && !s->failure() && s->operations().size() == 1; }, "the operations after the retry");
}

TEST_F(CamionDetailStateTest, AFailedBalanceReadKeepsTheLastOne) {
    const Camion truck = addTruck("AB-123");
    stored("o1", truck, "recette", "transport", 100000, 3);
    auto s = opened(truck);
    // Armed after opened(), so a good balance of 100000 is already held when the read fails.
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::Unavailable, "down"));
    auto refreshing = s->refreshSolde();
    // Without waiting for the failed read to finish, the check below would pass before the failure
    // could have changed anything.
    waitOrFail([&] { return refreshing.isReady(); }, "the failed read");
    EXPECT_EQ(s->totalRecettes(), 100000);
}

TEST_F(CamionDetailStateTest, TheActionsFollowTheRights) {
    const Camion truck = addTruck("AB-123");
    auto s = opened(truck);
    using A = CamionDetailState::Action;
    // The fixture's first user holds the rights for all three actions.
    EXPECT_EQ(s->actions(), (std::vector<A>{A::addRecette, A::addDepense, A::edit}));
    // Deleting is not one of the sheet's actions: its right shows in canDelete() and leaves the
    // sheet empty.
    signInWith({"consulterCamions", "supprimerCamions"});
    EXPECT_TRUE(s->actions().empty()) << "an empty action sheet";
    EXPECT_TRUE(s->canDelete());
    signInWith({"consulterCamions", "gererCamionRecettes"});
    EXPECT_EQ(s->actions(), std::vector<A>{A::addRecette});
    EXPECT_FALSE(s->canDelete());
}

TEST_F(CamionDetailStateTest, AnEditReadsTheTruckAgainAndARecordReadsTheBalanceAgain) {
    const Camion truck = addTruck("AB-123");
    auto s = opened(truck);
    // Changes the stored truck behind the state, which goes on showing "Renault" until it reads
    // the truck again.
    service().updateCamion(truck, Map{{"marque", "Volvo"}});
    settleWrites();
    auto cancelled = s->edit(nav);
    waitOrFail([&] { return cancelled.isReady(); }, "the form closed");
    EXPECT_EQ(s->camion().marque, "Renault") << "closed without a save: the truck shown stays";
    ASSERT_TRUE(nav.lastForm && nav.lastForm->camion);
    EXPECT_EQ(nav.lastForm->camion->id, truck.id);
    // An answer holding the truck's id stands for a saved form, and this is what makes the state
    // read the truck again.
    nav.answer = std::any(truck.id);
    auto edited = s->edit(nav);
    waitOrFail([&] { return edited.isReady(); }, "the form saved");
    EXPECT_EQ(s->camion().marque, "Volvo");

    // The service stores the operation itself; the navigator's answer then only reports the save
    // that record() reacts to.
    const CamionOperation op =
        service().enregistrerOperation(shop(), truck, "transport", world.clock.now(), 4000, std::nullopt, CamionOperationType::recette);
    nav.answer = std::any(op);
    auto recorded = s->record(nav, CamionOperationType::recette);
    waitOrFail([&] { return recorded.isReady(); }, "the operation form saved");
    EXPECT_EQ(nav.lastOperationForm->type, CamionOperationType::recette);
    // Awaited on its own, so the check does not rely on the balance being there as soon as
    // record() is done.
    waitOrFail([&] { return s->totalRecettes() == 4000; }, "the balance");
}

TEST_F(CamionDetailStateTest, DeletingTakesOnlyTheTruckAndARefusalSaysWhy) {
    const Camion truck = addTruck("AB-123");
    stored("o1", truck, "recette", "transport", 100000, 3);
    auto s = opened(truck);
    signInWith({"consulterCamions"});
    // supprimer() returns the text of a refusal, and nothing when the deletion is accepted.
    EXPECT_EQ(s->supprimer(), std::optional<QString>("Accès refusé"));
    // Gives a deletion sent despite the refusal time to land before the truck is looked up.
    settleWrites();
    EXPECT_TRUE(get("camions/" + truck.id).exists());
    signInWith({"consulterCamions", "supprimerCamions"});
    EXPECT_FALSE(s->supprimer());
    settleWrites();
    EXPECT_FALSE(get("camions/" + truck.id).exists());
    EXPECT_TRUE(get("camion_operations/o1").exists()) << "its operations stay";
}
