#pragma once

#include "docdb/value.h"

#include <QString>

#include <optional>

class Employer;

// An employee as the records that hang on it take it: its document id and its stored map as
// the employee file writes it, from which they copy what they keep.
struct EmployerCopy {
    QString id;
    docdb::Map data;

    // The employee file as its records copy it.
    static EmployerCopy of(const Employer& employer);

    // The employee's company: its own "entreprise" map when not empty, else its shop's, then
    // that map's "id" in text form; none without either.
    std::optional<QString> entrepriseId() const;
    // The "id" of the embedded shop map, none without it.
    std::optional<QString> boutiqueId() const;
    // The whole map with its "id", as absences, leave and bonuses embed it.
    docdb::Map embedded() const;
    // {"id", "nom", "photo", "poste"}, as time entries embed it.
    docdb::Map shortCopy() const;

    // The company of an embedded copy by the same rule.
    static std::optional<QString> entrepriseIdOf(const docdb::Map& employer);
};
