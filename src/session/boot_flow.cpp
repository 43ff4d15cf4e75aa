#include "session/boot_flow.h"

#include "foundation/local_keys.h"
#include "platform/key_value_store.h"
#include "session/local_session.h"

namespace BootFlow {

QCoro::Task<bool> performBoot() {
    try {
        const auto user = co_await LocalSession::resolveInitialAuthUser();
        if (!user) co_return false;
        auto& kv = platform::KeyValueStore::instance();
        if (kv.hasData(LocalKeys::connected) && kv.hasData(LocalKeys::user)) co_return true;
        co_return co_await LocalSession::restoreLocalSessionFromFirebase();
    } catch (...) {
        co_return false;
    }
}

}  // namespace BootFlow
