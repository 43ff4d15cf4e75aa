#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <coroutine>
#include <memory>
#include <vector>

namespace platform {

class HttpClient;
class Timer;

// Whether the internet can be reached: an awaited yes/no now, and a stream of changes.
class Reachability : public QObject {
    Q_OBJECT
public:
    enum class Status { connected, disconnected };
    Q_ENUM(Status)

    using QObject::QObject;
    ~Reachability() override = default;

    virtual QCoro::Task<bool> isInternetReachable() = 0;

signals:
    void statusChanged(platform::Reachability::Status status);
};

// The device's own answer. With a probe address configured (Setting::internetProbeUrl) the
// internet is reachable when that page answers within the time limit; with none, when a
// network interface other than loopback is up. Changes come from QNetworkInformation where a
// backend exists, else from a probe repeated every pollIntervalMs on platform::clock().
class NetworkReachability : public Reachability {
    Q_OBJECT
public:
    static constexpr int kProbeTimeoutMs = 5000;
    static constexpr int kPollIntervalMs = 15000;

    explicit NetworkReachability(QObject* parent = nullptr);
    // http: the probe's client (the application's one unless given); it outlives this.
    explicit NetworkReachability(HttpClient& http, QObject* parent = nullptr);
    ~NetworkReachability() override;

    QCoro::Task<bool> isInternetReachable() override;
    static bool hasNetworkInterfaceUp();

private:
    void schedulePoll();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Tests: answers what it is told; answers can be held back until release() so that an event
// arriving while a check runs can be staged.
class FakeReachability : public Reachability {
    Q_OBJECT
public:
    using Reachability::Reachability;

    QCoro::Task<bool> isInternetReachable() override;

    void setReachable(bool reachable) { reachable_ = reachable; }
    bool reachable() const { return reachable_; }
    // While held, checks wait; release() answers every waiting check with the current answer.
    void setHoldAnswers(bool hold) { hold_ = hold; }
    void release();
    int checksStarted() const { return checks_; }
    int checksWaiting() const { return int(waiting_.size()); }

    void emitConnected() { emit statusChanged(Status::connected); }
    void emitDisconnected() { emit statusChanged(Status::disconnected); }

private:
    bool reachable_ = true;
    bool hold_ = false;
    int checks_ = 0;
    std::vector<std::coroutine_handle<>> waiting_;
};

}  // namespace platform
