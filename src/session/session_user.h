#pragma once

#include "docdb/value.h"
#include "roles/role_permissions.h"
#include "session/utilisateur.h"

#include <functional>
#include <optional>

// The signed-in user, held decoded beside its stored copy in the local key "user". Whoever
// writes or removes that key (restore, refresh, listeners, sign-out, or anyone else) moves the
// held value with it, so a read never parses the text again.
namespace LocalSession {

// The held user; none without a session or when the stored copy is unreadable.
std::optional<Utilisateur> sessionUser();
// The roles of the session's enterprise (the bound services'); the built-in ones while
// nothing is bound.
const RolePermissions& sessionRoles();
// Stores user as the session's copy and holds it.
void setSessionUser(const Utilisateur& user);

// The one reading of a stored "user" (JSON text, or a map written by older code). Anything
// that is no readable user record (bad JSON, no map, a field of the wrong kind) is no user.
std::optional<Utilisateur> decodeStoredUser(const docdb::Value& stored);

// Called with the new value each time the held user changes; returns an id for removal.
using SessionUserObserver = std::function<void(const std::optional<Utilisateur>&)>;
int onSessionUserChanged(SessionUserObserver observer);
void removeSessionUserObserver(int id);

// Called after each write or removal of the local copies the session keeps of the user and of
// his shops ("user", "favoris", "boutiques"), whoever made it; returns an id for removal.
using SessionShopsObserver = std::function<void()>;
int onSessionShopsChanged(SessionShopsObserver observer);
void removeSessionShopsObserver(int id);

}  // namespace LocalSession
