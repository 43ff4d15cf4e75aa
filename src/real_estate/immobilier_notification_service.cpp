/*
 * Builds a shop's alert list in four steps: stored transactions already marked late, what the
 * lease schedules foresee, stored payments awaited within the week, and active leases near their
 * end. The steps append to the same result, and each has its own try block, so alerts added before
 * a failure stay in the list. A failure goes to captureIndexError with the label of its step. The
 * final sort mixes the four sources by urgency and then date, so the order of the steps counts
 * only between equals.
 */
#include "real_estate/immobilier_notification_service.h"

#include "foundation/count_text.h"
#include "foundation/app_translations.h"
#include "clock/clock.h"
#include "real_estate/acteur_immobilier_keys.h"
#include "real_estate/contrat_location.h"
#include "real_estate/contrat_location_keys.h"
#include "real_estate/immo_fields.h"
#include "real_estate/immobilier_du_au_jour.h"
#include "real_estate/immobilier_stats_service.h"
#include "real_estate/transaction_immobiliere.h"
#include "real_estate/transaction_immobiliere_keys.h"
#include "session/boutique.h"

#include <algorithm>
#include <map>

namespace {
namespace InsTK = TransactionImmobiliereKeys;
namespace InsCK = ContratLocationKeys;

// Empty for a missing key or a value of another type, so callers need a single isEmpty() test
// before falling back to "N/A".
QString insText(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    return v.isString() ? v.toString() : QString();
}

// A date as stored, a timestamp; anything else sorts as the earliest.
qint64 insDateMs(const docdb::Value& v) { return v.isTimestamp() ? v.toDateTime().toMSecsSinceEpoch() : 0; }
}  // namespace

docdb::Map AlerteImmobiliere::toJson() const {
    return docdb::Map{{"type", type}, {"priority", priority}, {"title", title}, {"message", message},
                      {"date", date}, {"data", data},         {"id", id}};
}

// The day is the one on the machine's calendar: 31 January at 23:30 UTC shows as 1 February where
// local time is an hour ahead.
QString ImmobilierNotificationService::formatDate(const QDateTime& at) {
    return at.toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

// A larger weight sorts earlier in getAlerts. An unknown priority weighs 0 and so lands after the
// known ones instead of failing.
int ImmobilierNotificationService::priorityWeight(const QString& priority) {
    if (priority == QLatin1String("high")) return 3;
    if (priority == QLatin1String("medium")) return 2;
    if (priority == QLatin1String("low")) return 1;
    return 0;
}

QCoro::Task<ImmobilierAlertes> ImmobilierNotificationService::getAlerts(Boutique shop) const {
    ImmobilierAlertes out;
    // Read once, so the steps measure their windows from the same instant. At 86400 seconds a day,
    // seven days make 604800 and thirty make 2592000.
    const QDateTime now = s_.clock.now();
    const QDateTime inAWeek = now.addSecs(604800);
    const QDateTime inAMonth = now.addSecs(2592000);
    // Carries an exception out of its catch block to the captureIndexError call that follows. It
    // is cleared before each later step; otherwise one failure would be reported again under the
    // next label.
    std::exception_ptr failed;

    try {
        auto reading = TransactionImmobiliere::getByBoutique(s_.db, shop, StatutTransaction::enRetard).limit(kParEtape).get();
        const docdb::QuerySnapshot snap = co_await reading;
        for (const docdb::DocumentSnapshot& doc : snap.docs()) {
            const docdb::Map data = doc.data();
            const docdb::Value tenant = data.value(InsTK::locataire);
            QString nom = tenant.isMap() ? insText(tenant.toMap(), ActeurImmobilierKeys::nom) : QString();
            if (nom.isEmpty()) nom = QStringLiteral("N/A");
            out.alertes.push_back(AlerteImmobiliere{QStringLiteral("paiement_retard"), QStringLiteral("high"),
                                                    T("immo_alerte_retard_titre"),
                                                    trParams(QStringLiteral("immo_alerte_retard_message"), {{QStringLiteral("nom"), nom}}),
                                                    data.value(InsTK::datePrevue), data, doc.id()});
        }
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) ImmobilierStatsService::captureIndexError(failed, QStringLiteral("Alertes.Retard"), out.indexErrors);

    // What the leases' schedules say is late or falls due within the week, without a transaction
    // written for it: one alert per lease for what is late (its amount the reminder's), one per
    // period coming.
    failed = nullptr;
    try {
        auto reading = ImmobilierDuAuJour::echeancesPrevuesBoutique(s_, shop);
        const std::vector<TransactionImmobiliere> prevues = co_await reading;
        // Keyed by lease id, each entry holding one late period and the running total of the
        // lease's late amounts.
        std::map<QString, std::pair<TransactionImmobiliere, qint64>> lateByLease;
        for (const TransactionImmobiliere& t : prevues) {
            if (t.statut == StatutTransaction::enRetard) {
                // try_emplace keeps the first late period met for a lease and ignores later ones.
                // The total starts at 0 because the next line adds every period, the first
                // included: 50000, 50000 and 20000 give 120000.
                auto [it, fresh] = lateByLease.try_emplace(t.contratId(), t, 0);
                it->second.second += t.montant;
            } else if (t.datePrevue >= now && t.datePrevue <= inAWeek) {
                // A foreseen period has no stored document behind it, so the id is left empty and
                // the data is built from the computed transaction.
                out.alertes.push_back(AlerteImmobiliere{QStringLiteral("paiement_proche"), QStringLiteral("medium"),
                                                        T("immo_alerte_proche_titre"),
                                                        trParams(QStringLiteral("immo_alerte_proche_message"), {{QStringLiteral("date"), formatDate(t.datePrevue)}}),
                                                        docdb::Timestamp::fromDateTime(t.datePrevue), t.toJson(), QString()});
            }
        }
        for (auto& [contratId, entry] : lateByLease) {
            // The alert shows the date and tenant of the period kept, but the lease's whole late
            // amount, which must replace that period's own before toJson() is called.
            TransactionImmobiliere& first = entry.first;
            first.montant = entry.second;
            QString nom = insText(first.locataire, ActeurImmobilierKeys::nom);
            if (nom.isEmpty()) nom = QStringLiteral("N/A");
            out.alertes.push_back(AlerteImmobiliere{QStringLiteral("paiement_retard"), QStringLiteral("high"),
                                                    T("immo_alerte_retard_titre"),
                                                    trParams(QStringLiteral("immo_alerte_retard_message"), {{QStringLiteral("nom"), nom}}),
                                                    docdb::Timestamp::fromDateTime(first.datePrevue), first.toJson(), QString()});
        }
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) ImmobilierStatsService::captureIndexError(failed, QStringLiteral("Alertes.Echeancier"), out.indexErrors);

    failed = nullptr;
    try {
        // Both bounds are inclusive, and ordering by due date makes the limit keep the ten soonest
        // payments rather than an arbitrary ten.
        auto reading = s_.db.collection(InsTK::collection)
                           .whereEqualTo(InsTK::boutiqueId, shop.id)
                           .whereEqualTo(InsTK::statut, TransactionLabels::statut(StatutTransaction::enAttente))
                           .whereGreaterThanOrEqualTo(InsTK::datePrevue, docdb::Timestamp::fromDateTime(now))
                           .whereLessThanOrEqualTo(InsTK::datePrevue, docdb::Timestamp::fromDateTime(inAWeek))
                           .orderBy(InsTK::datePrevue)
                           .limit(kParEtape)
                           .get();
        const docdb::QuerySnapshot snap = co_await reading;
        for (const docdb::DocumentSnapshot& doc : snap.docs()) {
            const docdb::Map data = doc.data();
            const docdb::Value due = data.value(InsTK::datePrevue);
            const QString when = due.isTimestamp() ? formatDate(due.toDateTime()) : QString();
            out.alertes.push_back(AlerteImmobiliere{QStringLiteral("paiement_proche"), QStringLiteral("medium"),
                                                    T("immo_alerte_proche_titre"), trParams(QStringLiteral("immo_alerte_proche_message"), {{QStringLiteral("date"), when}}), due,
                                                    data, doc.id()});
        }
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) ImmobilierStatsService::captureIndexError(failed, QStringLiteral("Alertes.PaiementsProches"), out.indexErrors);

    failed = nullptr;
    try {
        // Only active leases count, and one whose end is already past falls outside the window.
        auto reading = s_.db.collection(InsCK::collection)
                           .whereEqualTo(InsCK::boutiqueId, shop.id)
                           .whereEqualTo(InsCK::statut, ContratLabels::statut(StatutContrat::actif))
                           .whereGreaterThanOrEqualTo(InsCK::dateFin, docdb::Timestamp::fromDateTime(now))
                           .whereLessThanOrEqualTo(InsCK::dateFin, docdb::Timestamp::fromDateTime(inAMonth))
                           .orderBy(InsCK::dateFin)
                           .limit(kParEtape)
                           .get();
        const docdb::QuerySnapshot snap = co_await reading;
        for (const docdb::DocumentSnapshot& doc : snap.docs()) {
            const docdb::Map data = doc.data();
            const docdb::Value end = data.value(InsCK::dateFin);
            // Whole days left, the remainder dropped by integer division: 7 days and 20 hours give
            // 7, so the alert is "high", and it takes 8 full days to be "medium". An end that is
            // not a timestamp counts as 0.
            const qint64 days = end.isTimestamp() ? now.msecsTo(end.toDateTime()) / 86400000 : 0;
            QString reference = insText(data, InsCK::reference);
            if (reference.isEmpty()) reference = QStringLiteral("N/A");
            out.alertes.push_back(AlerteImmobiliere{
                QStringLiteral("contrat_expiration"), days > 7 ? QStringLiteral("medium") : QStringLiteral("high"),
                T("immo_alerte_expiration_titre"),
                CountText::trParams(QStringLiteral("immo_alerte_expiration_message"), QStringLiteral("count"), days, {{QStringLiteral("reference"), reference}}),
                end, data, doc.id()});
        }
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) ImmobilierStatsService::captureIndexError(failed, QStringLiteral("Alertes.ContratsExpiration"), out.indexErrors);

    // Greater weight comes first, then the earlier date: a "high" of 5 March precedes a "medium"
    // of 1 March. The sort is stable, so alerts equal in both keep the order in which the steps
    // added them.
    std::stable_sort(out.alertes.begin(), out.alertes.end(), [](const AlerteImmobiliere& a, const AlerteImmobiliere& b) {
        const int wa = priorityWeight(a.priority);
        const int wb = priorityWeight(b.priority);
        if (wa != wb) return wa > wb;
        return insDateMs(a.date) < insDateMs(b.date);
    });
    co_return out;
}
