#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>

#include <optional>

enum class StatutBonCommande { enAttente, valide, recu, annule };

// A supplier purchase order ("bons_commande"): its number, lines, status, the supplier payments
// made against it and, once received, what came in. Lines, the supplier, the shop, the user
// and the payment entries stay the stored maps. A value: the operations write the document and
// the caller reads it again.
class BonCommande {
public:
    QString id;
    QString numero;
    QDateTime date;
    std::optional<QDateTime> dateReception;
    qint64 dateOnly = 0;  // yyyymmdd of the creation day
    StatutBonCommande statut = StatutBonCommande::enAttente;
    docdb::Array lignes;
    docdb::Map fournisseur;
    docdb::Map boutique;  // the shop copy, with "id"
    docdb::Map utilisateur;
    std::optional<QString> note;
    qint64 total = 0;
    docdb::Array paiements;
    qint64 montantPaye = 0;
    qint64 montantRestant = 0;
    bool stockApplied = false;

    // Fails with records::RecordError when "statut" is missing or not exactly one of the four
    // names, or when "numero", "date", "date_only", "lignes", "fournisseur", "boutique",
    // "utilisateur" or "total" is missing or of another kind. Missing payments read as none,
    // "montant_paye" as 0 and "montant_restant" as the total; both are taken as stored.
    static BonCommande fromJson(const QString& id, const docdb::Map& map);
    // The fifteen stored keys in their order, nulls included; not the search terms, the
    // reception's location or its time.
    docdb::Map toJson() const;

    // The stored form: the bare name ("enAttente", "valide", "recu", "annule").
    static QString statutCode(StatutBonCommande statut);
    static std::optional<StatutBonCommande> statutFromCode(const QString& code);
    // "En attente", "Valide", "Recu", "Annule".
    static QString statutLabel(StatutBonCommande statut);
};
