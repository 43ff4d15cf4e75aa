#include "session/session_user_source.h"

#include "session/session_user.h"

std::optional<Utilisateur> LocalSessionUserSource::user() const { return LocalSession::sessionUser(store_); }
