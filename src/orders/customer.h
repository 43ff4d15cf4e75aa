#pragma once

#include "docdb/value.h"

#include <QString>

#include <optional>

// The customer as orders embed it under "client". The customers area adds its own
// operations to this record.
class Customer {
public:
    QString id;
    QString nom;
    std::optional<QString> telephone;
    std::optional<QString> telephoneDestinataire;
    std::optional<QString> nomDestinataire;
    std::optional<QString> adresse;
    qint64 carteReduction = 0;  // the voucher balance, money
    qint64 soldeCompte = 0;

    // Lenient: texts as text, amounts with the order's money reading.
    static Customer fromJson(const QString& id, const docdb::Map& map);
    // {id, nom, telephone, telephone_destinataire, nom_destinataire, adresse, carte_reduction,
    // solde_compte}
    docdb::Map toJson() const;
};
