#pragma once

#include "docdb/database.h"
#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

// A shop's delivery person, a document of "boutique_livreurs".
struct BoutiqueLivreur {
    static inline const QString collection = QStringLiteral("boutique_livreurs");

    QString id;
    QString nom;
    QString telephone;
    QString boutiqueId;
    QString entrepriseId;
    bool actif = true;  // true unless stored false

    static BoutiqueLivreur fromJson(const QString& id, const docdb::Map& map);
    docdb::Map toJson() const;

    // The shop's delivery people ordered by "nom".
    static docdb::Query paginate(const docdb::Database& db, const QString& boutiqueId);
    // The shop's active delivery people, by name, read once.
    static QCoro::Task<std::vector<BoutiqueLivreur>> activeOf(docdb::Database db, QString boutiqueId);
};
