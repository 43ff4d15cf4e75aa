// Where received goods go: the shop floor at first, the shop's active warehouses by name, every
// choice reported, the list read once.
#include "suppliers/reception_destination_picker_state.h"
#include "suppliers_fixture.h"

#include <vector>

namespace {

class ReceptionDestinationPickerStateTest : public SuppliersFixture {
protected:
    // The signal is connected before the picker is handed over, so whatever load() or a choice
    // reports is recorded. The picker must not outlive the fixture, whose list the connection
    // writes to.
    std::unique_ptr<ReceptionDestinationPickerState> picker() {
        auto p = std::make_unique<ReceptionDestinationPickerState>(world.db(), session, shop());
        QObject::connect(p.get(), &ReceptionDestinationPickerState::reported,
                         [this](const EmplacementStock& e) { reported.push_back(e); });
        return p;
    }
    void load(ReceptionDestinationPickerState& p) {
        auto task = p.load();
        waitOrFail(world.clock, 100, [&] { return task.isReady(); }, "the warehouses");
        await(std::move(task));
    }
    // Turns the reports into short names to compare in order. A warehouse reported without its id
    // shows as "?" and so fails the comparison.
    std::vector<QString> reportedIds() const {
        std::vector<QString> out;
        for (const EmplacementStock& e : reported) out.push_back(e.isRayon() ? QStringLiteral("rayon") : e.entrepotId.value_or("?"));
        return out;
    }
    std::vector<EmplacementStock> reported;
};

}  // namespace

TEST_F(ReceptionDestinationPickerStateTest, AShopWithOnlyInactiveWarehousesStaysOnTheFloorAndReportsNothing) {
    // The last argument makes the warehouse inactive; it serves the shop but must not be offered.
    warehouse("w1", "Dépôt Matoto", {docdb::Value(shopRef("B1", "Boutique Kaloum"))}, false);
    auto p = picker();
    EXPECT_TRUE(p->loading());
    load(*p);
    EXPECT_FALSE(p->loading());
    EXPECT_TRUE(p->entrepots().empty());
    // With no warehouse to go to, the choice changes nothing and is not reported.
    p->chooseEntrepot();
    EXPECT_FALSE(p->toEntrepot());
    EXPECT_TRUE(p->current().isRayon());
    EXPECT_TRUE(reported.empty());
}

TEST_F(ReceptionDestinationPickerStateTest, TheWarehouseChoiceKeepsItsWarehouseAcrossTheFloor) {
    const docdb::Array kaloum{docdb::Value(shopRef("B1", "Boutique Kaloum"))};
    // Stored in the reverse order of their names, so that finding Dépôt Matoto first proves the
    // sort.
    warehouse("w2", "Zone Kipé", kaloum);
    warehouse("w1", "Dépôt Matoto", kaloum);
    auto p = picker();
    load(*p);
    ASSERT_EQ(p->entrepots().size(), 2u);
    EXPECT_EQ(p->entrepots().front().nom, "Dépôt Matoto");
    EXPECT_TRUE(reported.empty()) << "the floor is the caller's start: nothing to report";

    // With nothing chosen before, this takes the first warehouse by name, w1.
    p->chooseEntrepot();
    p->chooseWarehouse("w2");
    p->chooseRayon();
    EXPECT_FALSE(p->toEntrepot());
    // Coming back from the floor finds w2 again, not the first of the list. The empty and unknown
    // ids that follow are ignored, which leaves four reports.
    p->chooseEntrepot();
    p->chooseWarehouse("");
    p->chooseWarehouse("nowhere");
    EXPECT_EQ(reportedIds(), (std::vector<QString>{"w1", "w2", "rayon", "w2"}));
    EXPECT_EQ(reported.back().entrepotNom, QString("Zone Kipé"));
    EXPECT_EQ(p->current().toJson(), reported.back().toJson());
    // Each tap reports again, even the same choice.
    p->chooseRayon();
    // Four reports so far, and two taps on the floor make six.
    p->chooseRayon();
    EXPECT_EQ(reported.size(), 6u);
}

TEST_F(ReceptionDestinationPickerStateTest, TheWarehousesAreReadOnce) {
    warehouse("w1", "Dépôt Matoto", {docdb::Value(shopRef("B1", "Boutique Kaloum"))});
    auto p = picker();
    load(*p);
    // Counted after the first load, so that any further read by the second one shows as a
    // difference.
    const int before = reads();
    load(*p);
    EXPECT_EQ(reads(), before);
    EXPECT_EQ(p->entrepots().size(), 1u);
}
