// The payment form without its widgets: the leases offered and the period proposed, the rows
// shown of a period, the save through the payment service and the failed reads with their retry.
#include "immo_paiement_fixture.h"

#include "real_estate/immo_paiement_form_state.h"
#include "real_estate/immobilier_echeance_service.h"
#include "support/faulty_client.h"

#include <gtest/gtest.h>

namespace {

using IpfsKind = ImmoPaiementFormState::Outcome::Kind;

// Each test stores its leases and transactions before opening the state, because opened() runs the
// first load at once. The fixture's clock stands at 5 March 2025, and the default payment date is
// checked against it.
class ImmoPaiementFormStateTest : public ImmoPaiementFixture {
protected:
    // Waits for load() to finish, so the lease list and any proposed period are settled when the
    // state is returned. It uses src(), not sources(), because save() needs the sale writer.
    // Without an initial lease the form opens as it does from the list, with nothing chosen.
    std::unique_ptr<ImmoPaiementFormState> opened(std::optional<ContratLocation> initial = std::nullopt) {
        auto st = std::make_unique<ImmoPaiementFormState>(src(), shop(), initial);
        await(st->load());
        return st;
    }
    // Flattens the rows to "label: value", so one comparison covers their texts, their number and
    // their order.
    static QStringList rows(const ImmoPaiementFormState& st) {
        QStringList out;
        for (const auto& l : st.lignesPeriode()) out << l.label + ": " + l.valeur;
        return out;
    }
    // Builds a free period through the service directly, without the picker. Both dates are taken
    // at midnight and both belong to the period: 1 to 31 January is one month.
    static ProchainePeriodePaiement libre(const ContratLocation& c, QDate from, QDate to) {
        return ImmobilierEcheanceService::buildPeriodeLibre(c, QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0)));
    }
};

TEST_F(ImmoPaiementFormStateTest, FromTheListNothingIsSelectedUntilALeaseIsChosen) {
    const ContratLocation c1 = lease("C1", "CTR202500001");
    ContratLocation c2 = lease("C2", "CTR202500002");
    // One month newer than C1, which lease() dates 1 January 2025, so C2 has to be listed first
    // although it is stored second.
    c2.dateCreation = day(2025, 2, 1);
    c2.locataire = docdb::Map{{"id", "A2"}, {"nom", "Diallo"}};
    store(c1);
    store(c2);
    const auto st = opened();
    EXPECT_FALSE(st->contratsLoading());
    ASSERT_EQ(st->contrats().size(), 2u);
    // The newest first, a missing first name read as empty.
    EXPECT_EQ(ImmoPaiementFormState::contratLabel(st->contrats()[0]), "CTR202500002 — Villa Sow —  Diallo");
    EXPECT_EQ(ImmoPaiementFormState::contratLabel(st->contrats()[1]), "CTR202500001 — Villa Sow — Awa Bah");
    EXPECT_FALSE(st->contrat());
    EXPECT_FALSE(st->periode());
    // The footer is held back whenever there is no period to pay, not just while a read or a save
    // is running.
    EXPECT_TRUE(st->footerBusy());
    await(st->selectContrat("C1"));
    ASSERT_TRUE(st->periode());
    // C1 has no deposit and no stored transaction, so the proposal starts at the first rent
    // period.
    EXPECT_EQ(st->periode()->numeroPeriode, 1);
    EXPECT_FALSE(st->footerBusy());
    // An empty id is the way to unselect: it drops the lease together with its period.
    await(st->selectContrat(""));
    EXPECT_FALSE(st->contrat());
    EXPECT_FALSE(st->periode());
    EXPECT_TRUE(st->footerBusy());
}

TEST_F(ImmoPaiementFormStateTest, OpenedWithALeaseItsFirstOpenPeriodIsProposed) {
    const ContratLocation c = lease("C1", "CTR202500001");
    store(c);
    storeTx("t1", c, "Loyer", "Payé", 1, 110000, day(2025, 1, 1));
    const auto st = opened(c);
    ASSERT_TRUE(st->contrat());
    EXPECT_EQ(st->contrat()->id, "C1");
    ASSERT_TRUE(st->periode());
    // Period 1 is paid by t1, so the proposal moves on one month, to 1 to 28 February.
    EXPECT_EQ(st->periode()->numeroPeriode, 2);
    EXPECT_EQ(rows(*st), (QStringList{"Type: Loyer + charges", "Échéance n°: 2", "Période: 01/02/2025 → 28/02/2025"}));
    // Rent and charges are paid together: 100,000 + 10,000 = 110,000.
    EXPECT_EQ(st->montantText(), "110 000 FG");
    EXPECT_EQ(st->periodeLabel(), "01/02/2025 au 28/02/2025");
    EXPECT_EQ(st->datePaiement(), QDate(2025, 3, 5));
    EXPECT_EQ(st->mode(), "Espèces");
}

TEST_F(ImmoPaiementFormStateTest, WithoutAnyActiveLeaseNothingCanBeRecorded) {
    ContratLocation ended = lease("C1", "CTR202500001");
    ended.statut = StatutContrat::expire;
    store(ended);
    const auto st = opened(ended);
    // Passing an ended lease does not lift the block when that lease has nothing left to pay and
    // no active lease exists beside it.
    EXPECT_TRUE(st->sansContratActif());
    EXPECT_FALSE(st->periode());
    EXPECT_TRUE(st->footerBusy());
}

TEST_F(ImmoPaiementFormStateTest, AnEndedLeaseGivenComesFirstAndKeepsItsPeriod) {
    ContratLocation ended = lease("C1", "CTR202500001");
    ended.statut = StatutContrat::expire;
    store(ended);
    store(lease("C2", "CTR202500002"));
    // Periods 1 and 2 are paid and period 3 is late. The late one is what remains due, and its
    // stored id has to travel with the period so that a payment settles t3 instead of creating a
    // second transaction.
    storeTx("t3", ended, "Loyer", "En Retard", 3, 110000, day(2025, 3, 1));
    storeTx("t1", ended, "Loyer", "Payé", 1, 110000, day(2025, 1, 1));
    storeTx("t2", ended, "Loyer", "Payé", 2, 110000, day(2025, 2, 1));
    const auto st = opened(ended);
    EXPECT_FALSE(st->sansContratActif());
    ASSERT_EQ(st->contrats().size(), 2u);
    // Both leases carry the same creation date, so it is the lease given at opening that decides
    // who comes first.
    EXPECT_EQ(st->contrats()[0].id, "C1");
    EXPECT_EQ(st->contrat()->id, "C1");
    ASSERT_TRUE(st->periode());
    EXPECT_EQ(st->periode()->transactionIds, QStringList{"t3"});
}

TEST_F(ImmoPaiementFormStateTest, TheRowsOfAPeriodFollowItsKindNumberAndMonths) {
    const ContratLocation c = lease("C1", "CTR202500001", 300000);
    store(c);
    const auto st = opened(c);
    ASSERT_TRUE(st->periode());
    // A deposit has neither a number nor dates, so its type is the single row.
    EXPECT_EQ(rows(*st), QStringList{"Type: Caution"});
    EXPECT_EQ(st->montantText(), "300 000 FG");
    EXPECT_EQ(st->periodeLabel(), "Caution");

    // Used just to build a period; the form keeps the lease with charges. The "Loyer" row expected
    // below therefore proves that the type is read from the period's own amounts, not from the
    // selected lease.
    ContratLocation sansCharges = c;
    sansCharges.chargesMensuelles = 0;
    struct Case {
        ProchainePeriodePaiement p;
        QStringList rows;
        QString label;
    };
    // January to March counts three months and gets the "(3 mois)" suffix. 5 to 20 June counts as
    // one month and gets none. Neither free period shows a number row.
    const std::vector<Case> cases{
        {libre(c, {2025, 1, 1}, {2025, 3, 31}), {"Type: Loyer + charges", "Période: 01/01/2025 → 31/03/2025 (3 mois)"},
         "01/01/2025 au 31/03/2025"},
        {libre(sansCharges, {2025, 6, 5}, {2025, 6, 20}), {"Type: Loyer", "Période: 05/06/2025 → 20/06/2025"}, "05/06/2025 au 20/06/2025"},
    };
    for (const Case& k : cases) {
        st->setPeriode(k.p);
        EXPECT_EQ(rows(*st), k.rows);
        EXPECT_EQ(st->periodeLabel(), k.label);
    }
}

TEST_F(ImmoPaiementFormStateTest, AllPaidLeavesNothingToSaveUntilAFreePeriodIsChosen) {
    const ContratLocation c = lease("C1", "CTR202500001");
    store(c);
    payAll(c);
    const auto st = opened(c);
    EXPECT_FALSE(st->periode());
    // Having nothing left to pay is not a failure, so the error text stays empty and only the
    // footer tells the user.
    EXPECT_EQ(st->periodeError(), "");
    EXPECT_TRUE(st->footerBusy());
    ImmoRecordingRecu vue;
    // save() checks the period itself and does not rely on the disabled footer; it returns before
    // any sheet is shown.
    const ImmoPaiementFormState::Outcome refused = await(st->save(vue));
    EXPECT_EQ(refused.kind, IpfsKind::failed);
    EXPECT_EQ(refused.title, "Période requise");
    EXPECT_EQ(vue.sheets, 0);
    // January 2026 lies after the twelve paid periods, yet a free period is enough to open the
    // footer again.
    st->setPeriode(libre(c, {2026, 1, 1}, {2026, 1, 31}));
    EXPECT_FALSE(st->footerBusy());
}

TEST_F(ImmoPaiementFormStateTest, ChangingTheLeaseReplacesTheChosenPeriod) {
    const ContratLocation c1 = lease("C1", "CTR202500001");
    store(c1);
    store(lease("C2", "CTR202500002", 250000));
    const auto st = opened(c1);
    st->setPeriode(libre(c1, {2025, 5, 1}, {2025, 7, 31}));
    // The free May to July period belonged to C1. Choosing C2 has to discard it, or C1's dates and
    // amount would be paid on C2; C2's unpaid deposit takes its place.
    await(st->selectContrat("C2"));
    ASSERT_TRUE(st->periode());
    EXPECT_TRUE(st->periode()->estCaution());
    EXPECT_EQ(st->periode()->montant(), 250000);
}

TEST_F(ImmoPaiementFormStateTest, SavingRecordsTheModeLeftAsItWasAndSaysWhatBecameOfTheInvoice) {
    const ContratLocation c = lease("C1", "CTR202500001");
    store(c);
    storeTx("t1", c, "Loyer", "En Attente", 1, 110000, day(2025, 1, 1));
    {
        const auto st = opened(c);
        // The proposal points at the pending t1, which makes the save below an update of that
        // transaction.
        ASSERT_EQ(st->periode()->transactionIds, QStringList{"t1"});
        ImmoRecordingRecu vue;
        const ImmoPaiementFormState::Outcome out = await(st->save(vue));
        ASSERT_EQ(out.kind, IpfsKind::saved) << out.message.toStdString();
        EXPECT_EQ(out.title, "Paiement enregistré");
        EXPECT_EQ(out.message, "La facture a été marquée comme payée.");
        EXPECT_EQ(vue.sheets, 1);
        EXPECT_FALSE(st->saving());
    }
    const std::vector<docdb::Map> after = transactionsOf("C1");
    // Still one transaction: t1 was marked paid and no new one was added beside it.
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].value("statut").toString(), "Payé");
    // setMode() was not called, so the form's default mode is what gets written.
    EXPECT_EQ(after[0].value("mode_paiement").toString(), "Espèces");

    const auto st = opened(c);
    // June has no stored transaction, so this save takes the other path: it creates one, and the
    // message changes accordingly.
    st->setPeriode(libre(c, {2025, 6, 1}, {2025, 6, 30}));
    st->setMode("Virement");
    st->setRemarques("Juin");
    ImmoRecordingRecu vue;
    const ImmoPaiementFormState::Outcome out = await(st->save(vue));
    ASSERT_EQ(out.kind, IpfsKind::saved) << out.message.toStdString();
    EXPECT_EQ(out.message, "La facture est prête à imprimer ou télécharger (hors caisse).");
    bool found = false;
    // t1 was paid in "Espèces", so the mode is enough to pick out the newly created transaction.
    for (const docdb::Map& t : transactionsOf("C1"))
        if (t.value("mode_paiement").toString() == "Virement") {
            found = true;
            EXPECT_EQ(t.value("remarques").toString(), "Juin");
            EXPECT_EQ(t.value("montant").toInt(), 110000);
        }
    EXPECT_TRUE(found);
}

TEST_F(ImmoPaiementFormStateTest, ARefusedPaymentKeepsTheFormAsItWas) {
    const ContratLocation c = lease("C1", "CTR202500001");
    store(c);
    // This right is enough to read the lease and its period, so the refusal comes from the save
    // and not from the opening.
    signInWith({"consulterContrats"});
    const auto st = opened(c);
    ASSERT_TRUE(st->periode());
    ImmoRecordingRecu vue;
    const ImmoPaiementFormState::Outcome out = await(st->save(vue));
    EXPECT_EQ(out.kind, IpfsKind::failed);
    EXPECT_EQ(out.title, "Erreur");
    EXPECT_EQ(out.message, "Permission refusée.");
    EXPECT_FALSE(st->saving());
    // The period survives the refusal, so the user can try again without choosing it anew.
    EXPECT_TRUE(st->periode());
    EXPECT_TRUE(transactionsOf("C1").empty());
}

TEST_F(ImmoPaiementFormStateTest, FailedReadsShowTheirTextAndReadAgainOnRetry) {
    const ContratLocation c = lease("C1", "CTR202500001");
    store(c);
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::PermissionDenied, "lecture refusée"));
    const auto st = opened(c);
    EXPECT_FALSE(st->contratsLoading());
    EXPECT_EQ(st->contratsError(), "lecture refusée");
    // A list that could not be read must not be taken for a shop without active leases.
    EXPECT_FALSE(st->sansContratActif());
    world.faulty->clearFailure(docdb::FaultyClient::Kind::QueryRead);
    // load() doubles as the retry: it clears the error and proposes the period of the lease given
    // at opening.
    await(st->load());
    EXPECT_EQ(st->contratsError(), "");
    ASSERT_TRUE(st->periode());

    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::PermissionDenied, "lecture refusée"));
    // Reads the period alone. A failure removes the period already proposed, so an outdated one
    // cannot be paid, and its text goes to periodeError().
    await(st->reloadPeriode());
    EXPECT_FALSE(st->periodeLoading());
    EXPECT_EQ(st->periodeError(), "lecture refusée");
    EXPECT_FALSE(st->periode());
    EXPECT_TRUE(st->footerBusy());
    world.faulty->clearFailure(docdb::FaultyClient::Kind::QueryRead);
    await(st->reloadPeriode());
    EXPECT_EQ(st->periodeError(), "");
    EXPECT_TRUE(st->periode());
}

TEST_F(ImmoPaiementFormStateTest, APeriodReadForALeaseNoLongerChosenIsDropped) {
    store(lease("C1", "CTR202500001"));
    store(lease("C2", "CTR202500002", 250000));
    const auto st = opened();
    // Set after opening, so that the first load is not slowed and only the period reads overlap.
    world.faulty->setLatency(docdb::FaultyClient::Kind::QueryRead, 200);
    // Not awaited: the task runs up to its pending read, and the selection can change while that
    // read is under way.
    auto first = st->selectContrat("C1");
    ASSERT_TRUE(st->periodeLoading());
    auto cleared = st->selectContrat("");
    // The outdated answer has to arrive before the checks, otherwise they would pass without
    // testing that it is dropped.
    ASSERT_TRUE(waitUntil(world.clock, 50, [&] { return first.isReady(); }, "the first lease's read"));
    EXPECT_FALSE(st->contrat());
    EXPECT_FALSE(st->periode());
    EXPECT_FALSE(st->periodeLoading());

    // Two reads are now pending at once. C1 would propose a rent of 110,000 and C2 a deposit of
    // 250,000, so the amount shows whose answer was kept.
    auto again = st->selectContrat("C1");
    auto other = st->selectContrat("C2");
    ASSERT_TRUE(waitUntil(world.clock, 50, [&] { return again.isReady() && other.isReady(); }, "both reads"));
    ASSERT_TRUE(st->periode());
    EXPECT_EQ(st->periode()->montant(), 250000);  // C2's deposit, whichever read ended last
}

}  // namespace
