// The truck list's state: the search and the status chips deciding the query, the pages of 10,
// and the list starting again after the detail page or a saved truck.
#include "trucks/camions_list_state.h"

#include "foundation/query_list_model.h"
#include "truck_navigator.h"
#include "trucks_fixture.h"

using docdb::Map;

namespace {

// Drives the list state through its search text, status chip, paging and navigation, and reads the
// outcome back as the plates on its rows. plates() is also the point where a test waits: it
// returns once the model has finished loading and answering, so it has to come between a change
// and a check on the rows. The refresh token shows whether the list was started again, and must
// change only after a closed detail page or a saved truck.
class CamionsListStateTest : public TrucksFixture {
protected:
    TruckSources sources() { return TruckSources{world.db(), world.clock, session, world.guard()}; }
    void truck(const QString& plate, const QString& statut, const QString& marque = "Renault") {
        Map f = truckForm(plate, marque);
        f.insert("statut", statut);
        service().createCamion(shop(), f);
    }
    QStringList plates(CamionsListState& s) {
        waitOrFail([&] { return s.list()->status() != QueryListModel::Status::loading && !s.list()->answering(); }, "the trucks");
        settlePosted();
        QStringList out;
        for (int r = 0; r < s.list()->rowCount(); ++r) out << s.camionAt(r)->immatriculation;
        return out;
    }
    TruckNavigator nav;
};

}  // namespace

TEST_F(CamionsListStateTest, ABlankSearchAppliesTheChipAndASearchIgnoresItWhileItStaysChosen) {
    // Added out of plate order, so the sorted result can't come from the order of insertion. Only
    // AA-100 is both a Volvo and en_panne, which makes it the row that tells search and chip
    // apart.
    truck("CC-300", "actif");
    truck("AA-100", "en_panne", "Volvo");
    truck("BB-200", "actif");
    settleWrites();
    CamionsListState s(sources(), shop());
    EXPECT_EQ(plates(s), (QStringList{"AA-100", "BB-200", "CC-300"})) << "ordered by plate";

    s.selectStatus(CamionStatut::actif);
    EXPECT_EQ(plates(s), (QStringList{"BB-200", "CC-300"}));
    s.setSearchText("   ");
    EXPECT_EQ(s.effectiveStatus(), CamionStatut::actif) << "blanks are no search";
    EXPECT_EQ(plates(s), (QStringList{"BB-200", "CC-300"}));

    // Matches the make and not the plate, after trimming and ignoring case. Were the actif chip
    // still applied, AA-100 would be filtered out and the list empty.
    s.setSearchText(" VOLVO ");
    EXPECT_EQ(s.statusFilter(), CamionStatut::actif) << "the chip stays chosen";
    EXPECT_EQ(s.effectiveStatus(), std::nullopt);
    EXPECT_EQ(plates(s), QStringList{"AA-100"}) << "found whatever its status, upper case or not";

    s.setSearchText("");
    EXPECT_EQ(plates(s), (QStringList{"BB-200", "CC-300"})) << "the chip applies again";
    s.selectStatus(CamionStatut::actif);
    EXPECT_EQ(s.statusFilter(), CamionStatut::actif) << "the chosen chip again keeps it";
    s.selectStatus(std::nullopt);
    EXPECT_EQ(plates(s).size(), 3);
}

TEST_F(CamionsListStateTest, TheListReadsTenAtATimeAndStartsAgainOnceTheDetailCloses) {
    // Plates run from AB-100 to AB-111, so the first page holds ten and fetchMore brings the last
    // two.
    for (int i = 0; i < 12; ++i) truck(QStringLiteral("AB-%1").arg(100 + i), "actif");
    settleWrites();
    CamionsListState s(sources(), shop());
    EXPECT_EQ(plates(s).size(), 10);
    s.list()->fetchMore({});
    EXPECT_EQ(plates(s).size(), 12);

    const QString token = s.refreshToken();
    // Moves the time on, so that a token that depends on the clock can differ from the one just
    // taken.
    world.clock.advance(5);
    auto opening = s.openDetail(nav, *s.camionAt(0));
    settlePosted();
    ASSERT_TRUE(nav.lastDetail);
    EXPECT_EQ(nav.lastDetail->camion.immatriculation, "AB-100");
    EXPECT_EQ(nav.lastDetail->shop.id, "B1");
    EXPECT_EQ(s.refreshToken(), token) << "nothing changes while it is open";
    // Deleted there: gone from the list that starts again at its first page.
    service().deleteCamion(nav.lastDetail->camion);
    settleWrites();
    nav.closeTop();
    waitOrFail([&] { return opening.isReady(); }, "the detail closed");
    EXPECT_NE(s.refreshToken(), token);
    const QStringList after = plates(s);
    // Eleven trucks remain, from AB-101 to AB-111. Ten rows and a limit of 10 show that the list
    // went back to its first page and did not keep the longer reach it had after fetchMore.
    EXPECT_EQ(after.size(), 10);
    EXPECT_EQ(after.first(), "AB-101");
    EXPECT_EQ(s.list()->limit(), 10);
}

TEST_F(CamionsListStateTest, ASavedTruckRefreshesTheListAndACancelledFormDoesNot) {
    CamionsListState s(sources(), shop());
    // Called only to wait for the first load, so that the token is taken from a list at rest.
    plates(s);
    const QString token = s.refreshToken();
    world.clock.advance(5);
    auto cancelled = s.addCamion(nav);
    waitOrFail([&] { return cancelled.isReady(); }, "the form closed");
    EXPECT_EQ(s.refreshToken(), token);
    nav.answer = std::any(QString("c9"));
    auto saved = s.addCamion(nav);
    waitOrFail([&] { return saved.isReady(); }, "the form saved");
    EXPECT_NE(s.refreshToken(), token);
    signInWith({"consulterCamions"});
    EXPECT_FALSE(s.canAdd());
}
