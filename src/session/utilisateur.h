#pragma once

#include "docdb/database.h"
#include "roles/default_role_permissions.h"
#include "roles/user_action.h"
#include "session/order_notification_prefs.h"
#include "session/utilisateur_keys.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class Boutique;
class RolePermissions;
class WriteGuardService;
namespace platform {
class AuthService;
class Clock;
}  // namespace platform

namespace UtilisateurDefaults {
inline const QString signupDate = QStringLiteral("2024-07-30 00:00:00.000");
inline const QString viewTable = QStringLiteral("table");
inline const QString viewGrid = QStringLiteral("grid");
}  // namespace UtilisateurDefaults

// A person who signs in. The session user's copy lives in the local key "user".
class Utilisateur {
public:
    QString id;
    QString nom;
    std::optional<QString> telephone;
    std::optional<QString> email;
    std::optional<QString> role;
    QString code;
    bool isRoot = false;
    docdb::Map boutique;  // embedded shop copy, never with the shop's secrets
    std::optional<docdb::Map> entreprise;
    QString signupDate = UtilisateurDefaults::signupDate;
    std::optional<QString> lastNotificationDate;
    QString viewType = UtilisateurDefaults::viewTable;
    QString viewTypeCommande = UtilisateurDefaults::viewTable;
    QString viewTypeInventaire = UtilisateurDefaults::viewTable;
    QString viewTypeBonCommande = UtilisateurDefaults::viewGrid;
    QString viewTypeProduit = UtilisateurDefaults::viewTable;
    double commission = 0.0;
    bool status = true;
    std::optional<QString> employerId;
    OrderNotificationPrefs notificationPrefs;

    // Turns an integer "commission" of the caller's map into a real in place, then reads every
    // field. Throws records::RecordError on a missing "nom" or a field of the wrong kind.
    static Utilisateur fromJson(const QString& id, docdb::Map& map);
    static Utilisateur fromJson(const QString& id, const docdb::Map& map);
    // With withExtratData off, "boutique" and "entreprise" are written as null.
    docdb::Map toJson(bool withExtratData = true) const;

    bool isShopBound() const { return !code.isEmpty(); }
    bool isAdmin() const { return !role || *role == RoleNames::administrateur; }
    // The owner rule of the permissions: the role "Administrateur", root, or no personal code.
    // Unlike isAdmin, a staff user whose role is missing is none.
    bool isOwnerAdmin() const { return isRoot || code.isEmpty() || (role && *role == RoleNames::administrateur); }
    bool isServeur() const { return role && *role == RoleNames::serveur; }
    bool isCommerciale() const { return role && *role == RoleNames::commerciale; }
    // Root or a partner by role, or the owner who registered the enterprise (root, with no role).
    bool canManageEntreprise() const { return isRoot || (role && (*role == RoleNames::root || *role == RoleNames::partenaire)); }

    // Asked of roles with this user's code, root flag and role.
    bool can(UserAction action, const RolePermissions& roles) const;

    // ---- Data operations (utilisateur_data.cpp) ----
    static docdb::DocumentReference find(const docdb::Database& db, const QString& id);
    // The document of the signed-in account; throws when nobody is signed in.
    static docdb::DocumentReference getCurrentUser(const docdb::Database& db, const platform::AuthService& auth);
    static QCoro::Task<void> create(docdb::Database db, WriteGuardService& guard, docdb::Map map, QString id);
    QCoro::Task<void> update(docdb::Database db, WriteGuardService& guard, docdb::Map patch) const;
    QCoro::Task<void> remove(docdb::Database db, WriteGuardService& guard) const;
    static docdb::Query paginate(const docdb::Database& db, const Boutique& shop, const QString& terme = {});
    docdb::Query getCommandes(const docdb::Database& db) const;
    // Orders of the shop dated today (local day of the clock, as yyyymmdd).
    static QCoro::Task<qint64> dayCommandes(docdb::Database db, const platform::Clock& clock, Boutique shop);
};
