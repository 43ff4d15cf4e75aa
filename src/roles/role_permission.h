#pragma once

#include "docdb/database.h"
#include "foundation/record_fields.h"
#include "roles/role_permission_keys.h"
#include "roles/user_action.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class WriteGuardService;

// One role of one enterprise (collection "roles").
class RolePermission {
public:
    std::optional<QString> id;
    QString nom;
    QStringList permissions;  // action names; unknown names are kept and grant nothing
    docdb::Map entreprise;
    bool isSystem = false;
    std::optional<QDateTime> updatedAt;  // local time

    // Throws records::RecordError when a permission is no text or "entreprise" is no map (and
    // when "nom" or "is_system" holds another kind).
    static RolePermission fromJson(const QString& id, const docdb::Map& map);
    // The stored document; "updated_at" is the server's time of the write.
    docdb::Map toJson() const;
    static RolePermission fromCacheJson(const docdb::Map& map);
    docdb::Map toCacheJson() const;

    std::vector<UserAction> userActions() const;

    static docdb::CollectionReference collection(const docdb::Database& db);
    static docdb::Query forEntreprise(const docdb::Database& db, const QString& entrepriseId);
    // Offline-safe delete when stored; returns at once and reports no failure.
    void remove(const docdb::Database& db, WriteGuardService& guard) const;
};
