// A building's page without its widgets: its figures (maintenance and out of service in the
// total only), the order and the grouping by floor (units without a floor first, unheaded),
// the floor, status and search filters, the rights and the view choice.
#include "real_estate_fixture.h"

#include "foundation/local_keys.h"
#include "foundation/view_mode_store.h"
#include "real_estate/immo_immeuble_state.h"

#include <gtest/gtest.h>

namespace {

class ImmoImmeubleStateTest : public RealEstateFixture {
protected:
    ImmoImmeubleStateTest() { world.clock.setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0))); }

    // Kept in memory and not written; units belong to it through the id i1 in their immeuble map.
    static BienImmobilier building() {
        BienImmobilier b;
        b.id = "i1";
        b.nom = "Résidence Kaloum";
        b.reference = "BIEN202500001";
        b.type = TypeBien::immeuble;
        b.adresse = "Rue KA-020";
        return b;
    }
    // etage is a docdb value, not a number, so that a null can stand for a unit without a floor.
    void unit(const QString& id, const QString& numero, docdb::Value etage, const QString& statut, qint64 loyer,
              docdb::Value locataire = docdb::Value()) {
        set("biens_immobiliers/" + id, {{"nom", "Appt " + numero},
                                        {"numero_unite", numero},
                                        {"type", "Appartement"},
                                        {"statut", statut},
                                        {"adresse", "Rue KA-020"},
                                        {"etage", etage},
                                        {"loyer_base", loyer},
                                        {"locataire_actuel", locataire},
                                        {"reference", "BIEN2025" + id},
                                        {"boutique", docdb::Map{{"id", "B1"}}},
                                        {"immeuble", docdb::Map{{"id", "i1"}, {"nom", "Résidence Kaloum"}}},
                                        {"date_creation", QDateTime(QDate(2025, 1, 2), QTime(9, 0))}});
    }
    static void ready(const ImmoImmeubleState& s, size_t units) {
        // The count matters for a state that is already ready: units added later reach it by
        // themselves, and the status alone would let the checks run on the old list.
        waitOrFail([&] { return s.status() == ImmoImmeubleState::Status::ready && s.units().size() == units; }, "the units");
    }
    // The rows as read: "#2" a heading of floor 2, else the unit's label.
    static QStringList rows(const ImmoImmeubleState& s) {
        QStringList out;
        for (int i = 0; i < s.rows()->rowCount(); ++i) {
            const auto& r = s.rows()->at(i);
            out << (r.heading ? "#" + QString::number(*r.heading) : r.unit.libelleUnite());
        }
        return out;
    }
};

TEST_F(ImmoImmeubleStateTest, ABuildingWithoutUnitsShowsZerosAndAnOccupancyOverOne) {
    ImmoImmeubleState s(sources(), TestWorld::kv(), shop(), building());
    ready(s, 0);
    EXPECT_EQ(s.occupiedCount(), 0);
    EXPECT_EQ(s.vacantCount(), 0);
    EXPECT_EQ(s.monthlyIncome(), 0);
    // One, not zero, so that a share computed over this total does not divide by zero.
    EXPECT_EQ(s.occupancyTotal(), 1);
    EXPECT_TRUE(s.floors().empty());
}

TEST_F(ImmoImmeubleStateTest, FiguresCountOccupiedAndVacantOnlyAndTheRentOfTheLet) {
    unit("a", "1A", 1, "Occupé", 50000);
    unit("b", "1B", 1, "Vacant", 40000);
    unit("c", "1C", 1, "En Maintenance", 30000);
    unit("d", "1D", 1, "Hors Service", 20000);
    ImmoImmeubleState s(sources(), TestWorld::kv(), shop(), building());
    ready(s, 4);
    EXPECT_EQ(s.occupiedCount(), 1);
    EXPECT_EQ(s.vacantCount(), 1);
    EXPECT_EQ(s.occupancyTotal(), 4);
    // Unit a alone counts; all four rents together would be 140000.
    EXPECT_EQ(s.monthlyIncome(), 50000);
}

TEST_F(ImmoImmeubleStateTest, UnitsAreGroupedByFloorOnlyWithTwoFloorsAndTheUnflooredComeFirstUnheaded) {
    unit("a", "b2", 2, "Vacant", 1);
    unit("b", "A2", 2, "Vacant", 1);
    ImmoImmeubleState s(sources(), TestWorld::kv(), shop(), building());
    ready(s, 2);
    // One floor: a plain list, in character-code order.
    EXPECT_FALSE(s.grouped());
    EXPECT_EQ(rows(s), QStringList({"A2", "b2"}));
    unit("c", "3A", 3, "Vacant", 1);
    unit("d", "1A", 1, "Vacant", 1);
    // Floor 0 is treated like no floor at all: RDC joins X in front, and floors() starts at 1.
    unit("e", "RDC", 0, "Vacant", 1);
    unit("f", "X", docdb::Value(), "Vacant", 1);
    ready(s, 6);
    EXPECT_EQ(s.floors(), (std::vector<qint64>{1, 2, 3}));
    EXPECT_EQ(rows(s), QStringList({"RDC", "X", "#1", "1A", "#2", "A2", "b2", "#3", "3A"}));
    // A floor chosen: its units alone, unheaded; a missing floor never matches.
    s.setFloor(3);
    EXPECT_EQ(rows(s), QStringList({"3A"}));
    s.setFloor(std::nullopt);
    EXPECT_TRUE(s.grouped());
    // The table lists every unit, without headings.
    s.toggleLayout();
    EXPECT_EQ(rows(s), QStringList({"RDC", "X", "1A", "A2", "b2", "3A"}));
    EXPECT_TRUE(ViewModeStore::isTable(TestWorld::kv(), LocalKeys::viewTypeImmoUnites));
    // units() is in display order, so its first unit is RDC, on floor 0. The etage field gives a
    // dash while etagePill stays empty: two texts for the same absence.
    const QVariantMap rdc = s.card(s.units().front());
    EXPECT_EQ(rdc.value(ImmoUniteCard::etage).toString(), "—");
    EXPECT_EQ(rdc.value(ImmoUniteCard::etagePill).toString(), "");
}

TEST_F(ImmoImmeubleStateTest, TheSearchFindsTenantsAndNumbers350msAfterTheLastKeystroke) {
    unit("a", "A-12", 1, "Occupé", 50000, docdb::Map{{"prenom", "Jean"}, {"nom", "Dupont"}});
    unit("b", "B-3", 1, "Vacant", 40000, docdb::Map{{"nom", "Camara"}});
    unit("c", "C-1", 2, "Occupé", 45000);
    ImmoImmeubleState s(sources(), TestWorld::kv(), shop(), building());
    ready(s, 3);
    // The keystrokes fall at 0 and 300 ms. At 600 ms "dup" is 600 ms old and "dupont" 300, so an
    // unfiltered list proves that the second keystroke restarted the wait; at 650 the filter
    // applies.
    s.setSearchText("dup");
    world.clock.advance(300);
    s.setSearchText("dupont");
    world.clock.advance(300);
    EXPECT_EQ(rows(s).size(), 5);  // two headings, three units: nothing applied yet
    world.clock.advance(50);
    // The heading stays although a single floor is left: grouping follows the floors of the whole
    // building, not those of the result.
    EXPECT_EQ(rows(s), QStringList({"#1", "A-12"}));
    // Blanks around the text are dropped, and the unit number is searched as well as the tenant.
    s.setSearchText(" A-12 ");
    world.clock.advance(350);
    EXPECT_EQ(rows(s), QStringList({"#1", "A-12"}));
    s.setSearchText("");
    world.clock.advance(350);
    // Set after the emptied search has taken effect, so the status filter acts alone; it needs no
    // wait.
    s.setStatut(QStringLiteral("Occupé"));
    EXPECT_EQ(rows(s), QStringList({"#1", "A-12", "#2", "C-1"}));
    // Index 1 is B-3, which the status filter hides from the rows: units() stays unfiltered. Its
    // tenant has no first name, and the result carries no leading blank.
    EXPECT_EQ(ImmoImmeubleState::tenantName(s.units()[1]), "Camara");
}

TEST_F(ImmoImmeubleStateTest, WithoutTheRightTheNewUnitFormDoesNotOpenAndAPhoneShowsCards) {
    // The stored choice is the table, so the phone build has something to override.
    ViewModeStore::write(TestWorld::kv(), LocalKeys::viewTypeImmoUnites, true);
    {
        ImmoImmeubleState s(sources(), TestWorld::kv(), shop(), building());
        EXPECT_TRUE(s.opensNewUnitAtOnce(true));
        EXPECT_TRUE(s.tableView());
        // Hides the table for this state and leaves the stored choice as it is, so a phone does
        // not change the view used on a wider screen.
        s.noteBuild(true);
        EXPECT_FALSE(s.tableView());
        EXPECT_TRUE(ViewModeStore::isTable(TestWorld::kv(), LocalKeys::viewTypeImmoUnites));
    }
    signInWith({"consulterBiensImmobiliers"});
    ImmoImmeubleState s(sources(), TestWorld::kv(), shop(), building());
    EXPECT_FALSE(s.canModify());
    // The caller asks for the form with true, and the answer is still false: the right is checked
    // too.
    EXPECT_FALSE(s.opensNewUnitAtOnce(true));
}

}  // namespace
