/*
 * Computes the dashboard's occupancy, income and arrears, and a year's income month by month. Most
 * figures are counts and sums asked of the database through issCount and issCountAndSum; only the
 * arrears of the schedules are added up here, one period at a time. Each section catches its own
 * exception and hands it to captureIndexError, so one failing query does not stop the sections
 * after it.
 */
#include "real_estate/immobilier_stats_service.h"

#include "clock/clock.h"
#include "foundation/firestore_index_debug.h"
#include "real_estate/bien_immobilier.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/immobilier_du_au_jour.h"
#include "real_estate/transaction_immobiliere.h"
#include "real_estate/transaction_immobiliere_keys.h"
#include "session/boutique.h"

namespace {
namespace IssBK = BienImmobilierKeys;
namespace IssTK = TransactionImmobiliereKeys;

// Paid transactions from an instant on, with no upper end: the callers add their own bound on the
// same date field, inclusive or strict.
docdb::Query issPaidFrom(docdb::Database db, const Boutique& shop, const QDateTime& from) {
    return db.collection(IssTK::collection)
        .whereEqualTo(IssTK::boutiqueId, shop.id)
        .whereEqualTo(IssTK::statut, TransactionLabels::statut(StatutTransaction::paye))
        .whereGreaterThanOrEqualTo(IssTK::datePaiement, docdb::Timestamp::fromDateTime(from));
}

// Both ends are included, which suits the bounds of monthBounds, whose last instant still belongs
// to the month.
docdb::Query issPaidBetween(docdb::Database db, const Boutique& shop, const QDateTime& from, const QDateTime& to) {
    return issPaidFrom(db, shop, from).whereLessThanOrEqualTo(IssTK::datePaiement, docdb::Timestamp::fromDateTime(to));
}

// A sum may come back whole or floating; a fraction is cut toward zero, so 1500.9 gives 1500, and
// a value that is no number counts as 0.
qint64 issWhole(const docdb::Value& v) {
    if (v.isInt()) return v.toInt();
    if (v.isDouble()) return qint64(v.toDouble());
    return 0;
}

// How many and the sum of their "montant", counted by the engine (from the index rows that
// carry the amount) rather than read document by document.
QCoro::Task<std::pair<qint64, qint64>> issCountAndSum(docdb::Query query) {
    // The alias "sum" given here is the one read back from the snapshot below; the two must stay
    // the same.
    auto reading = query.aggregate({docdb::AggregateField{docdb::AggregateField::Kind::Count, {}, QStringLiteral("count")},
                                    docdb::AggregateField{docdb::AggregateField::Kind::Sum, IssTK::montant, QStringLiteral("sum")}});
    const docdb::AggregateSnapshot snap = co_await reading;
    co_return std::pair<qint64, qint64>(snap.count(), issWhole(snap.get(QStringLiteral("sum"))));
}

QCoro::Task<qint64> issCount(docdb::Query query) {
    auto reading = query.count();
    const docdb::AggregateSnapshot snap = co_await reading;
    co_return snap.count();
}
}  // namespace

docdb::Map ImmobilierDashboardStats::toJson() const {
    return docdb::Map{{"total_biens", totalBiens},       {"biens_occupes", biensOccupes},   {"biens_vacants", biensVacants},
                      {"taux_occupation", tauxOccupation}, {"revenus_mois", revenusMois},     {"nombre_impayes", nombreImpayes},
                      {"montant_impayes", montantImpayes}};
}

// The last day is found by stepping back from the next month's first, which handles month lengths
// and leap years: 10 February 2024 gives 1 March less one day, 29 February. The conversion to
// local time comes before the date is taken, since an instant late on the 31st in UTC may already
// lie in the next local month.
std::pair<QDateTime, QDateTime> ImmobilierStatsService::monthBounds(const QDateTime& at) {
    const QDate d = at.toLocalTime().date();
    const QDate first(d.year(), d.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    return {QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(23, 59, 59))};
}

// Each error is logged, but only a missing index goes into errors; a caller that finds the list
// empty cannot conclude that the queries succeeded.
void ImmobilierStatsService::captureIndexError(const std::exception_ptr& error, const QString& label,
                                               std::vector<std::exception_ptr>& errors) {
    FirestoreIndexDebug::logError(error, label);
    if (FirestoreIndexDebug::isIndexError(error)) errors.push_back(error);
}

// The sections run one after the other and fill separate figures, except the last, which adds to
// the arrears that the third has set and so must come after it.
QCoro::Task<ImmobilierDashboardStats> ImmobilierStatsService::calculateStats(Boutique shop) const {
    ImmobilierDashboardStats stats;
    std::exception_ptr failed;
    try {
        // Counted, not read: every property less the buildings (a missing type counts).
        const docdb::Query all = BienImmobilier::getByBoutique(s_.db, shop);
        const QString immeuble = BienLabels::type(TypeBien::immeuble);
        const QString occupe = BienLabels::statut(StatutBien::occupe);
        auto counting = issCount(all);
        const qint64 everything = co_await counting;
        auto countingBuildings = issCount(all.whereEqualTo(IssBK::type, immeuble));
        const qint64 buildings = co_await countingBuildings;
        auto countingOccupied = issCount(all.whereEqualTo(IssBK::statut, occupe));
        const qint64 occupiedAll = co_await countingOccupied;
        auto countingOccupiedBuildings = issCount(all.whereEqualTo(IssBK::type, immeuble).whereEqualTo(IssBK::statut, occupe));
        const qint64 occupiedBuildings = co_await countingOccupiedBuildings;
        const qint64 total = everything - buildings;
        const qint64 occupied = occupiedAll - occupiedBuildings;
        // Assigned only after the four counts have succeeded, so a failure among them leaves all
        // the occupancy figures at zero, not half filled. With 10 records, 2 of them buildings,
        // and 6 occupied, 1 of them a building, total is 8, occupied 5, vacant 3 and the rate
        // 62.5.
        stats.totalBiens = total;
        stats.biensOccupes = occupied;
        stats.biensVacants = total - occupied;
        // A shop with no property to let gets a rate of 0 instead of a division by zero.
        stats.tauxOccupation = total == 0 ? 0.0 : double(occupied) / double(total) * 100.0;
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) captureIndexError(failed, QStringLiteral("Stats.Occupation"), stats.indexErrors);

    // Cleared before each section; otherwise an earlier failure would be reported again under the
    // next section's label.
    failed = nullptr;
    try {
        const auto [from, to] = monthBounds(s_.clock.now());
        auto summing = issCountAndSum(issPaidBetween(s_.db, shop, from, to));
        stats.revenusMois = (co_await summing).second;
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) captureIndexError(failed, QStringLiteral("Stats.RevenusMois"), stats.indexErrors);

    failed = nullptr;
    try {
        // The same query as the list of late transactions, here only aggregated: the count and the
        // sum come from one reading and so agree.
        auto summing = issCountAndSum(TransactionImmobiliere::getByBoutique(s_.db, shop, StatutTransaction::enRetard));
        const auto [count, sum] = co_await summing;
        stats.nombreImpayes = count;
        stats.montantImpayes = sum;
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) captureIndexError(failed, QStringLiteral("Stats.Impayes"), stats.indexErrors);

    // The late periods of the schedules that no transaction stands for are owed all the same.
    failed = nullptr;
    try {
        auto reading = ImmobilierDuAuJour::echeancesPrevuesBoutique(s_, shop);
        for (const TransactionImmobiliere& t : co_await reading) {
            // The planned periods also include ones that are not late; those are skipped. The
            // whole list is awaited before the loop starts, so a failed reading leaves the stored
            // arrears as they were.
            if (t.statut != StatutTransaction::enRetard) continue;
            ++stats.nombreImpayes;
            stats.montantImpayes += t.montant;
        }
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) captureIndexError(failed, QStringLiteral("Stats.Echeancier"), stats.indexErrors);
    co_return stats;
}

// The twelve keys "01" to "12" are set to 0 beforehand, so the result has every month even when a
// query fails. One try covers the whole loop: a failure in "05" keeps the sums of "01" to "04" and
// leaves the rest at 0.
QCoro::Task<ImmobilierRevenusMensuels> ImmobilierStatsService::getRevenusParMois(int year, Boutique shop) const {
    ImmobilierRevenusMensuels out;
    for (int m = 1; m <= 12; ++m) out.parMois.insert(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')), 0);
    std::exception_ptr failed;
    try {
        // Each local month from its first instant to the next month's, December to its last
        // second: the sums come from the index rows, no payment is read.
        for (int m = 1; m <= 12; ++m) {
            const QDateTime from(QDate(year, m, 1), QTime(0, 0));
            docdb::Query month = issPaidFrom(s_.db, shop, from);
            // The strict bound keeps a payment made exactly at midnight on 1 April out of March
            // and in April, so no payment is counted twice. December ends within the year because
            // month 13 would make an invalid date.
            month = m < 12 ? month.whereLessThan(IssTK::datePaiement, docdb::Timestamp::fromDateTime(QDateTime(QDate(year, m + 1, 1), QTime(0, 0))))
                           : month.whereLessThanOrEqualTo(IssTK::datePaiement, docdb::Timestamp::fromDateTime(QDateTime(QDate(year, 12, 31), QTime(23, 59, 59))));
            auto summing = issCountAndSum(month);
            out.parMois[QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'))] = (co_await summing).second;
        }
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) captureIndexError(failed, QStringLiteral("Stats.RevenusParMois"), out.indexErrors);
    co_return out;
}
