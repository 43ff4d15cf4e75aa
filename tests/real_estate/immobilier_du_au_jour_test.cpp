// What a lease's schedule says is owed by a day, with or without transactions written for it,
// and the lease's money summary that follows from it. No database.
#include "real_estate/contrat_location.h"
#include "real_estate/immobilier_contrat_financier_service.h"
#include "real_estate/immobilier_du_au_jour.h"
#include "real_estate/transaction_immobiliere.h"

#include <gtest/gtest.h>

namespace {

using docdb::Map;

QDateTime dajAt(int y, int m, int d, int h = 0) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

// 12 months from 01/10/2026 at 2 600 000, a deposit of 5 000 000.
ContratLocation dajLease(StatutContrat statut = StatutContrat::actif) {
    ContratLocation c;
    c.id = "C1";
    c.reference = "CTR202600001";
    c.dateDebut = dajAt(2026, 10, 1);
    c.dateFin = dajAt(2027, 9, 30);
    c.duree = 12;
    c.periodicitePaiementMois = 1;
    c.loyerMensuel = 2600000;
    c.caution = 5000000;
    c.statut = statut;
    c.boutique = Map{{"id", "B1"}};
    c.bien = Map{{"id", "P1"}, {"nom", "Villa Sow"}};
    c.locataire = Map{{"id", "A1"}, {"nom", "Bah"}};
    return c;
}

TransactionImmobiliere dajRent(qint64 numero, StatutTransaction statut, TypeTransaction type = TypeTransaction::loyer) {
    TransactionImmobiliere t;
    t.id = "T" + QString::number(numero) + QString::number(int(type));
    t.type = type;
    t.statut = statut;
    t.numeroEcheance = numero;
    t.montant = type == TypeTransaction::caution ? 5000000 : 2600000;
    t.datePrevue = dajAt(2026, 9 + int(numero), 1);
    if (statut == StatutTransaction::paye) t.datePaiement = t.datePrevue;
    return t;
}

struct DuCase {
    const char* name;
    StatutContrat statut;
    std::vector<TransactionImmobiliere> stored;
    QDateTime now;
    qint64 montantDu;
    qint64 montantEnRetard;
    qint64 cautionDue;
    size_t dues;
    size_t aVenir;
};

class DuAuJourTable : public ::testing::TestWithParam<DuCase> {};

TEST_P(DuAuJourTable, OwesWhatTheScheduleSaysByToday) {
    const DuCase& c = GetParam();
    const DuAuJour du = ImmobilierDuAuJour::compute(dajLease(c.statut), c.stored, c.now);
    EXPECT_EQ(du.montantDu, c.montantDu);
    EXPECT_EQ(du.montantEnRetard, c.montantEnRetard);
    EXPECT_EQ(du.cautionDue, c.cautionDue);
    EXPECT_EQ(du.dues.size(), c.dues);
    EXPECT_EQ(du.aVenir.size(), c.aVenir);
    EXPECT_EQ(du.echeancesPrevues.size(), c.dues + c.aVenir);
    for (const TransactionImmobiliere& t : du.echeancesPrevues) EXPECT_TRUE(t.id.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Leases, DuAuJourTable,
    ::testing::Values(
        // October paid, the deposit never: November and December passed, the deposit owed.
        DuCase{"OctoberPaidOnly", StatutContrat::actif, {dajRent(1, StatutTransaction::paye)}, dajAt(2026, 12, 25, 10),
               5000000 + 2 * 2600000, 5000000 + 2 * 2600000, 5000000, 3, 9},
        // The day a rent falls due it is due, late only from the next day.
        DuCase{"DueTodayIsNotLate", StatutContrat::actif,
               {dajRent(0, StatutTransaction::paye, TypeTransaction::caution), dajRent(1, StatutTransaction::paye)},
               dajAt(2026, 11, 1, 9), 2600000, 0, 0, 1, 10},
        // A period a stored open due date stands for is counted through that transaction only.
        DuCase{"StoredDueDateNotTwice", StatutContrat::actif,
               {dajRent(0, StatutTransaction::paye, TypeTransaction::caution), dajRent(1, StatutTransaction::paye),
                dajRent(2, StatutTransaction::enRetard)},
               dajAt(2026, 12, 25), 2600000, 2600000, 0, 1, 9},
        // Nothing yet due before the lease starts: the deposit falls due on its first day.
        DuCase{"BeforeTheStart", StatutContrat::actif, {}, dajAt(2026, 9, 20), 0, 0, 0, 0, 13},
        DuCase{"EverythingPaid", StatutContrat::actif,
               [] {
                   std::vector<TransactionImmobiliere> all{dajRent(0, StatutTransaction::paye, TypeTransaction::caution)};
                   for (qint64 n = 1; n <= 12; ++n) all.push_back(dajRent(n, StatutTransaction::paye));
                   return all;
               }(),
               dajAt(2027, 12, 1), 0, 0, 0, 0, 0},
        // A cancelled due date is owed again through the schedule...
        DuCase{"CancelledIsOwedAgain", StatutContrat::actif,
               {dajRent(0, StatutTransaction::paye, TypeTransaction::caution), dajRent(1, StatutTransaction::annule)},
               dajAt(2026, 10, 15), 2600000, 2600000, 0, 1, 11},
        // ...but a terminated lease owes nothing more through it.
        DuCase{"TerminatedOwesNothing", StatutContrat::resilie, {dajRent(1, StatutTransaction::paye)}, dajAt(2026, 12, 25), 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DuAuJourTest, TheLeaseSummaryCountsTheScheduleNotOnlyWhatWasWritten) {
    const ContratLocation lease = dajLease();
    const QDateTime now = dajAt(2026, 12, 25, 10);
    const std::vector<TransactionImmobiliere> stored{dajRent(1, StatutTransaction::paye)};
    const ContratFinancierState f =
        ImmobilierContratFinancierService::compute(ImmobilierDuAuJour::avecEcheancesPrevues(lease, stored, now), now);
    EXPECT_EQ(f.totalContractuel, 12 * 2600000 + 5000000);
    EXPECT_EQ(f.totalPaye, 2600000);
    EXPECT_EQ(f.totalDu, 2 * 2600000 + 5000000);
    EXPECT_EQ(f.totalEnRetard, 2 * 2600000 + 5000000);
    EXPECT_EQ(f.totalAVenir, 9 * 2600000);
    EXPECT_EQ(f.nombreEcheances, 12);
    EXPECT_EQ(f.nombreEcheancesPayees, 1);
    ASSERT_TRUE(f.prochaineEcheance);
    EXPECT_EQ(*f.prochaineEcheance, dajAt(2027, 1, 1));

    // The late periods carry what a reminder needs: the tenant, the property and the amount.
    const std::vector<TransactionImmobiliere> late = ImmobilierDuAuJour::compute(lease, stored, now).enRetard();
    ASSERT_EQ(late.size(), 3u);
    EXPECT_EQ(late[0].type, TypeTransaction::caution);
    EXPECT_EQ(late[1].datePrevue, dajAt(2026, 11, 1));
    EXPECT_EQ(late[1].contratId(), "C1");
    EXPECT_EQ(late[1].locataire.value("nom").toString(), "Bah");
}

}  // namespace
