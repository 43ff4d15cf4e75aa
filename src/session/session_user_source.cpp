/*
 * Reads the held user afresh for each permission question, and subscribes to session documents
 * only once services are set.
 */
#include "session/session_user_source.h"

#include "session/local_session.h"
#include "session/session_user.h"

std::optional<Utilisateur> LocalSessionUserSource::user() const { return LocalSession::sessionUser(store_); }

void LocalSessionUserSource::followUpdates(const Boutique* shop) const {
    if (!services_) return;
    LocalSession::listenUserUpdate(*services_);
    if (shop) LocalSession::listenStoreUpdate(*services_, *shop);
}

bool SessionUserSource::can(UserAction action) const {
    const auto u = user();
    // Without a user the role is not consulted.
    return u && u->can(action, roles());
}
