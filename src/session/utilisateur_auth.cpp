#include "session/utilisateur.h"

#include "docdb/json.h"
#include "foundation/local_keys.h"
#include "platform/key_value_store.h"
#include "roles/role_permission_service.h"

std::optional<Utilisateur> Utilisateur::auth() {
    auto& store = platform::KeyValueStore::instance();
    if (!store.isOpen() || !store.hasData(LocalKeys::user)) return std::nullopt;
    const docdb::Value stored = store.read(LocalKeys::user);
    // Written as JSON text; a map written by older code is read as it is.
    docdb::Value decoded = stored.isString() ? docdb::json::read(stored.toString().toUtf8()) : stored;
    if (!decoded.isMap()) throw docdb::Error(docdb::Code::InvalidArgument, QStringLiteral("stored user is no map"));
    docdb::Map map = decoded.toMap();
    return fromJson(map.value(UtilisateurKeys::id).toString(), map);
}

bool Utilisateur::can(UserAction action) const {
    return RolePermissionService::I().can(action, code, isRoot, role);
}
