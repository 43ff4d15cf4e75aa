#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

enum class TypePrime { performance, anciennete, treizemeMois, exceptionnelle, rendement, transport, logement, autre };
enum class StatutPrime { projet, validee, integree, payee, annulee };

namespace TypePrimes {
const std::vector<TypePrime>& all();
QString key(TypePrime type);
// "prime_type_" and the key.
QString labelKey(TypePrime type);
// exceptionnelle for an unknown key or none.
TypePrime fromKey(const std::optional<QString>& key);
}  // namespace TypePrimes

namespace StatutPrimes {
const std::vector<StatutPrime>& all();
QString key(StatutPrime statut);
// "prime_status_" and the key.
QString labelKey(StatutPrime statut);
// projet for an unknown key or none.
StatutPrime fromKey(const std::optional<QString>& key);
// What a payslip counts: validee, integree and payee.
bool counts(StatutPrime statut);
}  // namespace StatutPrimes

// An amount granted to one employee for one month of one year, in "primes", with its kind and
// its way through payroll (StatutPrime). Its writes are PrimeService's.
class Prime {
public:
    QString id;
    QString employerId;   // the embedded copy's "id", empty without one
    docdb::Map employer;  // the employee's copy as written
    TypePrime type = TypePrime::exceptionnelle;
    qint64 montant = 0;  // in the shop's stored money unit
    StatutPrime statut = StatutPrime::projet;
    QString entrepriseId;
    QString periode = QStringLiteral("01");  // "01" to "12"
    int annee = 0;
    std::optional<QString> libelle;
    std::optional<QString> motif;
    bool recurrente = false;
    std::optional<QDateTime> dateAttribution;
    std::optional<QString> bulletinId;
    std::optional<QString> creePar;

    // Throws records::RecordError without an "employer" map, or for a field of the wrong kind;
    // "montant" and "annee" read leniently (currentYear when the year does not read).
    static Prime fromJson(const QString& id, const docdb::Map& map, int currentYear);
    // Every stored key in order, nulls included.
    docdb::Map toJson() const;

    // A stored amount: a number cut toward zero, a text parsed as a whole number, else 0.
    static qint64 montantOf(const docdb::Value& v);
};
