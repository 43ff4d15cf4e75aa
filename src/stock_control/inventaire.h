#pragma once

#include "docdb/database.h"
#include "stock/emplacement_stock.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// One stored count of one location of one shop ("inventaires"): the history entry the page lists
// and prints, and the record of the corrections a deletion reverses. Written once with its
// corrections, never changed after, only deleted.
struct Inventaire {
    QString id;
    QDateTime date;  // local time
    qint64 dateOnly = 0;
    std::optional<QString> note;
    docdb::Array lignes;  // InventaireLigne maps, in the order counted
    // A large count's lines past its own document's are in documents of their own
    // (InventaireLignes), read by InventaireService::withAllLines: how many, and all its lines.
    qint64 lignesDocuments = 0;
    qint64 nombreLignes = 0;
    docdb::Map boutique;
    docdb::Map utilisateur;
    EmplacementStock emplacement;  // the shop floor when the document names none

    // Throws records::RecordError when "date" is not a timestamp, "date_only" not a whole
    // number, "lignes" not a list, or a shop or user map is missing.
    static Inventaire fromJson(const QString& id, const docdb::Map& map);
    // "date", "date_only", "note", "lignes", "boutique", "utilisateur".
    docdb::Map toJson() const;
    // The readable documents of a snapshot; one that cannot be read is logged and left out.
    static std::vector<Inventaire> fromSnapshot(const docdb::QuerySnapshot& snapshot);

    // yyyymmdd of the local calendar day, whatever the database's time zone.
    static qint64 dayKey(const QDateTime& at);

    // A shop's counts: a non-empty user's of every date, newest first (the range is then not
    // applied); else the days of the range by "date_only"; else all, newest first. No limit.
    static docdb::Query paginate(const docdb::Database& db, const QString& boutiqueId,
                                 const std::optional<std::pair<QDateTime, QDateTime>>& dateRange = std::nullopt,
                                 const std::optional<QString>& utilisateurId = std::nullopt);
};
