#pragma once

#include "platform/reachability.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace platform {
class Clock;
class Timer;
}

enum class WriteConnectivityState { checking, online, offline };

// The one application-wide judge of whether the cloud database can be reached. An outage
// counts only once a check 3 s after it still fails; recovery counts at once. It also keeps
// the text of the last write that failed, which the connectivity indicator shows.
class WriteGuardService : public QObject {
    Q_OBJECT
public:
    static constexpr int kConfirmDelayMs = 3000;

    // Usable (state checking) before init(); an outage is confirmed on clock, which outlives it.
    explicit WriteGuardService(platform::Clock& clock, QObject* parent = nullptr);
    ~WriteGuardService() override;

    // Asks once, then follows the reachability service's changes. Called once by the entry
    // point with the device's reachability.
    QCoro::Task<WriteGuardService*> init(std::shared_ptr<platform::Reachability> reachability);

    WriteConnectivityState state() const { return state_; }
    bool isOnline() const { return state_ == WriteConnectivityState::online; }
    bool isOffline() const { return state_ == WriteConnectivityState::offline; }

    // A write that outlasted its bounded wait says the database's server is away (the device
    // may well have a network): until the server answers again, writes do not wait for it.
    // Its answer is a write it confirmed, the device's live link coming back, or the network
    // coming back.
    bool isServerAway() const { return serverAway_; }
    void reportServerAway();
    void reportServerAnswered();

    // Writes wait on this device for a shared server it cannot reach while the network may be
    // up (the server stopped, refused or timed out): told by the wiring from the database
    // client's outbox, shown by the indicator as pending. Reads are not steered by it.
    bool writesWaitingForServer() const { return writesWaiting_; }
    void setWritesWaitingForServer(bool waiting);
    // Whether this device's live link to the shared server is up (always, without one): writes
    // waiting while it is down wait for a server the device cannot reach.
    bool serverLinkUp() const { return serverLinkUp_; }
    void setServerLinkUp(bool up);
    // The writes in that outbox not yet taken by the server, waiting or on their way.
    int pendingWrites() const { return pendingWrites_; }
    void setPendingWrites(int writes);

    // Batches the shared server refused after this device showed them as saved, kept for a
    // person on the device: how many, and how many are sales. Told by the wiring from the
    // database client, shown by the indicator until none is left.
    int refusedWrites() const { return refusedWrites_; }
    int refusedSales() const { return refusedSales_; }
    void setRefusedWrites(int writes, int sales);

    // Label of the last write that failed, else that failure's text; never cleared.
    const std::optional<QString>& lastWriteError() const { return lastWriteError_; }
    // An empty label counts as absent: the error's own text is kept instead.
    void reportWriteError(const QString& label, const std::exception& error);
    void reportWriteError(const QString& label, const std::exception_ptr& error);
    void reportWriteErrorText(const QString& label, const QString& errorText);

    qint64 generation() const { return generation_; }
    platform::Clock& clock() const { return clock_; }

    // Back to the start values, dropping the subscription, timer and running checks.
    void reset();

    // The text form of an error as it is reported ("[code] message" for database errors).
    static QString errorText(const std::exception& error);
    static QString errorText(const std::exception_ptr& error);

signals:
    void stateChanged(WriteConnectivityState state);
    void lastWriteErrorChanged(const QString& text);
    void serverAwayChanged(bool away);
    void writesWaitingChanged(bool waiting);
    void refusedWritesChanged(int writes);
    void pendingWritesChanged(int writes);
    void serverLinkChanged(bool up);

private:
    void setState(WriteConnectivityState s);
    void onStatus(platform::Reachability::Status status);
    void scheduleConfirmation();
    static QCoro::Task<void> confirm(WriteGuardService* self, std::shared_ptr<platform::Reachability> r, qint64 g);

    platform::Clock& clock_;
    WriteConnectivityState state_ = WriteConnectivityState::checking;
    std::optional<QString> lastWriteError_;
    std::unique_ptr<platform::Timer> confirmTimer_;
    std::shared_ptr<platform::Reachability> reachability_;
    QMetaObject::Connection subscription_;
    qint64 generation_ = 0;
    bool serverAway_ = false;
    bool writesWaiting_ = false;
    int refusedWrites_ = 0;
    int pendingWrites_ = 0;
    bool serverLinkUp_ = true;
    int refusedSales_ = 0;
};

Q_DECLARE_METATYPE(WriteConnectivityState)
