#pragma once

#include "foundation/app_translations.h"
#include "hr/bulletin.h"
#include "hr/bulletin_calcul.h"
#include "hr/employer.h"
#include "hr/hr_sources.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

// What generer made: the stored payslip, and whether the month had no validated hours (the
// payslip then pays the whole base salary; the caller warns).
struct BulletinGenerationResult {
    Bulletin bulletin;
    bool sansHeures = false;
};

// The year-to-date totals of a payslip: its own and those of the employee's validated payslips
// of earlier months of the year.
struct BulletinCumuls {
    double brut = 0;
    double net = 0;
    double retenues = 0;
};

// Stores the month's payslips (gererBulletins): reads the enterprise's settings, the month's
// bonuses, validated hours, approved paid leave and absences, has BulletinCalcul compute the pay
// lines and writes them. The payslip and its bonuses' move to "integree" are one batch; it moves no money.
// The service must outlive the tasks it starts.
class BulletinGeneratorService {
public:
    explicit BulletinGeneratorService(HrSources sources);

    static inline const QString settingsInvalidKey = trKey("payroll_settings_invalid");
    static inline const QString periodInvalidKey = trKey("payslip_period_invalid");

    // The employee's payslip of the month ("01" to "12", stored as given). Before anything is
    // written it throws dorvik::Error invalid-argument "payslip_period_invalid" for a month that
    // is not 1 to 12 and "payroll_settings_invalid" for settings without working days or hours;
    // already-exists "payslip_already_exists" when the month's payslip exists.
    QCoro::Task<BulletinGenerationResult> generer(int annee, Employer employe, QString mois,
                                                  std::optional<QString> commentaire = std::nullopt) const;
    // A payslip for each active employee of the enterprise without one for the month, one after
    // the other; how many were made. One made meanwhile elsewhere is skipped, not counted; any
    // other failure stops the run, the payslips made before it staying.
    QCoro::Task<int> genererPourEntreprise(int annee, QString entrepriseId, QString mois) const;

    // Approved paid leave overlapping the month: each whole leave's working days when stored,
    // else its calendar days.
    QCoro::Task<qint64> congesPayesJours(QDateTime debut, QString employerId, QDateTime fin) const;
    QCoro::Task<BulletinCumuls> computeYtd(int annee, QString employerId, QString mois, BulletinCumuls own) const;

private:
    HrSources sources_;
};
