// The property list without its widgets: units never listed, the kind and status filters and
// their interplay, the search taken once 350 ms after the last keystroke, the buildings'
// occupancy, the rights and the refused deletion of a let property.
#include "real_estate_fixture.h"

#include "foundation/local_keys.h"
#include "foundation/query_list_model.h"
#include "foundation/view_mode_store.h"
#include "real_estate/immo_biens_state.h"
#include "foundation/search_terms.h"
#include "support/faulty_client.h"

#include <gtest/gtest.h>

namespace {

// Fills a shop with buildings, units and free-standing properties, then checks which ones the list
// state shows and what their cards say. Filters, status and search each change the list's query,
// so a test calls settle after a change before it reads the ids with shown. Occupancy arrives
// apart from the list and needs its own wait. The search delay runs on the test clock, which the
// tests advance by hand.
class ImmoBiensStateTest : public RealEstateFixture {
protected:
    ImmoBiensStateTest() { world.clock.setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0))); }

    // The search terms are derived from the name with SearchTerms, so a stored property can be
    // found by the words of its name. The day sets the creation date and with it the list order,
    // newest first.
    void bien(const QString& id, const QString& nom, const QString& type, const QString& statut, int day, docdb::Map extra = {}) {
        docdb::Array terms;
        for (const QString& t : SearchTerms::setSearchParam(nom)) terms.emplace_back(t);
        docdb::Map m{{"nom", nom},
                     {"type", type},
                     {"statut", statut},
                     {"adresse", "Rue " + id},
                     {"boutique", docdb::Map{{"id", "B1"}}},
                     {"search_terme", terms},
                     {"date_creation", QDateTime(QDate(2025, 1, day), QTime(9, 0))}};
        // The extra fields go in last, after the common ones, so a test can add to them or replace
        // one.
        for (const auto& [k, v] : extra) m.insert(k, v);
        set("biens_immobiliers/" + id, m);
    }
    // What makes a unit is the "immeuble" map holding a building's id. Its name starts with
    // "Appt", which the search test relies on.
    void unit(const QString& id, const QString& immeuble, const QString& statut, qint64 loyer, int day) {
        bien(id, "Appt " + id, "Appartement", statut, day, {{"immeuble", docdb::Map{{"id", immeuble}, {"nom", "Résidence"}}}, {"loyer_base", loyer}});
    }
    // A building i1 of three units (two let), a shop, a house let, an office whose "immeuble" is null.
    void world1() {
        // The building's own rent of 10000 differs from any sum of its units' rents, so a card
        // using the wrong source would show.
        bien("i1", "Résidence Kaloum", "Immeuble", "Vacant", 1, {{"loyer_base", 10000}});
        unit("u1", "i1", "Occupé", 50000, 2);
        unit("u2", "i1", "Occupé", 70000, 3);
        unit("u3", "i1", "Vacant", 60000, 4);
        bien("b1", "Boutique Madina", "Boutique", "Vacant", 5);
        bien("m1", "Maison Dixinn", "Maison", "Occupé", 6, {{"immeuble", docdb::Value()}});
        bien("i2", "Tour Ratoma", "Immeuble", "Vacant", 7, {{"loyer_base", 25000}});
    }
    // Returns ids in the order of the rows, so the comparisons check sorting as well as content.
    static QStringList shown(const ImmoBiensState& s) {
        QStringList out;
        for (int i = 0; i < s.list()->rowCount(); ++i) out << s.list()->document(i).id();
        return out;
    }
    // Both conditions are needed: a list already loaded can still be answering a new query, and
    // its rows would then belong to the previous filter.
    static void settle(const ImmoBiensState& s) { waitOrFail([&] { return !s.list()->answering() && s.list()->isLoaded(); }, "the list"); }
};

TEST_F(ImmoBiensStateTest, UnitsNeverShowAndTheKindAndStatusFiltersCombineAsTheListAsks) {
    world1();
    ImmoBiensState s(sources(), TestWorld::kv(), shop(), FiltreBiensType::tous);
    settle(s);
    // The order follows the creation days 7, 6, 5 and 1. The units u1 to u3, of days 2 to 4, are
    // missing.
    EXPECT_EQ(shown(s), QStringList({"i2", "m1", "b1", "i1"}));
    s.setFiltre(FiltreBiensType::autres);
    settle(s);
    // "immeuble" null or absent: both free-standing.
    EXPECT_EQ(shown(s), QStringList({"m1", "b1"}));
    s.setStatut(QStringLiteral("Occupé"));
    settle(s);
    EXPECT_EQ(shown(s), QStringList({"m1"}));
    s.setFiltre(FiltreBiensType::tous);
    settle(s);
    // The status survives "Autres biens" and "Tous": the buildings, stored "Vacant", drop out.
    EXPECT_EQ(s.statut(), std::optional<QString>("Occupé"));
    EXPECT_EQ(shown(s), QStringList({"m1"}));
    // u3 is vacant as well but remains hidden, because the status filter does not bring units
    // back.
    s.setStatut(QStringLiteral("Vacant"));
    settle(s);
    EXPECT_EQ(shown(s), QStringList({"i2", "b1", "i1"}));
    // Choosing the buildings clears the status and hides its control; otherwise a leftover status
    // would go on narrowing a list that no longer offers it.
    s.setFiltre(FiltreBiensType::immeubles);
    settle(s);
    EXPECT_FALSE(s.statut());
    EXPECT_FALSE(s.showsStatut());
    EXPECT_EQ(shown(s), QStringList({"i2", "i1"}));
}

TEST_F(ImmoBiensStateTest, TheSearchStartsOneQuery350msAfterTheLastKeystrokeAndKeepsTheFilter) {
    world1();
    ImmoBiensState s(sources(), TestWorld::kv(), shop(), FiltreBiensType::immeubles);
    settle(s);
    // Building the state and settling it may already have started queries, so the test compares
    // with a baseline rather than with a fixed count.
    const int before = s.queriesStarted();
    // Keystrokes come 200 ms apart, so each one restarts the 350 ms delay before it runs out.
    // After the last, 200 ms have already passed and the 150 ms below complete the delay.
    for (const QString& t : {"r", "re", "res", "residence"}) {
        s.setSearchText(t);
        world.clock.advance(200);
    }
    EXPECT_EQ(s.queriesStarted(), before);
    world.clock.advance(150);
    // The four texts lead to a single query, for the last one typed.
    EXPECT_EQ(s.queriesStarted(), before + 1);
    EXPECT_EQ(s.searchTerm(), "residence");
    settle(s);
    // Under "Immeubles" the search keeps the buildings only, never the units it also matches.
    EXPECT_EQ(shown(s), QStringList({"i1"}));
    // The three units are named "Appt ..." and match the term, yet the result is empty: a search
    // under "Tous" does not reveal units either.
    s.setFiltre(FiltreBiensType::tous);
    s.setSearchText("appt");
    world.clock.advance(350);
    settle(s);
    EXPECT_TRUE(shown(s).isEmpty());
    // A blank term brings back the filter's query.
    s.setSearchText("   ");
    world.clock.advance(350);
    settle(s);
    EXPECT_EQ(s.searchTerm(), "");
    // The four are i2, m1, b1 and i1, the same properties as under "Tous" without a search.
    EXPECT_EQ(shown(s).size(), 4);
}

TEST_F(ImmoBiensStateTest, ABuildingShowsItsOccupancyAndRentsAndWithoutUnitsItsOwnRent) {
    world1();
    ImmoBiensState s(sources(), TestWorld::kv(), shop(), FiltreBiensType::tous);
    settle(s);
    // The list can be ready before the occupancy has been read, so the card is checked only once
    // the three units of i1 are counted.
    waitOrFail([&] { return s.occupancyOf("i1").unitCount == 3; }, "the occupancy");
    // An id that is not listed gives an empty map, so the checks on its values fail instead of
    // reading a wrong card.
    const auto cardOf = [&](const QString& id) {
        for (int i = 0; i < s.list()->rowCount(); ++i)
            if (s.list()->document(i).id() == id) return s.card(*s.bienAt(i));
        return QVariantMap();
    };
    const QVariantMap i1 = cardOf("i1");
    EXPECT_EQ(i1.value(ImmoBienCard::badge).toString(), "2/3 occupés");
    EXPECT_EQ(i1.value(ImmoBienCard::units).toInt(), 3);
    // The revenue adds the let units only: 50000 + 70000 = 120000. The vacant u3 at 60000 and the
    // building's own 10000 are left out.
    EXPECT_EQ(i1.value(ImmoBienCard::revenus).toString(), s.money(120000));
    EXPECT_EQ(i1.value(ImmoBienCard::loyer).toString(), s.money(120000));
    EXPECT_EQ(i1.value(ImmoBienCard::etages).toString(), "—");
    // i2 has no units, so its badge names the type and its rent is the 25000 stored on the
    // building itself.
    const QVariantMap i2 = cardOf("i2");
    EXPECT_EQ(i2.value(ImmoBienCard::badge).toString(), "Immeuble");
    EXPECT_EQ(i2.value(ImmoBienCard::loyer).toString(), s.money(25000));
    EXPECT_EQ(cardOf("b1").value(ImmoBienCard::superficie).toString(), "0 m²");
    // "Autres biens" follows no occupancy.
    EXPECT_TRUE(s.followsOccupancy());
    // Changing the filter is enough to stop following the occupancy; no settle is needed before
    // the check.
    s.setFiltre(FiltreBiensType::autres);
    EXPECT_FALSE(s.followsOccupancy());
}

TEST_F(ImmoBiensStateTest, DeletingALetPropertyIsRefusedAndKeepsItWhileAFreeOneGoes) {
    world1();
    set("contrats_location/c1", {{"boutique", docdb::Map{{"id", "B1"}}}, {"bien", docdb::Map{{"id", "m1"}}}, {"statut", "Actif"}});
    ImmoBiensState s(sources(), TestWorld::kv(), shop(), FiltreBiensType::tous);
    settle(s);
    const BienImmobilier m1 = BienImmobilier::fromJson("m1", get("biens_immobiliers/m1").data());
    // The answer of remove is the message to show, and an empty text means success. m1 is refused
    // because an active lease refers to its id.
    EXPECT_EQ(await(s.remove(m1)), "Ce bien a un contrat de location actif. Résiliez-le avant de supprimer le bien.");
    EXPECT_TRUE(get("biens_immobiliers/m1").exists());
    const BienImmobilier b1 = BienImmobilier::fromJson("b1", get("biens_immobiliers/b1").data());
    EXPECT_EQ(await(s.remove(b1)), "");
    // The deletion must have reached the store before the document is looked up.
    settleWrites();
    EXPECT_FALSE(get("biens_immobiliers/b1").exists());
    EXPECT_EQ(ImmoBiensState::removedText(b1), "Bien supprimé");
    // For a building, the confirmation adds that its apartments stay, since deleting it does not
    // delete them.
    EXPECT_EQ(ImmoBiensState::confirmMessage(BienImmobilier::fromJson("i1", get("biens_immobiliers/i1").data())),
              "Supprimer \"Résidence Kaloum\" ? Les appartements liés ne seront pas supprimés.");
}

TEST_F(ImmoBiensStateTest, TheRightsAreTheTwoSingleOnesAndAPhoneShowsCardsKeepingTheStoredTable) {
    // The two rights are independent: being allowed to delete does not allow editing.
    signInWith({"supprimerBiens", "consulterBiensImmobiliers"});
    // The preference is written before the state is built, which then starts in table view.
    ViewModeStore::write(TestWorld::kv(), LocalKeys::viewTypeImmoBiens, true);
    ImmoBiensState s(sources(), TestWorld::kv(), shop(), FiltreBiensType::tous);
    EXPECT_TRUE(s.canDelete());
    EXPECT_FALSE(s.canEdit());
    EXPECT_TRUE(s.tableView());
    // A phone layout forces cards for display only. The stored choice stays on table, so a wider
    // layout can still find it.
    s.noteBuild(true);
    EXPECT_FALSE(s.tableView());
    EXPECT_TRUE(ViewModeStore::isTable(TestWorld::kv(), LocalKeys::viewTypeImmoBiens));
}

}  // namespace
