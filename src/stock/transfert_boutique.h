#pragma once

#include "docdb/database.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// A transfer of stock from one shop of an enterprise (the source) to another (the destination):
// created pending by the source, confirmed (its stock moved) or rejected by the destination,
// or cancelled by the source. Both shops are embedded as they were at creation.
struct TransfertBoutique {
    QString id;
    QString date;  // "2024-03-05 14:07:09.123", sorting in time order
    docdb::Map boutiqueSrc;
    docdb::Map boutiqueDest;
    docdb::Array lignes;  // {"id", "produit", "quantite"} in the order chosen
    QString status;       // "en_attente" when absent
    std::optional<QString> note;
    bool stockApplied = false;  // only the stored boolean true

    // Throws records::RecordError without the two shop maps or with a note that is not text.
    static TransfertBoutique fromJson(const QString& id, const docdb::Map& map);
    // "id", "date", "boutiqueSrc", "boutiqueDest", "lignes", "status", "note", "stock_applied".
    docdb::Map toJson() const;
    // The readable documents of a snapshot; one that cannot be read is logged and left out.
    static std::vector<TransfertBoutique> fromSnapshot(const docdb::QuerySnapshot& snapshot);

    QString srcId() const;
    QString destId() const;
    bool isPending() const;

    // Local time, milliseconds always, and the microseconds past them when not zero.
    static QString dateText(const QDateTime& at, int microseconds = 0);

    // A shop's transfers within its enterprise, newest first: those it receives, then those it
    // sends (a transfer of a shop to itself is in both). Two queries since the engine has no
    // disjunction of fields.
    static std::vector<docdb::Query> get(const docdb::Database& db, const QString& boutiqueId, const QString& entrepriseId);
    // The same, pending only.
    static std::vector<docdb::Query> getEnAttente(const docdb::Database& db, const QString& boutiqueId, const QString& entrepriseId);
};
