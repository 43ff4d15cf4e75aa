/*
 * Gives the sign-in pages short calls that either forward to LocalSession or use the store of the
 * given SessionServices directly; it holds no state itself.
 */
#include "session/auth_session.h"

#include "foundation/local_keys.h"
#include "platform/key_value_store.h"
#include "session/boutique.h"
#include "session/local_session.h"
#include "session/session_services.h"

namespace AuthSession {

QCoro::Task<void> updateUserLocalData(const SessionServices& session) { co_await LocalSession::updateUserLocalData(session, true); }

void setFavorisStore(const SessionServices& session, const Boutique& shop) { LocalSession::setFavorisStore(session.store, shop, true); }

// Tests only that the key is stored, as the boot check does.
bool hasLocalUser(const SessionServices& session) { return session.store.hasData(LocalKeys::user); }

void markConnected(const SessionServices& session) { session.store.write(LocalKeys::connected, true); }

}  // namespace AuthSession
