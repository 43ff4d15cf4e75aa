#include "platform/auth_service.h"

#include "clock/clock.h"
#include "platform/local_auth_service.h"
#include "platform/wait_latch.h"

#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>

namespace platform {

namespace {
// The service of no installed factory keeps its own system clock, for as long as it lives.
struct OnSystemClock {
    explicit OnSystemClock(LocalAuthService::Options options) : service(std::move(options), clock) {}
    SystemClock clock;
    LocalAuthService service;
};

AuthService::Factory& factory() {
    static AuthService::Factory f = [](const QString& name) -> std::shared_ptr<AuthService> {
        LocalAuthService::Options options;
        options.folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        options.name = name;
        auto held = std::make_shared<OnSystemClock>(std::move(options));
        return std::shared_ptr<AuthService>(held, &held->service);
    };
    return f;
}
QHash<QString, std::shared_ptr<AuthService>>& instances() {
    static QHash<QString, std::shared_ptr<AuthService>> map;
    return map;
}
}  // namespace

AuthService& AuthService::instance() { return instance(defaultName); }

AuthService& AuthService::instance(const QString& name) {
    auto& map = instances();
    auto it = map.find(name);
    if (it == map.end()) it = map.insert(name, factory()(name));
    return **it;
}

void AuthService::setFactory(Factory f) {
    factory() = std::move(f);
    resetInstances();
}

void AuthService::resetInstances() { instances().clear(); }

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
