#pragma once

#include "docdb/database.h"
#include "foundation/collections.h"
#include "session/utilisateur.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class WriteGuardService;

// A warehouse of an enterprise, serving the shops it lists (every shop when it lists none);
// deleted by becoming inactive. Its stock lives in stock_emplacements, per shop.
class Entrepot {
public:
    static inline const QString& collection = Collections::entrepots;

    QString id;
    QString nom;
    std::optional<QString> adresse;
    docdb::Map entreprise;
    std::vector<docdb::Map> boutiques;  // {"id", "nom"}
    QStringList boutiqueIds;
    bool actif = true;

    static Entrepot fromJson(const QString& id, const docdb::Map& map);
    docdb::Map toJson() const;

    // Each needs the right to manage warehouses, else throws "access_denied" before writing.
    // The writes are guarded: started at once, never waited on.
    static docdb::DocumentReference create(const Utilisateur& user, const RolePermissions& roles, docdb::Map fields,
                                           docdb::Database db, WriteGuardService& guard);
    void update(const Utilisateur& user, const RolePermissions& roles, docdb::Map patch, docdb::Database db,
                WriteGuardService& guard) const;
    // Refuses with "warehouse_not_empty" while a row of it holds stock: an inactive warehouse
    // leaves every picker, and its stock could never be moved out again.
    QCoro::Task<void> remove(Utilisateur user, const RolePermissions& roles, docdb::Database db, WriteGuardService& guard) const;

    // The enterprise's warehouses that list the shop, inactive ones too. Throws
    // "failed-precondition" for a user without an enterprise.
    static docdb::Query forBoutique(const Utilisateur& user, const QString& boutiqueId,
                                    docdb::Database db);
    // The active warehouses the shop can use, by name in lower case; never fails.
    static QCoro::Task<std::vector<Entrepot>> fetchForBoutique(Utilisateur user, QString boutiqueId,
                                                               docdb::Database db);

    bool availableForBoutique(const QString& boutiqueId) const;
    bool linkedToBoutique(const QString& boutiqueId) const { return boutiqueIds.contains(boutiqueId); }
};
