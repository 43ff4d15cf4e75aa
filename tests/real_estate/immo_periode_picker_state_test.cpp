// The period picker without its widgets: the lease's open periods and their lines, the free
// period's dates, preview and confirmation, and a failed read that leaves the free mode usable.
#include "immo_paiement_fixture.h"

#include "real_estate/immo_periode_picker_state.h"
#include "support/faulty_client.h"

#include <gtest/gtest.h>

namespace {

using IppsMode = ImmoPeriodePickerState::Mode;

// Tests of the open periods go through opened(), which awaits the read. Tests of the free mode
// build the state directly, since its dates and preview come from the lease alone.
class ImmoPeriodePickerStateTest : public ImmoPaiementFixture {
protected:
    std::unique_ptr<ImmoPeriodePickerState> opened(const ContratLocation& c) {
        auto st = std::make_unique<ImmoPeriodePickerState>(src(), shop(), c);
        await(st->load());
        return st;
    }
};

TEST_F(ImmoPeriodePickerStateTest, ListsTheDueDepositFirstAndAnIssuedDueDateWithItsIds) {
    ContratLocation c = lease("C1", "CTR202500001", 300000);
    store(c);
    storeTx("t1", c, "Loyer", "Payé", 1, 110000, day(2025, 1, 1));
    storeTx("t2", c, "Loyer", "En Attente", 2, 110000, day(2025, 2, 1));
    const auto st = opened(c);
    EXPECT_FALSE(st->loading());
    EXPECT_EQ(st->error(), "");
    const auto& ps = st->periodes();
    // Twelve rents less the paid first one leave eleven, and the unpaid deposit makes twelve.
    ASSERT_EQ(ps.size(), 12u);  // the deposit, then 2 to 12
    EXPECT_EQ(ImmoPeriodePickerState::label(ps[0]), "Caution");
    EXPECT_EQ(ImmoPeriodePickerState::secondLine(ps[0]), "Caution du contrat");
    EXPECT_EQ(st->montantText(ps[0].montant()), "300 000 FG");
    EXPECT_EQ(ImmoPeriodePickerState::label(ps[1]), "Échéance n°2 · 01/02/2025 → 28/02/2025");
    EXPECT_EQ(ImmoPeriodePickerState::secondLine(ps[1]), "Facture déjà émise (réimprimer / encaisser)");
    EXPECT_EQ(ps[1].transactionIds, QStringList{"t2"});
    // Period 3 has no stored transaction, so its line falls back to what the amount is made of.
    EXPECT_EQ(ImmoPeriodePickerState::secondLine(ps[2]), "Loyer + charges");
}

TEST_F(ImmoPeriodePickerStateTest, APeriodsSecondLineFollowsItsKindChargesAndMonths) {
    struct Case {
        const char* type;
        qint64 numero, mois, charges;
        QStringList ids;
        const char* label;
        const char* line;
    };
    // Stored ids win over the kind: the deposit with an id shows the issued-invoice line, not
    // "Caution du contrat". A number of 0 drops the "Échéance" prefix, and the month count appears
    // from two months on.
    const std::vector<Case> cases{
        {"Caution", 0, 0, 0, {"d1"}, "Caution", "Facture déjà émise (réimprimer / encaisser)"},
        {"Loyer", 3, 1, 0, {}, "Échéance n°3 · 01/03/2025 → 31/03/2025", "Loyer"},
        {"Loyer", 2, 3, 10000, {}, "Échéance n°2 · 01/03/2025 → 31/03/2025", "Loyer + charges · 3 mois"},
        {"Loyer", 0, 2, 0, {}, "01/03/2025 → 31/03/2025", "Loyer · 2 mois"},
    };
    for (const Case& k : cases) {
        ProchainePeriodePaiement p;
        p.type = k.type;
        p.numeroPeriode = k.numero;
        p.nombreMois = k.mois;
        p.montantCharges = k.charges;
        p.transactionIds = k.ids;
        // All cases share the March dates, so the "3 mois" and "2 mois" texts can only come from
        // nombreMois.
        p.periodeDebut = day(2025, 3, 1);
        p.periodeFin = day(2025, 3, 31);
        EXPECT_EQ(ImmoPeriodePickerState::label(p), k.label);
        EXPECT_EQ(ImmoPeriodePickerState::secondLine(p), k.line) << k.label;
    }
}

TEST_F(ImmoPeriodePickerStateTest, AllPaidGivesAnEmptyList) {
    ContratLocation c = lease("C1", "CTR202500001");
    store(c);
    payAll(c);
    const auto st = opened(c);
    EXPECT_TRUE(st->periodes().empty());
    EXPECT_EQ(st->error(), "");
}

TEST_F(ImmoPeriodePickerStateTest, TheFreeModeOpensOnOneMonthFromTheLeasesStart) {
    ContratLocation c = lease("C1", "CTR202500001");
    c.dateDebut = day(2025, 3, 15);
    c.dateFin = day(2026, 3, 15);
    // load() is not called: the constructor already fills the free dates and their preview.
    ImmoPeriodePickerState st(src(), shop(), c);
    EXPECT_EQ(st.debut(), QDate(2025, 3, 15));
    // One month on from 15 March is 15 April; the last day included is the one before, 14 April.
    EXPECT_EQ(st.fin(), QDate(2025, 4, 14));
    ASSERT_TRUE(st.apercu());
    EXPECT_EQ(st.apercu()->nombreMois, 1);
    EXPECT_EQ(st.apercuTitre(), "1 mois · 110 000 FG");
    EXPECT_EQ(st.apercuDetail(), "Loyer 100 000 FG + charges 10 000 FG");
    // The pickers offer the year before the start to two years after the end.
    EXPECT_EQ(st.earliest(), QDate(2024, 1, 1));
    // Both bounds fall on 1 January instead of the lease's own day: the end of 15 March 2026 gives
    // 1 January 2028.
    EXPECT_EQ(st.latest(), QDate(2028, 1, 1));
}

TEST_F(ImmoPeriodePickerStateTest, TheDefaultEndRollsAShortMonthOverFirst) {
    // 31 January plus a month is read as 31 February. With 28 days in February that is 3 March,
    // and one day less gives 2 March; in the leap year 2024 it gives 1 March. QDate::addMonths
    // would stop at the end of February instead, so it cannot replace this calculation.
    EXPECT_EQ(ImmoPeriodePickerState::finParDefaut(QDate(2025, 1, 31)), QDate(2025, 3, 2));
    EXPECT_EQ(ImmoPeriodePickerState::finParDefaut(QDate(2024, 1, 31)), QDate(2024, 3, 1));
    EXPECT_EQ(ImmoPeriodePickerState::finParDefaut(QDate(2025, 12, 1)), QDate(2025, 12, 31));
}

TEST_F(ImmoPeriodePickerStateTest, FreeDatesGiveTheirMonthsAndAmounts) {
    struct Case {
        QDate debut, fin;
        qint64 mois;
    };
    // A started month counts in full: both 5 to 20 June and the single day of 1 March count as
    // one.
    const std::vector<Case> cases{{{2025, 1, 1}, {2025, 3, 31}, 3}, {{2025, 6, 5}, {2025, 6, 20}, 1}, {{2025, 3, 1}, {2025, 3, 1}, 1}};
    ImmoPeriodePickerState st(src(), shop(), lease("C1", "CTR202500001"));
    for (const Case& k : cases) {
        // The start goes first because it can move the end. In the second case 5 June passes the
        // earlier end of 31 March and pushes it to 4 July, before setFin() puts it on 20 June.
        st.setDebut(k.debut);
        st.setFin(k.fin);
        ASSERT_TRUE(st.canConfirm());
        const std::optional<ProchainePeriodePaiement> p = st.confirmerLibre();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->nombreMois, k.mois);
        // Amounts are whole months without a daily share: sixteen days in June cost the full
        // 100,000 plus 10,000 of charges.
        EXPECT_EQ(p->montantLoyer, 100000 * k.mois);
        EXPECT_EQ(p->montantCharges, 10000 * k.mois);
        // A free period matches no scheduled due date, hence the number 0 and no transaction ids.
        EXPECT_EQ(p->numeroPeriode, 0);
        EXPECT_TRUE(p->transactionIds.isEmpty());
        EXPECT_EQ(p->periodeDebut.date(), k.debut);
        EXPECT_EQ(p->periodeFin.date(), k.fin);
    }
}

TEST_F(ImmoPeriodePickerStateTest, AStartAfterTheEndMovesTheEndAndAnEndBeforeTheStartHasNoPreview) {
    ImmoPeriodePickerState st(src(), shop(), lease("C1", "CTR202500001"));
    st.setDebut(QDate(2025, 5, 10));
    // The end was 31 January, one month from the lease's start. The new start lies beyond it, so
    // the end is worked out again: 10 June less one day.
    EXPECT_EQ(st.fin(), QDate(2025, 6, 9));
    // Unlike setDebut(), setFin() does not correct the other date; the invalid pair is kept and
    // blocks the confirmation.
    st.setFin(QDate(2025, 5, 1));
    EXPECT_EQ(st.fin(), QDate(2025, 5, 1));
    EXPECT_FALSE(st.apercu());
    EXPECT_FALSE(st.canConfirm());
    EXPECT_EQ(st.apercuTitre(), "");
    // Confirming an invalid pair returns nothing and sets the error text, so this call has to come
    // before the check of error().
    EXPECT_FALSE(st.confirmerLibre());
    EXPECT_EQ(st.error(), "La date de fin doit être après la date de début.");
    // An earlier start leaves a later end where it is.
    st.setDebut(QDate(2025, 4, 1));
    EXPECT_EQ(st.fin(), QDate(2025, 5, 1));
    EXPECT_TRUE(st.canConfirm());
}

TEST_F(ImmoPeriodePickerStateTest, AFailedReadShowsItsTextAndLeavesTheFreeModeUsable) {
    ContratLocation c = lease("C1", "CTR202500001");
    store(c);
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::PermissionDenied, "lecture refusée"), false, 1);
    const auto st = opened(c);
    EXPECT_FALSE(st->loading());
    EXPECT_EQ(st->error(), "lecture refusée");
    EXPECT_TRUE(st->periodes().empty());
    st->setMode(IppsMode::libre);
    EXPECT_NE(st->error(), "");  // kept across the modes
    // A free period needs only the lease's dates and amounts, so it can be confirmed although the
    // open periods were not read.
    EXPECT_TRUE(st->confirmerLibre());
}

TEST_F(ImmoPeriodePickerStateTest, ALeaseWithoutIdHasNoPeriodsToList) {
    // An empty id has no stored transactions to look up. The result is an empty list without an
    // error, not twelve unpaid periods.
    ContratLocation c = lease("", "CTR202500001");
    const auto st = opened(c);
    EXPECT_TRUE(st->periodes().empty());
    EXPECT_EQ(st->error(), "");
}

}  // namespace
