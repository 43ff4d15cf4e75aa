#pragma once

#include "foundation/app_translations.h"
#include "hr/employer.h"
#include "hr/rh_compliance_config.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// The base salary of a month the employee was hired in or left in: the calendar days between
// the hire and the end (both included) within the month, paid at the monthly salary's share.
struct BulletinBaseDuMois {
    int joursTravailles = 0;
    int joursDuMois = 0;
    qint64 montant = 0;  // whole units, rounded once

    bool prorata() const { return joursTravailles != joursDuMois; }
    static BulletinBaseDuMois of(qint64 salaire, const QDate& firstOfMonth, const std::optional<QDateTime>& engagement,
                                 const std::optional<QDateTime>& fin);
};

// What the month's records bring to a payslip, as the generator read them.
struct BulletinEntreesDuMois {
    QDate premierJour;  // the first day of the month
    qint64 primes = 0;  // the granted bonuses of the month
    double heuresNormales = 0;
    double heuresSupplementaires = 0;
    qint64 joursNonPayes = 0;  // unpaid and unjustified absences, whole in the month they start
};

// One pay line as computed. The amounts are whole units; the base and rate beside them are
// what the line prints (a salary, hours, a day's pay, a share of the month, a count of days).
// The label is a translation key and its counts: the caller stores it translated.
struct LignePaie {
    QString libelleKey;
    TrParams params;
    QString type;
    double base = 0;
    double taux = 0;
    qint64 gain = 0;
    qint64 retenue = 0;
};

struct BulletinCalcule {
    std::vector<LignePaie> lignes;
    qint64 brut = 0;
    qint64 retenues = 0;
    qint64 net = 0;
    bool sansHeures = false;  // no validated hours: the whole base salary is paid, the caller warns
};

namespace BulletinCalcul {

// The month's pay lines and totals from the employee's pay data, the month's entries and the
// enterprise's settings, which must define their rates (RhComplianceConfig::ratesDefined).
// Every amount is rounded once, half away from zero, at its line, so that the totals are the
// sums of the lines as printed.
BulletinCalcule calculer(const Employer& employe, const BulletinEntreesDuMois& mois, const RhComplianceConfig& settings);

}  // namespace BulletinCalcul
