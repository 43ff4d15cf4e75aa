#pragma once

#include "docdb/value.h"
#include "stock/emplacement_stock.h"

#include <QDateTime>
#include <QString>

#include <optional>

// A direct supplier delivery ("livraisons_fournisseur"), numbered "LF": what the shop owes for
// goods (or an amount) that came without a purchase order, the payments and receipt files held
// against it and, when it has lines, the stock it put into the floor or a warehouse. Never
// removed: a deletion marks it and takes its stock back. Lines, the supplier, the shop, the user
// and the entries stay the stored maps. A value: the operations write the document and the
// caller reads it again.
class LivraisonFournisseur {
public:
    QString id;
    QString numero;
    QDateTime date;
    qint64 dateOnly = 0;  // yyyymmdd of the creation day
    docdb::Array lignes;
    docdb::Map fournisseur;
    docdb::Map boutique;  // the shop copy, with "id"
    docdb::Map utilisateur;
    std::optional<QString> note;
    qint64 total = 0;
    docdb::Array paiements;
    qint64 montantPaye = 0;     // the active entries' sum, worked out on reading
    qint64 montantRestant = 0;  // total minus it, floored at 0
    docdb::Array recus;
    bool stockApplied = false;
    bool supprime = false;
    std::optional<QString> devise;
    std::optional<qint64> montantDevise;
    std::optional<double> taux;
    std::optional<EmplacementStock> receptionEmplacement;

    // Fails with records::RecordError when "numero", "date", "date_only", "fournisseur",
    // "boutique" or "utilisateur" is missing or of another kind, or "stock_applied" is present
    // and not a boolean. The stored "montant_paye" and "montant_restant" are not read: the
    // entries decide.
    static LivraisonFournisseur fromJson(const QString& id, const docdb::Map& map);
    // The fifteen keys from "numero" to "supprime" in their order, then the currency fields
    // and the reception's place when set: the deletion trace's payload.
    docdb::Map toJson() const;

    docdb::Array paiementsActifs() const;
    docdb::Array recusActifs() const;
};
