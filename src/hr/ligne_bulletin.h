#pragma once

#include "docdb/value.h"

#include <QString>

// One pay line of a payslip: a gain or a deduction with the base and rate it came from. The
// label is stored already translated. Amounts are read as stored, fractions kept; the payroll
// writes whole units.
class LigneBulletin {
public:
    QString libelle;
    double base = 0;
    double taux = 0;
    double gain = 0;
    double retenue = 0;
    QString type = QStringLiteral("normal");

    // Lenient throughout: every number by safeDouble, texts by their text form.
    static LigneBulletin fromJson(const docdb::Map& map);
    // {"libelle", "base", "taux", "gain", "retenue", "type"}.
    docdb::Map toJson() const;

    // The label in the screen's language when it is one the payroll writes, in any language
    // (its counts kept); any other label as stored.
    static QString libelleShown(const QString& libelle);

    // Null gives 0; a finite number its value; any other value its text parsed as a decimal
    // number when that gives a finite one, else 0.
    static double safeDouble(const docdb::Value& v);
};
