#include "real_estate/immobilier_stats_service.h"

#include "clock/clock.h"
#include "foundation/firestore_index_debug.h"
#include "real_estate/bien_immobilier.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/transaction_immobiliere.h"
#include "real_estate/transaction_immobiliere_keys.h"
#include "session/boutique.h"

namespace {
namespace IssBK = BienImmobilierKeys;
namespace IssTK = TransactionImmobiliereKeys;

qint64 issMontant(const docdb::Map& data) {
    const docdb::Value v = data.value(IssTK::montant);
    if (v.isInt()) return v.toInt();
    if (v.isDouble()) return qint64(v.toDouble());
    return 0;
}

docdb::Query issPaidBetween(docdb::Database db, const Boutique& shop, const QDateTime& from, const QDateTime& to) {
    return db.collection(IssTK::collection)
        .whereEqualTo(IssTK::boutiqueId, shop.id)
        .whereEqualTo(IssTK::statut, TransactionLabels::statut(StatutTransaction::paye))
        .whereGreaterThanOrEqualTo(IssTK::datePaiement, docdb::Timestamp::fromDateTime(from))
        .whereLessThanOrEqualTo(IssTK::datePaiement, docdb::Timestamp::fromDateTime(to));
}
}  // namespace

docdb::Map ImmobilierDashboardStats::toJson() const {
    return docdb::Map{{"total_biens", totalBiens},       {"biens_occupes", biensOccupes},   {"biens_vacants", biensVacants},
                      {"taux_occupation", tauxOccupation}, {"revenus_mois", revenusMois},     {"nombre_impayes", nombreImpayes},
                      {"montant_impayes", montantImpayes}};
}

std::pair<QDateTime, QDateTime> ImmobilierStatsService::monthBounds(const QDateTime& at) {
    const QDate d = at.toLocalTime().date();
    const QDate first(d.year(), d.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    return {QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(23, 59, 59))};
}

void ImmobilierStatsService::captureIndexError(const std::exception_ptr& error, const QString& label,
                                               std::vector<std::exception_ptr>& errors) {
    FirestoreIndexDebug::logError(error, label);
    if (FirestoreIndexDebug::isIndexError(error)) errors.push_back(error);
}

QCoro::Task<ImmobilierDashboardStats> ImmobilierStatsService::calculateStats(Boutique shop) const {
    ImmobilierDashboardStats stats;
    std::exception_ptr failed;
    try {
        auto reading = BienImmobilier::getByBoutique(s_.db, shop).get();
        const docdb::QuerySnapshot snap = co_await reading;
        qint64 total = 0;
        qint64 occupied = 0;
        const QString immeuble = BienLabels::type(TypeBien::immeuble);
        const QString occupe = BienLabels::statut(StatutBien::occupe);
        for (const docdb::DocumentSnapshot& doc : snap.docs()) {
            const docdb::Map data = doc.data();
            const docdb::Value type = data.value(IssBK::type);
            if (type.isString() && type.toString() == immeuble) continue;
            ++total;
            const docdb::Value statut = data.value(IssBK::statut);
            if (statut.isString() && statut.toString() == occupe) ++occupied;
        }
        stats.totalBiens = total;
        stats.biensOccupes = occupied;
        stats.biensVacants = total - occupied;
        stats.tauxOccupation = total == 0 ? 0.0 : double(occupied) / double(total) * 100.0;
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) captureIndexError(failed, QStringLiteral("Stats.Occupation"), stats.indexErrors);

    failed = nullptr;
    try {
        const auto [from, to] = monthBounds(s_.clock.now());
        auto reading = issPaidBetween(s_.db, shop, from, to).get();
        const docdb::QuerySnapshot snap = co_await reading;
        qint64 sum = 0;
        for (const docdb::DocumentSnapshot& doc : snap.docs()) sum += issMontant(doc.data());
        stats.revenusMois = sum;
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) captureIndexError(failed, QStringLiteral("Stats.RevenusMois"), stats.indexErrors);

    failed = nullptr;
    try {
        auto reading = TransactionImmobiliere::getByBoutique(s_.db, shop, StatutTransaction::enRetard).get();
        const docdb::QuerySnapshot snap = co_await reading;
        qint64 sum = 0;
        for (const docdb::DocumentSnapshot& doc : snap.docs()) sum += issMontant(doc.data());
        stats.nombreImpayes = qint64(snap.docs().size());
        stats.montantImpayes = sum;
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) captureIndexError(failed, QStringLiteral("Stats.Impayes"), stats.indexErrors);
    co_return stats;
}

QCoro::Task<ImmobilierRevenusMensuels> ImmobilierStatsService::getRevenusParMois(int year, Boutique shop) const {
    ImmobilierRevenusMensuels out;
    for (int m = 1; m <= 12; ++m) out.parMois.insert(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')), 0);
    std::exception_ptr failed;
    try {
        const QDateTime from(QDate(year, 1, 1), QTime(0, 0));
        const QDateTime to(QDate(year, 12, 31), QTime(23, 59, 59));
        auto reading = issPaidBetween(s_.db, shop, from, to).get();
        const docdb::QuerySnapshot snap = co_await reading;
        for (const docdb::DocumentSnapshot& doc : snap.docs()) {
            const docdb::Map data = doc.data();
            const docdb::Value paid = data.value(IssTK::datePaiement);
            if (!paid.isTimestamp()) continue;
            const int month = paid.toDateTime().toLocalTime().date().month();
            const QString key = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
            out.parMois[key] += issMontant(data);
        }
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) captureIndexError(failed, QStringLiteral("Stats.RevenusParMois"), out.indexErrors);
    co_return out;
}
