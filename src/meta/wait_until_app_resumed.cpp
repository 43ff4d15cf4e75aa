#include "meta/wait_until_app_resumed.h"

#include "foundation/app_translations.h"
#include "meta/app_foreground.h"
#include "meta/meta_client_error.h"
#include "platform/wait_latch.h"

QCoro::Task<void> waitUntilAppResumed(AppForeground& foreground, platform::Clock& clock) {
    if (foreground.isResumed()) co_return;
    auto latch = std::make_shared<platform::WaitLatch>();
    // The listener lives only while the wait does: released by the first resume or the limit.
    QMetaObject::Connection listening = QObject::connect(&foreground, &AppForeground::resumed, latch.get(), [latch] { latch->finish(true); });
    auto waiting = platform::awaitLatch(latch, MetaOAuthWaits::kLimitMs, clock);
    co_await waiting;
    QObject::disconnect(listening);
    if (!latch->ok) throw MetaClientError(T("meta_facebook_oauth_timeout"));
}
