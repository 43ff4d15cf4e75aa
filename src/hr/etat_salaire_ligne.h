#pragma once

#include <QString>

#include <optional>

// One row of a month's payroll state: a payslip, or an active employee who has none yet (then
// the base salary as gross and net, no deduction).
struct EtatSalaireLigne {
    QString nom;
    std::optional<QString> poste;
    double brut = 0;
    double retenues = 0;
    double net = 0;
    QString statut;  // the payslip's as stored, or "non_genere"
    bool genere = false;

    static inline const QString nonGenere = QStringLiteral("non_genere");
};
