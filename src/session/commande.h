#pragma once

#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace CommandeKeys {
inline const QString collection = QStringLiteral("commandes");
inline const QString lignes = QStringLiteral("lignes");
inline const QString client = QStringLiteral("client");
inline const QString montantTotal = QStringLiteral("montant_total");
inline const QString montantPayer = QStringLiteral("montant_payer");
inline const QString reduction = QStringLiteral("reduction");
inline const QString credit = QStringLiteral("credit");
inline const QString dateCommande = QStringLiteral("date_commande");
inline const QString proFormat = QStringLiteral("pro_format");
inline const QString produit = QStringLiteral("produit");
inline const QString quantite = QStringLiteral("quantite");
inline const QString nom = QStringLiteral("nom");
}  // namespace CommandeKeys

// A sales order, as far as the session's pages read it: its lines, client, amounts and date.
// The orders area owns the full record; this one reads what the users page and the SMS
// template need and writes the credit payment.
class Commande {
public:
    QString id;
    docdb::Array lignes;  // line maps: "produit" (map with "nom", "image", "prix_vente"), "quantite"
    std::optional<docdb::Map> client;
    // Whole amounts in the shop currency's stored unit; never absent.
    qint64 montantTotal = 0;
    qint64 montantPayer = 0;
    qint64 reduction = 0;
    qint64 credit = 0;
    QDateTime dateCommande;
    bool proFormat = false;
    docdb::Map stored;  // the map it was read from

    // Amounts given as texts or reals are parsed (rounded to the unit), a missing or
    // unreadable one reads 0; a missing date reads as now. Never throws.
    static Commande fromJson(const QString& id, const docdb::Map& map);

    // The product names of the lines, in order ("nom" of each line's "produit").
    QStringList productNames() const;
    // The client's "nom", empty without client or name.
    QString clientName() const;

    // Merges the patch into commandes/<id> with the offline-safe update; returns at once.
    QCoro::Task<void> update(docdb::Map patch) const;
};

// A stored amount as the order reads it: ints as they are, reals rounded, texts parsed, 0
// otherwise.
qint64 commandeAmount(const docdb::Value& v);
