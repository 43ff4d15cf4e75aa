#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// What a supplier purchase order's ticket and terminal form print, read from the order by its
// owner, so that printing knows no supplier record.
struct PurchaseOrderTicket {
    struct Ligne {
        QString produit;                       // the product's name
        qint64 quantite = 0;                   // whole units
        QString quantiteTexte;                 // the quantity as stored, as the terminal prints it
        qint64 prixUnitaire = 0;
        qint64 total = 0;
        std::optional<QString> quantiteRecue;  // as stored; none when not recorded
    };

    QString numero;
    QDateTime date;
    QString statut;  // its label
    bool recu = false;
    QString fournisseur;  // the supplier's name
    std::optional<QString> fournisseurTelephone;
    std::vector<Ligne> lignes;
    qint64 total = 0;
    std::optional<QString> note;
    std::optional<QDateTime> dateReception;
    QString utilisateur;  // the name of who made it, empty when unknown
    docdb::Map boutique;  // the shop copy, with "id"
};
