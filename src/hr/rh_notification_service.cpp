/*
 * Builds a company's HR alerts from its stored records, one kind after another: pending leave,
 * pending absences, contracts near their end, then missing payslips. Each kind is read only if the
 * user's rights allow it, and a kind that is not allowed adds nothing instead of failing the call.
 * The date limits all derive from one clock reading taken at the start. The alerts gather in a
 * single list that is sorted by priority at the end, and nothing is kept between calls.
 */
#include "hr/rh_notification_service.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/offline_safe.h"
#include "hr/absence_keys.h"
#include "hr/bulletin_keys.h"
#include "hr/conge_keys.h"
#include "hr/contrat_employer_keys.h"
#include "hr/employer.h"
#include "hr/employer_keys.h"
#include "hr/employer_service.h"
#include "hr/hr_rights.h"

#include <QSet>

#include <algorithm>

namespace {
// The "nom" of the embedded employee map, else the fallback; read from the stored bytes.
QString rhnCopyName(const docdb::DocumentSnapshot& d, const QString& mapKey, const QString& fallback) {
    // The dotted path reaches inside the embedded employee map. A name that is absent or not a
    // string gives the fallback, and a caller may pass a null string to detect that case.
    const docdb::Value nom = d.get(mapKey + QLatin1Char('.') + EmployerKeys::nom);
    return nom.isString() ? nom.toString() : fallback;
}

// Takes a message that is already worded; only the title is translated here. The texts are fixed
// when the alert is made, so a change of language shows at the next getAlerts.
RhAlerte rhnAlertSaying(const char* titleKey, const QString& message, const QString& priority, const QString& type) {
    return RhAlerte{AppTranslations::tr(QString::fromLatin1(titleKey)), message, priority, type};
}
RhAlerte rhnAlert(const char* titleKey, const char* messageKey, const TrParams& params, const QString& priority,
                  const QString& type) {
    return rhnAlertSaying(titleKey, AppTranslations::trParams(QString::fromLatin1(messageKey), params), priority, type);
}
}  // namespace

// The final sort puts smaller numbers first, so an unknown priority sinks to the end of the list.
int RhNotificationService::rank(const QString& priority) {
    if (priority == RhAlerte::high) return 0;
    if (priority == RhAlerte::medium) return 1;
    if (priority == RhAlerte::low) return 2;
    return 3;
}

QString RhNotificationService::priorityText(const QString& priority) {
    if (priority == RhAlerte::high) return AppTranslations::tr(QStringLiteral("rh_priority_high"));
    if (priority == RhAlerte::medium) return AppTranslations::tr(QStringLiteral("rh_priority_medium"));
    if (priority == RhAlerte::low) return AppTranslations::tr(QStringLiteral("rh_priority_low"));
    return priority;
}

QCoro::Task<std::vector<RhAlerte>> RhNotificationService::getAlerts(QString entrepriseId) const {
    // Read once, so the contract window and the previous month stay consistent even if the reads
    // below run past midnight.
    const QDateTime now = s_.clock.now();
    const docdb::Timestamp nowTs = docdb::Timestamp::fromDateTime(now);
    // Counted in seconds from this moment, not from midnight: at 09:00 on 10 June the window
    // closes at 09:00 on 10 July.
    const docdb::Timestamp horizon = docdb::Timestamp::fromDateTime(now.addSecs(kHorizonSeconds));
    const QString defaultName = QStringLiteral("Employe");
    std::vector<RhAlerte> out;

    // Each kind of alert reads only what the user may read.
    const auto reads = [this](const std::vector<UserAction>& readers) { return HrRights::mayAny(s_.session, readers); };
    // This lambda is itself a coroutine that reaches the service through its captured pointer, so
    // it is a named local that outlives each task it starts.
    const auto docsOf = [this](docdb::Query q) -> QCoro::Task<std::vector<docdb::DocumentSnapshot>> {
        auto reading = getQueryOfflineSafe(s_.guard, std::move(q));
        co_return (co_await reading).docs();
    };
    // Stays empty when the user may not read leave, and the loop below then adds no alert.
    std::vector<docdb::DocumentSnapshot> leave;
    if (reads(HrRights::Readers::conges())) {
        auto leaveRead = docsOf(s_.db.collection(CongeKeys::collection)
                                    .whereEqualTo(CongeKeys::entrepriseId, entrepriseId)
                                    .whereEqualTo(CongeKeys::statut, QStringLiteral("enAttente")));
        leave = co_await leaveRead;
    }
    for (const docdb::DocumentSnapshot& d : leave)
        out.push_back(rhnAlert("rh_alert_leave_pending_title", "rh_alert_leave_pending_msg",
                               {{QStringLiteral("name"), rhnCopyName(d, CongeKeys::employer, defaultName)}},
                               RhAlerte::high, RhAlerte::congeAttente));

    std::vector<docdb::DocumentSnapshot> absences;
    if (reads(HrRights::Readers::absences())) {
        auto absenceRead = docsOf(s_.db.collection(AbsenceKeys::collection)
                                      .whereEqualTo(AbsenceKeys::entrepriseId, entrepriseId)
                                      .whereEqualTo(AbsenceKeys::status, AbsenceStatus::enAttente));
        absences = co_await absenceRead;
    }
    // Medium, where pending leave is high, so absences end up after leave in the sorted list.
    for (const docdb::DocumentSnapshot& d : absences)
        out.push_back(rhnAlert("rh_alert_absence_pending_title", "rh_alert_absence_pending_msg",
                               {{QStringLiteral("name"), rhnCopyName(d, AbsenceKeys::employer, defaultName)}},
                               RhAlerte::medium, RhAlerte::absenceAttente));

    std::vector<docdb::DocumentSnapshot> contracts;
    if (reads(HrRights::Readers::contrats())) {
        // The query narrows to active contracts only; the end date is checked in the loop below.
        auto contractRead = docsOf(s_.db.collection(ContratEmployerKeys::collection)
                                       .whereEqualTo(ContratEmployerKeys::entrepriseId, entrepriseId)
                                       .whereEqualTo(ContratEmployerKeys::actif, true));
        contracts = co_await contractRead;
    }
    for (const docdb::DocumentSnapshot& d : contracts) {
        const docdb::Value fin = d.get(ContratEmployerKeys::dateFin);
        // A contract without a stored end date has no end to warn about.
        if (!fin.isTimestamp()) continue;
        const docdb::Timestamp end = fin.toTimestamp();
        // Strict on both sides: a contract that has already ended, ends at this very moment or
        // ends exactly at the horizon gives no alert.
        if (!(nowTs < end && end < horizon)) continue;
        // Whole days, rounded down: 5 hours left gives 0, and 7 days 23 hours gives 7, which is
        // still high; from 8 full days on the alert is medium.
        const qint64 daysLeft = (end.toMillis() - nowTs.toMillis()) / (24LL * 3600 * 1000);
        QString name = rhnCopyName(d, ContratEmployerKeys::employer, QString());
        // Null means the embedded map gave no name. The name stored on the contract itself is
        // tried next, then a dash.
        if (name.isNull()) {
            const docdb::Value stored = d.get(ContratEmployerKeys::employerNom);
            name = stored.isString() ? stored.toString() : QStringLiteral("—");
        }
        out.push_back(rhnAlertSaying("rh_alert_contract_end_title",
                                     CountText::trParams(QStringLiteral("rh_alert_contract_end_msg"), QStringLiteral("days"), daysLeft,
                                                         {{QStringLiteral("name"), name}}),
                                     daysLeft > 7 ? RhAlerte::medium : RhAlerte::high, RhAlerte::contratFin));
    }

    // One right covers both reads of this block, since the employees are fetched only to find who
    // lacks a payslip.
    if (reads(HrRights::Readers::bulletins())) {
        const EmployerService employers(s_);  // outlives its task
        auto activeRead = employers.fetchByEntrepriseScope(entrepriseId, EmployerStatus::actif);
        const std::vector<docdb::DocumentSnapshot> actifs = co_await activeRead;
        // Going through the first of the month handles the change of year: 15 January 2026 gives 1
        // December 2025.
        const QDate previous = QDate(now.date().year(), now.date().month(), 1).addMonths(-1);
        // Padded to two digits because the query compares text exactly: March must be "03" to
        // match, not "3".
        const QString P = QStringLiteral("%1").arg(previous.month(), 2, 10, QLatin1Char('0'));
        auto slipRead = getQueryOfflineSafe(s_.guard, s_.db.collection(BulletinKeys::collection)
                                                          .whereEqualTo(BulletinKeys::entrepriseId, entrepriseId)
                                                          .whereEqualTo(BulletinKeys::annee, previous.year())
                                                          .whereEqualTo(BulletinKeys::periode, P));
        const docdb::QuerySnapshot slips = co_await slipRead;
        // Employees with a payslip for that month, whatever its status, since the query does not
        // filter on it; a draft is enough to silence the alert.
        QSet<QString> paid;
        for (const docdb::DocumentSnapshot& d : slips.docs()) {
            const docdb::Value id = d.get(BulletinKeys::employerId);
            if (id.isString()) paid.insert(id.toString());
        }
        const QString period = P + QLatin1Char('/') + QString::number(previous.year());
        // Midnight at the start of the current month. With February as the previous month, someone
        // hired on 28 February is still checked and someone hired on 1 March is skipped.
        const docdb::Timestamp previousEnd = docdb::Timestamp::fromDateTime(QDateTime(previous.addMonths(1), QTime(0, 0)));
        for (const docdb::DocumentSnapshot& d : actifs) {
            if (paid.contains(d.id())) continue;
            // Hired after that month: no payslip was ever due for it.
            const docdb::Value hired = d.get(EmployerKeys::dateEngagement);
            // An employee without a stored hire date is not skipped, so the alert is still raised.
            if (hired.isTimestamp() && !(hired.toTimestamp() < previousEnd)) continue;
            // Read from the employee's own document, so there is no embedded map to search as for
            // the other kinds.
            const docdb::Value nom = d.get(EmployerKeys::nom);
            out.push_back(rhnAlert("rh_alert_payslip_missing_title", "rh_alert_payslip_missing_msg",
                                   {{QStringLiteral("name"), nom.isString() ? nom.toString() : QString()},
                                    {QStringLiteral("period"), period}},
                                   RhAlerte::low, RhAlerte::bulletinEnRetard));
        }
    }

    // The stable sort matters: among high alerts, pending leave stays ahead of contracts with 7
    // days or less, because it was gathered first.
    std::stable_sort(out.begin(), out.end(), [](const RhAlerte& a, const RhAlerte& b) { return rank(a.priority) < rank(b.priority); });
    co_return out;
}
