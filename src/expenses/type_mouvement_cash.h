#pragma once

#include "docdb/database.h"

#include <QDate>
#include <QString>

#include <optional>
#include <utility>

// A shop's expense type in "type_mouvement_cash". Every expense embeds a copy of it (toJson),
// written once: renaming or deleting the type leaves those copies as they are.
class TypeMouvementCash {
public:
    QString id;
    QString nom;
    docdb::Map boutique;

    // Throws records::RecordError unless "nom" is a text and "boutique" a map.
    static TypeMouvementCash fromJson(const QString& id, const docdb::Map& map);
    // The copy an expense embeds: {"id", "nom", "boutique"}.
    docdb::Map toJson() const;

    // A new type's document: the name, the shop's embedded copy and the name's search terms.
    static docdb::Map documentOf(const QString& nom, const docdb::Map& boutique);
    // Where a shop's default type is kept, so that tills creating it offline make one.
    static QString defaultId(const QString& shopId);

    // The name a person reads: the shop's default type, stored as "Autre" by every till, in
    // the screen's language; a name the owner typed as typed.
    static QString shownName(const QString& nom);

    // ---- Queries ----
    static docdb::Query get(const docdb::Database& db, const QString& shopId);
    // The shop's types named "Autre", the one name the system looks up.
    static docdb::Query getByNom(const docdb::Database& db, const QString& shopId);
    // This type's entries of the days (both included); the cashier only without a search.
    docdb::Query getDepenses(const docdb::Database& db, const QString& cashierId,
                             const std::pair<QDate, QDate>& range, const QString& search = {}) const;
};
