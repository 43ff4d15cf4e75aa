#include "session/auth_session.h"

#include "foundation/local_keys.h"
#include "platform/key_value_store.h"
#include "session/boutique.h"
#include "session/local_session.h"
#include "session/session_services.h"

namespace AuthSession {

QCoro::Task<void> updateUserLocalData() { co_await LocalSession::updateUserLocalData(true); }

void setFavorisStore(const Boutique& shop) { LocalSession::setFavorisStore(shop, true); }

bool hasLocalUser() { return LocalSession::services().store.hasData(LocalKeys::user); }

void markConnected() { LocalSession::services().store.write(LocalKeys::connected, true); }

}  // namespace AuthSession
