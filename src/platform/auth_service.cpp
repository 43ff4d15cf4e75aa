#include "platform/auth_service.h"

#include "clock/clock.h"
#include "platform/wait_latch.h"

#include <QRegularExpression>

namespace platform {

QCoro::Task<std::optional<AuthUser>> AuthService::firstAuthState(int timeoutMs) {
    if (!isStateKnown()) {
        auto latch = std::make_shared<WaitLatch>();
        auto connection = connect(this, &AuthService::authStateChanged, latch.get(),
                                  [latch] { latch->finish(true); });
        co_await awaitLatch(latch, timeoutMs, clock_);
        disconnect(connection);
    }
    co_return currentUser();
}

QString normalizedEmail(const QString& email) {
    // Loose on purpose: the sign-in e-mails are digits at the deployment's domain; this only
    // refuses what can be no address at all.
    static const QRegularExpression shape(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s.]+$)"));
    const QString e = email.trimmed().toLower();
    if (!shape.match(e).hasMatch()) throw AuthError(AuthCode::InvalidEmail);
    return e;
}

}  // namespace platform
