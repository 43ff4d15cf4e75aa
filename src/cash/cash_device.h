#pragma once

#include "cash/caisse_store.h"
#include "docdb/database.h"
#include "roles/role_permissions.h"
#include "session/utilisateur.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class SessionUserSource;
class WriteGuardService;
namespace platform {
class Clock;
class KeyValueStore;
}  // namespace platform

// One till as the cash operations see it: its database, its local store, its signed-in user,
// its clock and the write guard its batches are committed through. The application has one; a test of two tills on one store builds a second.
struct CashDevice {
    docdb::Database db;
    std::shared_ptr<CaisseStore> store;
    std::function<std::optional<Utilisateur>()> user;
    std::reference_wrapper<platform::Clock> clock;
    std::reference_wrapper<WriteGuardService> guard;
    // The roles user's rights are asked of; none: the built-in ones.
    const RolePermissions* roles = nullptr;
    // The device's local store, where the session's copy of the user is kept; none in a test's till.
    platform::KeyValueStore* local = nullptr;
    // The session the user comes from, whose copies a screen may ask to follow; none in a test's till.
    const SessionUserSource* session = nullptr;

    const RolePermissions& permissions() const { return roles ? *roles : builtInRolePermissions(); }

    QDateTime now() const;

    // The application's till over its pieces, each of which outlives the device.
    static CashDevice of(docdb::Database db, platform::KeyValueStore& store, platform::Clock& clock,
                         const SessionUserSource& session, WriteGuardService& guard);
};
