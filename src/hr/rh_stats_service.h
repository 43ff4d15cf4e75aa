#pragma once

#include <QByteArray>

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
    // The CSV file of the snapshot (csvFile of FileTexts): the header line and one line of
    // figures, amounts in the currency `devise` (the default currency when empty).
    QCoro::Task<QByteArray> exportIso30414Csv(QString boutiqueId, QString entrepriseId, QString devise = QString()) const;

    static inline const QString csvHeader = QStringLiteral(
        "Date;Entreprise;Boutique;Effectif actif;Effectif total;Effectif en congé;Masse salariale de l'année;"
        "Masse salariale du mois;Devise;Taux d'absentéisme du mois (%);Congés en attente;Absences en attente");
    // The data line of a snapshot taken at `at`: amounts as plain numbers in currency units, the
    // rate with two decimals.
    static QString csvLine(const QVariantMap& stats, const QDateTime& at, const QString& boutiqueId,
                           const QString& entrepriseId, const QString& devise = QString());
    // Monday to Friday from the day of debut to the day of fin, both included.
    static int joursOuvresEntre(const QDateTime& debut, const QDateTime& fin);
    // W × A taken as an integer; 0.0 when either is 0.
    static double tauxAbsenteisme(qint64 joursAbsence, int joursOuvres, qint64 effectifActif);

private:
    QCoro::Task<qint64> countOf(docdb::Query query) const;
    // The year's payroll and the month's payslips and bonuses, each read only when the user may.
    struct PayFigures {
        double masseAnnee = 0.0;
        qint64 bulletinsMois = 0;
        double primes = 0.0;
    };
    QCoro::Task<PayFigures> payFigures(QString entrepriseId, int Y, QString P) const;

    HrSources s_;
};
