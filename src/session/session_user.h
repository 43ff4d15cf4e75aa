#pragma once

#include "docdb/value.h"
#include "roles/role_permissions.h"
#include "session/utilisateur.h"

#include <functional>
#include <optional>

// The signed-in user, held decoded beside its stored copy in the local key "user". Whoever
// writes or removes that key (restore, refresh, listeners, sign-out, or anyone else) moves the
// held value with it, so a read never parses the text again.
namespace platform {
class KeyValueStore;
}

namespace LocalSession {

// The held user of store; none without a session or when the stored copy is unreadable.
std::optional<Utilisateur> sessionUser(platform::KeyValueStore& store);
// Stores user as the session's copy in store and holds it.
void setSessionUser(platform::KeyValueStore& store, const Utilisateur& user);

// The one reading of a stored "user" (JSON text, or a map written by older code). Anything
// that is no readable user record (bad JSON, no map, a field of the wrong kind) is no user.
std::optional<Utilisateur> decodeStoredUser(const docdb::Value& stored);

// Called with the new value each time the held user changes; returns an id for removal.
using SessionUserObserver = std::function<void(const std::optional<Utilisateur>&)>;
int onSessionUserChanged(platform::KeyValueStore& store, SessionUserObserver observer);
void removeSessionUserObserver(int id);

// Called after each write or removal of the local copies the session keeps of the user and of
// his shops ("user", "favoris", "boutiques"), whoever made it; returns an id for removal.
using SessionShopsObserver = std::function<void()>;
int onSessionShopsChanged(platform::KeyValueStore& store, SessionShopsObserver observer);
void removeSessionShopsObserver(int id);

}  // namespace LocalSession
