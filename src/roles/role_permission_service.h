#pragma once

#include "docdb/database.h"
#include "roles/role_permission.h"
#include "roles/role_permissions.h"
#include "roles/user_action.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>

#include <bitset>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class WriteGuardService;
namespace platform {
class AuthService;
class Clock;
class KeyValueStore;
class WaitLatch;
}  // namespace platform

// Who asks for a role change: the decision inputs of the signed-in user.
struct RoleEditor {
    QString code;
    bool isRoot = false;
    std::optional<QString> role;
};

// The roles of the signed-in user's enterprise, answering every permission check at once from
// a table filled from the local cache, then the database, then a live query. Made once by the
// application's wiring; it loads nothing while nobody is signed in to auth.
class RolePermissionService : public QObject, public RolePermissions {
    Q_OBJECT
public:
    RolePermissionService(docdb::Database db, platform::KeyValueStore& store, platform::Clock& clock,
                          WriteGuardService& guard, const platform::AuthService& auth, QObject* parent = nullptr);

    // Without an id, entreprise["id"] is used. Does nothing without a signed-in user, without
    // an id, or when the enterprise is already live.
    QCoro::Task<void> initialize(docdb::Map entreprise, std::optional<QString> entrepriseId = {});

    // Root, or no personal code: everything. Otherwise the role's set decides.
    bool can(UserAction action, const QString& code, bool isRoot, const std::optional<QString>& role) const override;
    // The stored role of that exact name, else the built-in one, else nothing.
    std::set<UserAction> getPermissionsForRole(const QString& role) const;
    std::vector<RolePermission> roles() const;  // sorted by name

    // Guarded writes: they return at once; the table follows through the live query. Both
    // throw dorvik::Error "access_denied" (code permission-denied) unless the editor may
    // gererLesUtilisateurs; saveRole throws "role_name_exists" (code already-exists) when the
    // trimmed name is another stored role's, and stores the name trimmed.
    QCoro::Task<void> saveRole(RolePermission role, RoleEditor by);
    QCoro::Task<void> deleteRole(RolePermission role, RoleEditor by);
    // Reloads the current enterprise without seeding; failures reach the caller.
    QCoro::Task<void> refresh();
    QCoro::Task<void> seedDefaultRoles(QString entrepriseId, docdb::Map entreprise);
    QStringList getAssignableRoleNames(bool addCook, bool addPartner, bool addRoot, bool addWaiter) const;
    QCoro::Task<void> dispose();

    std::optional<QString> currentEntrepriseId() const { return entrepriseId_; }
    bool isLive() const { return subscription_.isActive(); }
    int listenerStarts() const { return listenerStarts_; }

    // Seeded document of a built-in role, keys in stored order.
    static docdb::Map seededDocument(const QString& roleName, const QStringList& permissions,
                                     const docdb::Map& entreprise);

signals:
    void rolesChanged();

private:
    bool signedIn() const;

    // Insertion-ordered: a later record of a name takes the earlier one's place.
    struct Table {
        std::vector<RolePermission> records;
        QHash<QString, qsizetype> index;
        QSet<QString> unreadable;  // names whose stored document could not be read
        void put(RolePermission r);
        bool empty() const { return records.empty(); }
    };

    QCoro::Task<void> fetch(QString id, bool seedingAllowed, docdb::Map entreprise, quint64 generation);
    void applySnapshot(const docdb::QuerySnapshot& snapshot);
    void applyDefaults(const docdb::Map& entreprise);
    void loadCache(const QString& id);
    void writeCache(const QString& id);
    void startLive(const QString& id, const docdb::Map& entreprise);
    void setTable(Table table);
    void stopLive();
    void finishLoading();

    docdb::Database db_;
    platform::KeyValueStore& store_;
    platform::Clock& clock_;
    WriteGuardService& guard_;
    const platform::AuthService& auth_;
    Table table_;
    std::optional<QString> entrepriseId_;
    docdb::ListenerRegistration subscription_;
    quint64 generation_ = 0;
    std::optional<QString> loadingId_;
    std::shared_ptr<platform::WaitLatch> loadingDone_;
    int listenerStarts_ = 0;
};
