#pragma once

#include "hr/hr_sources.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

// The HR indicators of a shop or a whole company, read afresh on every call, and their export
// as the two-line indicators CSV. Writes nothing, keeps nothing; the first failing read fails
// the call. The service must outlive the tasks it starts.
class RhStatsService {
public:
    explicit RhStatsService(HrSources sources) : s_(sources) {}

    // The sixteen indicators of rh_stats_keys.h. boutiqueId empty: the company's employees;
    // else the shop's headcounts, presence and payroll beside the company's other figures.
    QCoro::Task<QVariantMap> snapshot(QString boutiqueId, QString entrepriseId) const;
    // The header line and one line of figures, each ended by "\n".
    QCoro::Task<QString> exportIso30414Csv(QString boutiqueId, QString entrepriseId) const;

    static inline const QString csvHeader = QStringLiteral(
        "snapshot_date,entreprise_id,boutique_id,headcount_active,headcount_total,headcount_on_leave,payroll_mass_ytd,"
        "payroll_mass_month,absenteeism_rate_month,pending_leave,pending_absence");
    // The data line of a snapshot taken at `at`.
    static QString csvLine(const QVariantMap& stats, const QDateTime& at, const QString& boutiqueId,
                           const QString& entrepriseId);
    // Monday to Friday from the day of debut to the day of fin, both included.
    static int joursOuvresEntre(const QDateTime& debut, const QDateTime& fin);
    // Shortest round-trip digits, always with a fraction ("1500000.0", "5.0", "0.25").
    static QString decimalText(double value);
    // W × A taken as an integer; 0.0 when either is 0.
    static double tauxAbsenteisme(qint64 joursAbsence, int joursOuvres, qint64 effectifActif);

private:
    QCoro::Task<qint64> countOf(docdb::Query query) const;

    HrSources s_;
};
