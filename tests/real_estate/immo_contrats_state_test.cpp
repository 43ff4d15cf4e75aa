// The lease list's state: the status filter on the stored labels, the rows' texts, the expiry
// warning whatever the status, the termination's reason, the single rights and the layout kept
// on the device.
#include "real_estate_fixture.h"

#include "foundation/local_keys.h"
#include "foundation/query_list_model.h"
#include "platform/key_value_store.h"
#include "real_estate/immo_contrats_state.h"

#include <gtest/gtest.h>

namespace {

using docdb::Map;
using docdb::Value;
using ICS = ImmoContratsState;

// Leases are written to the database first and the state built afterwards, so each test reads its
// rows through the real query. All leases share the property P1.
class ImmoContratsStateTest : public RealEstateFixture {
protected:
    ImmoContratsStateTest() {
        // The expiry warning is measured from this date, so the end dates chosen in the tests only
        // make sense against it.
        world.clock.setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        set("biens_immobiliers/P1", Map{{"nom", "Villa Sow"}, {"boutique", Map{{"id", "B1"}}}, {"statut", "Occupé"},
                                        {"loyer_base", qint64(100000)}});
    }
    static QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
    // Only what the tests vary is a parameter: the end date drives the expiry warning and the day
    // of creation in January drives the order of the list.
    void lease(const QString& id, const QString& statut, QDateTime fin, int createdDay) {
        set("contrats_location/" + id,
            Map{{"reference", "CTR2025" + id}, {"statut", statut}, {"boutique", Map{{"id", "B1"}}},
                {"bien", Map{{"id", "P1"}, {"nom", "Villa Sow"}}}, {"locataire", Map{{"id", "A1"}, {"nom", "Bah"}, {"prenom", "Awa"}}},
                {"date_debut", at(2024, 6, 1)}, {"date_fin", fin}, {"duree", qint64(12)}, {"loyer_mensuel", qint64(100000)},
                {"date_creation", at(2025, 1, createdDay)}});
    }
    // Returns only once the first load is over, so a test can read rows at once.
    std::unique_ptr<ICS> state() {
        auto s = std::make_unique<ICS>(sources(), TestWorld::kv(), shop());
        settle(*s);
        return s;
    }
    // Any status but loading ends the wait, a failed query included; the checks on the rows that
    // follow tell the two apart.
    void settle(ICS& s) {
        waitOrFail([&] { return s.list()->status() != QueryListModel::Status::loading; }, "the leases");
    }
    // Reads one role down the rows in list order. Booleans come out as "true" and "false", which
    // lets flags be compared like texts.
    static QStringList column(const ICS& s, int role) {
        QStringList out;
        for (int r = 0; r < s.list()->rowCount(); ++r) out << s.list()->index(r, 0).data(role).toString();
        return out;
    }
};

TEST_F(ImmoContratsStateTest, TheFilterMatchesTheStoredLabelAndAllShowsEnCoursAsActive) {
    lease("1", "Actif", at(2025, 12, 1), 1);
    lease("2", "En Cours", at(2025, 12, 1), 2);
    lease("3", "Expiré", at(2025, 2, 1), 3);
    lease("4", "Résilié", at(2025, 3, 15), 4);
    auto s = state();
    EXPECT_EQ(column(*s, Qt::DisplayRole), (QStringList{"CTR20254", "CTR20253", "CTR20252", "CTR20251"})) << "newest first";
    // Lease 2 is stored as "En Cours" but its badge reads "Actif", the same as lease 1.
    EXPECT_EQ(column(*s, QueryListModel::BadgeRole), (QStringList{"Résilié", "Expiré", "Actif", "Actif"}));
    EXPECT_EQ(s->list()->index(0, 0).data(ICS::PeriodeRole).toString(), "01/06/2024 → 15/03/2025");
    EXPECT_EQ(s->list()->index(0, 0).data(ICS::LocataireRole).toString(), "Bah") << "the name alone";
    EXPECT_EQ(s->list()->index(0, 0).data(QueryListModel::SubtitleRole).toString(), "Villa Sow");
    // Ending in 10 days warns even once terminated; an expired one already ended does not.
    EXPECT_EQ(column(*s, ICS::ExpirationRole), (QStringList{"true", "false", "false", "false"}));
    EXPECT_EQ(column(*s, ICS::ActifRole), (QStringList{"false", "false", "true", "true"}));

    s->setFiltreLabel("Actif");
    settle(*s);
    // Lease 2 is missing although its badge also says "Actif": the filter compares the stored
    // text, not the one shown.
    EXPECT_EQ(column(*s, Qt::DisplayRole), (QStringList{"CTR20251"}));
    s->setFiltreLabel("Résilié");
    settle(*s);
    EXPECT_EQ(column(*s, Qt::DisplayRole), (QStringList{"CTR20254"}));
    s->setFiltreLabel("Tous");
    settle(*s);
    EXPECT_EQ(s->list()->rowCount(), 4);
    EXPECT_EQ(s->filtreLabel(), "Tous");
}

TEST_F(ImmoContratsStateTest, AnEmptyReasonTerminatesAsManual) {
    lease("1", "Actif", at(2025, 12, 1), 1);
    lease("2", "Actif", at(2025, 12, 1), 2);
    auto s = state();
    // Row 1 is lease 1, as the newest, lease 2, comes first.
    EXPECT_EQ(ICS::resiliationLine(*s->contratAt(1)), "Contrat CTR20251 — Villa Sow");
    // An empty string means success; a failure would return its message.
    EXPECT_EQ(await(s->resilier(*s->contratAt(1), "   ")), "");
    // Row 0 is still lease 2: the order follows the creation date, which terminating lease 1 does
    // not change.
    EXPECT_EQ(await(s->resilier(*s->contratAt(0), "  Départ du locataire ")), "");
    settleWrites();
    EXPECT_EQ(field("contrats_location/1", "statut"), Value("Résilié"));
    EXPECT_EQ(field("contrats_location/1", "motif_resiliation"), Value("Résiliation manuelle"));
    EXPECT_EQ(field("contrats_location/2", "motif_resiliation"), Value("Départ du locataire"));
    EXPECT_EQ(field("biens_immobiliers/P1", "statut"), Value("Vacant"));
}

TEST_F(ImmoContratsStateTest, OnlyTheSingleRightsOpenTheControls) {
    auto s = state();
    // The user the fixture signs in starts with both rights.
    EXPECT_TRUE(s->canEdit());
    EXPECT_TRUE(s->canResilier());
    // The same state is kept while the user changes, so the rights must be looked up at each call
    // and not stored when it is built.
    signInWith({"gererContrats", "consulterContrats"});
    EXPECT_FALSE(s->canEdit()) << "the broad right does not stand in";
    EXPECT_FALSE(s->canResilier());
    // A lease with little more than a shop is enough, as a message of any kind shows the refusal.
    EXPECT_FALSE(await(s->resilier(ContratLocation::fromJson("x", Map{{"boutique", Map{{"id", "B1"}}}}), "")).isEmpty())
        << "the service refuses too";
    signInWith({"ajouterModifierContrats"});
    EXPECT_TRUE(s->canEdit());
    EXPECT_FALSE(s->canResilier());
}

TEST_F(ImmoContratsStateTest, APhoneShowsCardsWithoutChangingTheStoredTable) {
    // Written before the state is built, as a choice left by an earlier session.
    TestWorld::kv().write(LocalKeys::viewTypeImmoContrats, "table");
    auto s = state();
    EXPECT_TRUE(s->tableShown(false));
    // The argument says whether the screen is a phone; there the answer is cards whatever is
    // stored.
    EXPECT_FALSE(s->tableShown(true));
    EXPECT_EQ(TestWorld::kv().read(LocalKeys::viewTypeImmoContrats), Value("table"));
    s->toggleLayout();
    // Toggling, unlike asking for the layout, writes to the device at once.
    EXPECT_EQ(TestWorld::kv().read(LocalKeys::viewTypeImmoContrats), Value("grid"));
    EXPECT_FALSE(s->tableShown(false));
}

}  // namespace
