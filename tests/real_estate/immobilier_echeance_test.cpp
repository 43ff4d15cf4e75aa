// A lease's billable periods from its dates and transactions, the writes that stand for them,
// and the lease's money summary.
#include "real_estate_fixture.h"

#include "real_estate/contrat_location.h"
#include "real_estate/immo_errors.h"
#include "real_estate/immobilier_contrat_financier_service.h"
#include "real_estate/immobilier_echeance_service.h"
#include "real_estate/transaction_immobiliere.h"
#include "support/faulty_client.h"

#include <gtest/gtest.h>

namespace {

using docdb::Map;
using docdb::Value;
using Ech = ImmobilierEcheanceService;
namespace Fin = ImmobilierContratFinancierService;

// Midnight local time. Due dates are compared for equality below, so expected values built here
// match only when the code under test also lands on midnight.
QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// Rent of 100000 and charges of 10000 a month, so a three-month period is worth 330000. With
// caution left at 0 the schedule has no deposit period. The helper sets no dateFin: the periods
// expected below follow from the start, duree and freq.
ContratLocation lease(qint64 duree, qint64 freq, qint64 caution = 0, QDateTime start = at(2025, 1, 1)) {
    ContratLocation c;
    c.id = "C1";
    c.reference = "CTR202500001";
    c.dateDebut = start;
    c.duree = duree;
    c.periodicitePaiementMois = freq;
    c.loyerMensuel = 100000;
    c.chargesMensuelles = 10000;
    c.caution = caution;
    c.boutique = Map{{"id", "B1"}};
    c.bien = Map{{"id", "P1"}, {"nom", "Villa Sow"}};
    c.locataire = Map{{"id", "A1"}, {"nom", "Bah"}};
    return c;
}

// An empty numero stands for a transaction tied to no period number, and the deposits below are
// given 0. datePaiement is left unset even for a paid one, so in these tests payment is told by
// statut alone.
TransactionImmobiliere tx(const QString& id, TypeTransaction type, StatutTransaction statut, qint64 montant,
                          std::optional<qint64> numero, QDateTime due = at(2025, 1, 1)) {
    TransactionImmobiliere t;
    t.id = id;
    t.type = type;
    t.statut = statut;
    t.montant = montant;
    t.numeroEcheance = numero;
    t.datePrevue = due;
    return t;
}

// Keeps the order of the periods, so comparing the result checks both which periods remain and how
// they are sorted. The deposit period shows up as 0 and rent periods count from 1.
QList<qint64> numbers(const std::vector<ProchainePeriodePaiement>& ps) {
    QList<qint64> out;
    for (const auto& p : ps) out << p.numeroPeriode;
    return out;
}

TEST(ImmobilierScheduleTest, PeriodsFollowDurationAndFrequency) {
    struct Case {
        qint64 duree, freq;
        QList<qint64> months;
    };
    // A last period shorter than the frequency keeps only the months left: 10 months by 3 gives 3
    // + 3 + 3 + 1. A duration of 0 gives no period, and a frequency of 0 is treated as monthly, so
    // 3 months give three periods.
    for (const Case& c : {Case{12, 3, {3, 3, 3, 3}}, Case{10, 3, {3, 3, 3, 1}}, Case{0, 3, {}}, Case{3, 0, {1, 1, 1}}}) {
        const auto ps = Ech::listPeriodesFacturablesFromTransactions(lease(c.duree, c.freq), {});
        QList<qint64> months;
        for (const auto& p : ps) {
            months << p.nombreMois;
            // Amounts are the monthly figures times the months in the period, not times the
            // frequency: the last period of the 10-month lease is 100000 of rent and 10000 of
            // charges.
            EXPECT_EQ(p.montantLoyer, 100000 * p.nombreMois);
            EXPECT_EQ(p.montantCharges, 10000 * p.nombreMois);
            EXPECT_TRUE(p.transactionIds.isEmpty());
        }
        EXPECT_EQ(months, c.months) << c.duree << "/" << c.freq;
    }
    const auto ps = Ech::listPeriodesFacturablesFromTransactions(lease(12, 3), {});
    EXPECT_EQ(numbers(ps), (QList<qint64>{1, 2, 3, 4}));
}

// 31 January plus one month is expected to overflow February, which has 28 days in 2025, into 3
// March. QDateTime::addMonths would stop at 28 February instead, so replacing the date arithmetic
// with it breaks these dates.
TEST(ImmobilierScheduleTest, DatesRollPastTheEndOfTheMonth) {
    const auto ps = Ech::listPeriodesFacturablesFromTransactions(lease(12, 1, 0, at(2025, 1, 31)), {});
    ASSERT_GE(ps.size(), 3u);
    EXPECT_EQ(ps[0].dateEcheance, at(2025, 1, 31));
    // A period ends the day before the next one starts, here 3 March less one day.
    EXPECT_EQ(ps[0].periodeFin, at(2025, 3, 2));
    EXPECT_EQ(ps[1].dateEcheance, at(2025, 3, 3));
    EXPECT_EQ(ps[1].periodeFin, at(2025, 3, 30));
    // Back on the 31st: the third start is counted as two months from the lease's start, not one
    // month from the second start of 3 March, so the overflow does not carry from period to
    // period.
    EXPECT_EQ(ps[2].dateEcheance, at(2025, 3, 31));
}

TEST(ImmobilierScheduleTest, TheDepositFollowsItsTransactions) {
    const ContratLocation c = lease(12, 3, 300000);
    // A deposit transaction carries number 0, the same number as the deposit period it settles.
    const auto caution = [](StatutTransaction s) { return tx("D1", TypeTransaction::caution, s, 300000, 0); };
    EXPECT_EQ(numbers(Ech::listPeriodesFacturablesFromTransactions(c, {caution(StatutTransaction::paye)})), (QList<qint64>{1, 2, 3, 4}));
    // Once cancelled, the deposit is billable again at the lease's own amount, with no transaction
    // id, so paying it means writing a new transaction. A pending one stays linked through its id.
    auto cancelled = Ech::listPeriodesFacturablesFromTransactions(c, {caution(StatutTransaction::annule)});
    ASSERT_EQ(cancelled.front().type, "Caution");
    EXPECT_TRUE(cancelled.front().transactionIds.isEmpty());
    EXPECT_EQ(cancelled.front().montantLoyer, 300000);
    auto pending = Ech::listPeriodesFacturablesFromTransactions(c, {caution(StatutTransaction::enAttente)});
    EXPECT_EQ(pending.front().transactionIds, QStringList{"D1"});

    // A paid rent removes only its own number, even when earlier periods are still open. The
    // deposit, number 0, sorts first and is therefore the next period to pay.
    const std::vector<TransactionImmobiliere> second{tx("T2", TypeTransaction::loyer, StatutTransaction::paye, 330000, 2)};
    EXPECT_EQ(numbers(Ech::listPeriodesFacturablesFromTransactions(c, second)), (QList<qint64>{0, 1, 3, 4}));
    EXPECT_EQ(Ech::computeProchainePeriodeFromTransactions(c, second)->type, "Caution");
    // A lease without an id gets no next period at all, even though its dates and amounts would
    // produce one.
    ContratLocation noId = c;
    noId.id.clear();
    EXPECT_FALSE(Ech::computeProchainePeriodeFromTransactions(noId, {}));
}

TEST(ImmobilierScheduleTest, OpenDueDatesKeepTheirAmountsAndIds) {
    // The stored amounts win over the schedule, which would give 300000 of rent and 30000 of
    // charges for these three months. Rent and charges of one number merge into a single period
    // that takes the earlier of the two due dates, 2 January.
    const std::vector<TransactionImmobiliere> ts{
        tx("L", TypeTransaction::loyer, StatutTransaction::enAttente, 100000, 1, at(2025, 1, 5)),
        tx("C", TypeTransaction::charges, StatutTransaction::enRetard, 20000, 1, at(2025, 1, 2)),
    };
    const auto p = Ech::listPeriodesFacturablesFromTransactions(lease(12, 3), ts).front();
    EXPECT_EQ(p.montantLoyer, 100000);
    EXPECT_EQ(p.montantCharges, 20000);
    EXPECT_EQ(p.dateEcheance, at(2025, 1, 2));
    EXPECT_EQ(p.transactionIds, (QStringList{"C", "L"}));
}

TEST(ImmobilierScheduleTest, AFreePeriodCountsTheMonthsItReaches) {
    struct Case {
        QDate from, to;
        qint64 months;
    };
    // Both ends are included. From 15 January, 14 February completes one month and 15 February
    // already opens a second, billed in full. A single day also counts as one month.
    for (const Case& c : {Case{{2025, 1, 15}, {2025, 2, 14}, 1}, Case{{2025, 3, 1}, {2025, 3, 1}, 1}, Case{{2025, 1, 1}, {2025, 3, 31}, 3},
                          Case{{2025, 6, 5}, {2025, 6, 20}, 1}, Case{{2025, 1, 15}, {2025, 2, 15}, 2}}) {
        // The times of day are there to be dropped: 09:30 on the first day must come back as
        // midnight, and 18:00 on the last must not add a month.
        const auto p = Ech::buildPeriodeLibre(lease(12, 1), QDateTime(c.from, QTime(9, 30)), QDateTime(c.to, QTime(18, 0)));
        EXPECT_EQ(p.nombreMois, c.months) << c.from.toString().toStdString() << " " << c.to.toString().toStdString();
        EXPECT_EQ(p.numeroPeriode, 0);
        EXPECT_EQ(p.montantLoyer, 100000 * c.months);
        EXPECT_EQ(p.periodeDebut, QDateTime(c.from, QTime(0, 0)));
    }
    // An end one day before the start is refused with a translatable error, whereas equal dates
    // are accepted above.
    try {
        Ech::buildPeriodeLibre(lease(12, 1), at(2025, 3, 10), at(2025, 3, 9));
        FAIL();
    } catch (const dorvik::Error& e) {
        EXPECT_EQ(e.translationKey(), Ech::fausseFin);
    }
}

TEST(ImmobilierMoneyStateTest, NoTransactionsGiveZeros) {
    const auto s = Fin::compute({}, at(2025, 3, 5));
    EXPECT_EQ(s.totalContractuel + s.totalPaye + s.totalDu + s.totalAVenir + s.totalEnRetard + s.soldeLocataire, 0);
    EXPECT_EQ(s.nombreEcheances, 0);
    EXPECT_FALSE(s.prochaineEcheance);
}

TEST(ImmobilierMoneyStateTest, TheFiguresOfALease) {
    const QDateTime now(QDate(2025, 3, 5), QTime(10, 0));
    const std::vector<TransactionImmobiliere> ts{
        tx("1", TypeTransaction::loyer, StatutTransaction::paye, 100000, 1, at(2025, 2, 5)),
        tx("2", TypeTransaction::loyer, StatutTransaction::enAttente, 100000, 2, at(2025, 3, 5)),
        tx("3", TypeTransaction::loyer, StatutTransaction::enAttente, 100000, 3, at(2025, 4, 5)),
        tx("D", TypeTransaction::caution, StatutTransaction::enAttente, 300000, 0, at(2025, 1, 5)),
        tx("X", TypeTransaction::caution, StatutTransaction::annule, 999999, 0, at(2025, 1, 5)),
        // Paid in advance: paid, not to come.
        tx("4", TypeTransaction::loyer, StatutTransaction::paye, 50000, 4, at(2025, 5, 5)),
    };
    const auto s = Fin::compute(ts, now);
    // 300000 of numbered rents, 300000 of deposit and 50000 paid in advance. The cancelled 999999
    // is left out of every figure checked here.
    EXPECT_EQ(s.totalContractuel, 650000);
    EXPECT_EQ(s.totalPaye, 150000);
    // The rent of 5 March and the deposit. Due dates are compared with the current instant: a rent
    // due at midnight is already owed, and counted late in the next figure, at 10:00 the same day.
    EXPECT_EQ(s.totalDu, 400000);
    EXPECT_EQ(s.totalEnRetard, 400000);
    EXPECT_EQ(s.totalAVenir, 100000);
    // Not 5 March, which has already fallen due, nor 5 May, which is paid.
    EXPECT_EQ(s.prochaineEcheance, at(2025, 4, 5));
    EXPECT_EQ(s.montantProchaineEcheance, 100000);
    // Rents 1 to 4. The deposit adds to the amounts but is not counted as a due date, here or
    // among the paid ones.
    EXPECT_EQ(s.nombreEcheances, 4);
    EXPECT_EQ(s.nombreEcheancesPayees, 2);
    // The rent behind by 50 000, and the deposit due and unpaid owed as well.
    EXPECT_EQ(s.soldeLocataire, -350000);

    // A deposit paid is no advance on the rent.
    EXPECT_EQ(Fin::compute({tx("D", TypeTransaction::caution, StatutTransaction::paye, 300000, 0, at(2025, 1, 5))}, now).soldeLocataire, 0);
}

TEST(ImmobilierMoneyStateTest, GroupsByNumberOrDueInstant) {
    const QDateTime now(QDate(2025, 3, 5), QTime(10, 0));
    // A regrouped and paid period is paid, not cancelled.
    const std::vector<TransactionImmobiliere> regrouped{
        tx("a", TypeTransaction::loyer, StatutTransaction::annule, 100000, 1, at(2025, 1, 1)),
        tx("b", TypeTransaction::charges, StatutTransaction::annule, 20000, 1, at(2025, 1, 1)),
        tx("c", TypeTransaction::loyer, StatutTransaction::paye, 120000, 1, at(2025, 1, 1)),
        tx("n1", TypeTransaction::loyer, StatutTransaction::enAttente, 1000, std::nullopt, at(2025, 6, 1)),
        tx("n2", TypeTransaction::charges, StatutTransaction::enAttente, 500, std::nullopt, at(2025, 6, 1)),
        tx("z", TypeTransaction::loyer, StatutTransaction::annule, 7000, 9, at(2025, 7, 1)),
    };
    // Number 1 gathers three transactions, but only the paid 120000 counts towards its total, not
    // the cancelled 100000 and 20000 it replaced. n1 and n2 have no number and meet through their
    // shared due instant: 1000 + 500.
    const auto groups = Fin::groupEcheances(regrouped, now);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].statut, StatutTransaction::paye);
    EXPECT_EQ(groups[0].montantTotal, 120000);
    EXPECT_EQ(groups[1].montantTotal, 1500);
    // A group holding nothing but cancelled transactions is still listed, as cancelled, while
    // nombreEcheances below leaves it out.
    EXPECT_EQ(groups[2].statut, StatutTransaction::annule);
    const auto s = Fin::compute(regrouped, now);
    EXPECT_EQ(s.totalPaye, 120000);
    EXPECT_EQ(s.nombreEcheances, 2);
}

// ---- Writes ----

class ImmobilierScheduleWritesTest : public RealEstateFixture {
protected:
    // Mid-morning rather than midnight, so a due date of the same day is past as an instant yet
    // not late by the day, which the sweep test relies on.
    ImmobilierScheduleWritesTest() { world.clock.setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0))); }
    Ech service{sources()};
    // Four rent periods plus a deposit. While the deposit is unpaid it sits at index 0 of the
    // billable periods, and rent number 1 at index 1.
    ContratLocation c = [] {
        ContratLocation l = lease(12, 3, 300000);
        return l;
    }();
    // Writes the stored form directly, with its field names and French labels, bypassing the
    // service. Calling it again with the same id changes the status of an existing due date, as a
    // change made elsewhere would.
    void put(const QString& id, const QString& type, const QString& statut, qint64 montant, qint64 numero, QDateTime due) {
        await(world.db().doc("transactions_immobilieres/" + id)
                  .set(Map{{"contrat", Map{{"id", "C1"}}}, {"boutique", Map{{"id", "B1"}}}, {"type", type}, {"statut", statut},
                           {"montant", montant}, {"numero_echeance", numero}, {"date_prevue", due}, {"reference", "R" + id}}));
    }
    // Reads the database, not the object a call returned, so it shows what was really stored.
    QString statutOf(const QString& id) { return field("transactions_immobilieres/" + id, "statut").toString(); }
};

TEST_F(ImmobilierScheduleWritesTest, RegroupingCancelsTheOpenDueDatesAndPaysOne) {
    put("L", "Loyer", "En Attente", 100000, 1, at(2025, 1, 1));
    put("C", "Charges", "En Attente", 20000, 1, at(2025, 1, 1));
    auto periods = await(service.listPeriodesFacturables(c));
    ASSERT_EQ(periods[1].transactionIds.size(), 2);

    // Without the server no reference is drawn and the due dates stay open.
    world.faulty->setReachable(false);
    // The refusal has to come before any due date is cancelled; otherwise the period would lose
    // its open transactions without gaining a paid one.
    EXPECT_EQ(refusalText([&] { await(service.creerEtPayerProchaine(shop(), c, world.clock.now(), "Espèces", periods[1], {})); }),
              ImmoErrors::referenceIndisponible);
    // Reconnecting and settling before reading matters: a cancellation left queued while offline
    // would land now and show up in the two checks below.
    world.faulty->setReachable(true);
    settleWrites();
    EXPECT_EQ(statutOf("L"), "En Attente");
    EXPECT_EQ(statutOf("C"), "En Attente");

    // Two open transactions cannot both become the payment, so both are cancelled and a new one is
    // written for their sum, 100000 + 20000. The period then leaves the billable list and the
    // deposit, still unpaid, stays.
    const TransactionImmobiliere paid = await(service.creerEtPayerProchaine(shop(), c, world.clock.now(), "Espèces", periods[1], {}));
    settleWrites();
    EXPECT_EQ(statutOf("L"), "Annulé");
    EXPECT_EQ(statutOf("C"), "Annulé");
    EXPECT_EQ(statutOf(paid.id), "Payé");
    EXPECT_EQ(field("transactions_immobilieres/" + paid.id, "montant"), Value(qint64(120000)));
    EXPECT_EQ(numbers(await(service.listPeriodesFacturables(c))), (QList<qint64>{0, 2, 3, 4}));
}

TEST_F(ImmobilierScheduleWritesTest, ADepositIsPaidOnceAndACancelledDueDateIsLeft) {
    auto deposit = await(service.listPeriodesFacturables(c)).front();
    const TransactionImmobiliere first = await(service.creerEtPayerProchaine(shop(), c, world.clock.now(), "Espèces", deposit, {}));
    settleWrites();
    // Mimics a caller still holding the deposit period after it was paid. The service must look at
    // the stored status rather than trust the period it is handed, and the first payment mode must
    // survive the refused second attempt.
    deposit.transactionIds = {first.id};
    EXPECT_EQ(refusalText([&] { await(service.creerEtPayerProchaine(shop(), c, world.clock.now(), "Chèque", deposit, {})); }),
              Ech::dejaPayee);
    EXPECT_EQ(field("transactions_immobilieres/" + first.id, "mode_paiement"), Value("Espèces"));

    put("S", "Loyer", "En Attente", 330000, 1, at(2025, 1, 1));
    auto period = await(service.listPeriodesFacturables(c)).front();
    ASSERT_EQ(period.transactionIds, QStringList{"S"});
    // The due date is cancelled after the period was read, so the period still names S. Paying
    // must not bring S back to life: a new transaction is written under the same period number, 1.
    put("S", "Loyer", "Annulé", 330000, 1, at(2025, 1, 1));
    const TransactionImmobiliere paid = await(service.creerEtPayerProchaine(shop(), c, world.clock.now(), "Espèces", period, {}));
    settleWrites();
    EXPECT_NE(paid.id, "S");
    EXPECT_EQ(statutOf("S"), "Annulé");
    EXPECT_EQ(field("transactions_immobilieres/" + paid.id, "numero_echeance"), Value(qint64(1)));
}

TEST_F(ImmobilierScheduleWritesTest, TheLateSweepMarksYesterdayAndWritesInBatchesOf450) {
    put("today", "Loyer", "En Attente", 1000, 1, at(2025, 3, 5));
    put("yesterday", "Loyer", "En Attente", 1000, 2, at(2025, 3, 4));
    // Lateness goes by the day: at 10:00 on 5 March, a rent due that midnight stays pending and
    // only the one of 4 March is marked. The result is the number of transactions marked.
    EXPECT_EQ(await(service.syncStatutsRetard(shop())), 1);
    settleWrites();
    EXPECT_EQ(statutOf("today"), "En Attente");
    EXPECT_EQ(statutOf("yesterday"), "En Retard");

    docdb::WriteBatch b = world.db().batch();
    for (int i = 0; i < 451; ++i)
        b.set(world.db().doc(QStringLiteral("transactions_immobilieres/o%1").arg(i)),
              Map{{"boutique", Map{{"id", "B1"}}}, {"statut", "En Attente"}, {"date_prevue", at(2025, 1, 1)}, {"montant", 1}});
    await(b.commit());
    // Clears the count of the commit that created the 451 documents, so that only the sweep's own
    // commits are counted below.
    world.faulty->resetCalls();
    // Exactly the new documents: "yesterday" is already marked late and is not counted again, and
    // "today" is not late yet.
    EXPECT_EQ(await(service.syncStatutsRetard(shop())), 451);
    // A batch of 450 and one of 1.
    EXPECT_EQ(world.faulty->calls(docdb::FaultyClient::Kind::Commit), 2);
    settleWrites();
    EXPECT_EQ(statutOf("o0"), "En Retard");
    EXPECT_EQ(statutOf("o450"), "En Retard");
}

}  // namespace

namespace {
// A sweep or a termination the database refuses fails for its caller: nothing was marked, the
// lease is still active, and no screen may say otherwise.
TEST_F(ImmobilierScheduleWritesTest, ARefusedWriteFailsItsCaller) {
    put("yesterday", "Loyer", "En Attente", 1000, 2, at(2025, 3, 4));
    // Only commits are made to fail, so the sweep can still find the late rent and is stopped at
    // the moment of writing.
    world.faulty->failWith(docdb::FaultyClient::Kind::Commit, docdb::Error(docdb::Code::PermissionDenied, "refused"));
    try {
        await(service.syncStatutsRetard(shop()));
        FAIL() << "the refused sweep passed";
    } catch (const dorvik::Error& e) {
        // The database's refusal must reach the caller as an application error with this key, not
        // as a count of rents marked.
        EXPECT_EQ(e.translationKey(), ImmoErrors::enregistrementRefuse);
    }
    // The failure is lifted before settling, so a mark left waiting for a retry would get through
    // and be caught by the last check.
    world.faulty->clearFailure(docdb::FaultyClient::Kind::Commit);
    settleWrites();
    EXPECT_EQ(statutOf("yesterday"), "En Attente");
}
}  // namespace
