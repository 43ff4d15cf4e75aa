#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>

#include <optional>

enum class StatutBonCommande { enAttente, valide, recu, annule };

// A supplier purchase order ("bons_commande") as its tickets read it. The purchase orders'
// services come beside it in this area.
class BonCommande {
public:
    QString id;
    QString numero;
    QDateTime date;
    std::optional<QDateTime> dateReception;
    StatutBonCommande statut = StatutBonCommande::enAttente;
    docdb::Map fournisseur;  // "nom", "telephone"
    docdb::Map boutique;     // the shop copy, with "id"
    std::optional<docdb::Map> utilisateur;
    std::optional<QString> note;
    qint64 total = 0;
    // Each {"produit" {"nom"}, "quantite", "prix_unitaire", "total", "quantite_recue"}, as stored:
    // the ticket reads them strictly.
    docdb::Array lignes;

    // Texts, maps and the list strictly (a wrong kind throws records::RecordError); dates as
    // timestamps or ISO texts; an unknown status reads enAttente; "total" with the money reading.
    static BonCommande fromJson(const QString& id, const docdb::Map& map);
    // "en_attente"/"enAttente", "valide", "recu", "annule".
    static StatutBonCommande statutFromCode(const QString& code);
    // "En attente", "Valide", "Recu", "Annule".
    static QString statutLabel(StatutBonCommande statut);
};
