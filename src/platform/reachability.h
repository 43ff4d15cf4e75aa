#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <coroutine>
#include <memory>
#include <vector>

class QNetworkInformation;

namespace platform {

class Clock;
class DeploymentSettings;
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
// network interface other than loopback is up. Changes come from the platform's network
// information when the application loaded one, else from a probe repeated every pollIntervalMs.
class NetworkReachability : public Reachability {
    Q_OBJECT
public:
    static constexpr int kProbeTimeoutMs = 5000;
    static constexpr int kPollIntervalMs = 15000;

    // http is the probe's client, clock times the polls; they and settings outlive this. info:
    // the platform's network information, none when no backend could be loaded.
    NetworkReachability(HttpClient& http, Clock& clock, const DeploymentSettings& settings,
                        QNetworkInformation* info, QObject* parent = nullptr);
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
