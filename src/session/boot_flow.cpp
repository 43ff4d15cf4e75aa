/*
 * Decides at start-up whether the stored session can be used, must be restored, or is absent.
 */
#include "session/boot_flow.h"

#include "foundation/local_keys.h"
#include "platform/key_value_store.h"
#include "session/local_session.h"
#include "session/session_services.h"

#include <QDebug>

namespace BootFlow {

QCoro::Task<bool> performBoot(const SessionServices& session) {
    try {
        const auto user = co_await LocalSession::resolveInitialAuthUser(session);
        if (!user) co_return false;
        auto& kv = session.store;
        if (kv.hasData(LocalKeys::connected) && kv.hasData(LocalKeys::user)) co_return true;
        // Awaited inside the try block, so a failure during the restore reaches the catch below
        // and gives false instead of leaving the task.
        co_return co_await LocalSession::restoreLocalSessionFromFirebase(session);
    } catch (const std::exception& e) {
        qWarning() << "boot: the session could not be restored, showing the sign-in page:" << e.what();
        co_return false;
    }
}

}  // namespace BootFlow
