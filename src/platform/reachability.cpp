/*
 * Answers whether the internet can be reached and reports changes through statusChanged. Changes
 * come either from Qt's network information or, when none was handed in, from a timer loop that
 * awaits the same isInternetReachable() that callers use. Each round of that loop schedules the
 * next one, and the last polled answer is kept so that only a difference is emitted. The fake at
 * the end parks waiting coroutines in a list until a test releases them.
 */
#include "platform/reachability.h"

#include "clock/clock.h"
#include "platform/deployment_settings.h"
#include "platform/http_client.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QPointer>
#include <QUrl>

namespace platform {

// ---- NetworkReachability ----------------------------------------------------------------------

struct NetworkReachability::Impl {
    HttpClient* http = nullptr;
    Clock* clock = nullptr;
    const DeploymentSettings* settings = nullptr;
    std::unique_ptr<Timer> pollTimer;
    // Empty until the first poll has answered, so that first answer differs from it and is emitted
    // whichever way it went.
    std::optional<bool> lastPolled;
    bool polling = false;
};

NetworkReachability::NetworkReachability(HttpClient& http, Clock& clock, const DeploymentSettings& settings,
                                         QNetworkInformation* info, QObject* parent)
    : Reachability(parent), d(std::make_unique<Impl>()) {
    d->http = &http;
    d->clock = &clock;
    d->settings = &settings;
    if (info) {
        connect(info, &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability r) {
                    // Only Online means connected. Local or site-only reach counts as
                    // disconnected, and Unknown emits nothing, leaving listeners with the last
                    // status.
                    if (r == QNetworkInformation::Reachability::Online) emit statusChanged(Status::connected);
                    else if (r != QNetworkInformation::Reachability::Unknown) emit statusChanged(Status::disconnected);
                });
    } else {
        d->polling = true;
        schedulePoll();
    }
}

NetworkReachability::~NetworkReachability() = default;

void NetworkReachability::schedulePoll() {
    // Handed to the inner coroutine as a parameter, which is copied into its frame; a lambda
    // capture would be gone once the lambda is destroyed at the first suspension.
    QPointer<NetworkReachability> self(this);
    d->pollTimer = d->clock->singleShot(kPollIntervalMs, [self] {
        if (!self) return;
        // Detached: the answer is turned into an event, then the next poll is scheduled.
        [](QPointer<NetworkReachability> s) -> QCoro::Task<void> {
            const bool up = co_await s->isInternetReachable();
            // The object can be destroyed while the probe is awaited, so the pointer is tested
            // again before any member is touched.
            if (!s) co_return;
            if (s->d->lastPolled != up) {
                s->d->lastPolled = up;
                emit s->statusChanged(up ? Status::connected : Status::disconnected);
            }
            // Scheduled only after the answer, so polls do not overlap: a probe that takes 2 s
            // puts the next one about 17 s after its start.
            s->schedulePoll();
        }(self);
    });
}

bool NetworkReachability::hasNetworkInterfaceUp() {
    const auto ifaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& i : ifaces) {
        const auto f = i.flags();
        if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning) || (f & QNetworkInterface::IsLoopBack))
            continue;
        if (!i.addressEntries().isEmpty()) return true;
    }
    return false;
}

QCoro::Task<bool> NetworkReachability::isInternetReachable() {
    const QString probe = d->settings->value(Setting::internetProbeUrl);
    const QUrl url(probe);
    if (probe.isEmpty() || !url.isValid()) co_return hasNetworkInterfaceUp();

    HttpRequest req;
    req.method = "HEAD";
    req.url = url;
    req.timeoutMs = kProbeTimeoutMs;
    const HttpResponse res = co_await d->http->send(std::move(req));
    // A redirect counts as reached, so 204 and 302 give true, while 404 or 500 give false although
    // a server replied.
    co_return res.replied() && res.status >= 200 && res.status < 400;
}

// ---- FakeReachability -------------------------------------------------------------------------

QCoro::Task<bool> FakeReachability::isInternetReachable() {
    ++checks_;
    if (hold_) {
        struct Hold {
            FakeReachability* self;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> h) { self->waiting_.push_back(h); }
            void await_resume() const noexcept {}
        };
        Hold hold{this};
        co_await hold;
    }
    co_return reachable_;
}

void FakeReachability::release() {
    // The list is moved out first because a resumed coroutine may start another held check, which
    // appends to waiting_ and would upset a loop running over it.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto h : waiting) h.resume();
}

}  // namespace platform
