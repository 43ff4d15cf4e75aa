#pragma once

#include "docdb/value.h"

#include <QString>
#include <QStringList>

#include <optional>

// A supplier of one shop ("fournisseurs"): a name, and a phone, an e-mail and an address that
// may be absent. Purchasing documents embed toJson() under "fournisseur"; a rename leaves the
// old name on them, which are still found by "fournisseur.id".
class Fournisseur {
public:
    QString id;
    QString nom;
    std::optional<QString> telephone;
    std::optional<QString> email;
    std::optional<QString> adresse;
    docdb::Map boutique;  // the shop copy, with "id"

    // Fails with records::RecordError when "nom" is missing or not a text, or "boutique" missing
    // or not a map; the three others may be null.
    static Fournisseur fromJson(const QString& id, const docdb::Map& map);
    // "id", "nom", "telephone", "email", "adresse", "boutique", nulls included.
    docdb::Map toJson() const;

    // The search prefixes of the name, the phone and the e-mail ("search_terme"): found by the
    // beginning of any word of them. A missing phone or e-mail counts as empty.
    static QStringList searchTerms(const QString& nom, const std::optional<QString>& telephone, const std::optional<QString>& email);
    // The fields an update writes: as given when none of the name, phone and e-mail is given
    // non-null; else with "search_terme" rebuilt from the given values, the record's for the rest.
    docdb::Map updateFields(docdb::Map fields) const;
};
