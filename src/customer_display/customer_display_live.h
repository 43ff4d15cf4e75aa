#pragma once

#include "customer_display/customer_display_snapshot.h"
#include "platform/dorvik_shared_storage.h"

#include <QObject>

#include <optional>

namespace platform {
class Clock;
}

// What this process's customer display shows, and how it moves between processes: the selling
// window applies snapshots (kept to the thank-you latch) and writes them to the live file; a
// display window or process reads that file back. changed() follows every accepted change.
// The application makes one per process.
class CustomerDisplayLive : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kThankYouMs = 12000;
    static constexpr qint64 kHeartbeatFreshMs = 3000;
    static inline const QString heartbeatFile = QStringLiteral("customer_display_window_heartbeat");

    CustomerDisplayLive(platform::DorvikSharedStorage storage, platform::Clock& clock, QObject* parent = nullptr);

    const CustomerDisplaySnapshot& current() const { return current_; }

    // False when the thank-you latch refused it: while a thank-you shows, only a cart with lines,
    // another thank-you or a forced snapshot replace it. The live file is written on a best
    // effort: a failed write never fails the caller.
    bool apply(CustomerDisplaySnapshot snapshot, bool force = false, qint64 thankYouForMs = kThankYouMs);
    bool thankYouLatched() const;
    // Unconditional: the writer of the file has already held to the latch.
    void present(CustomerDisplaySnapshot snapshot);
    // A JSON text or a map from a mobile second display's channel; anything unreadable is ignored.
    void ingest(const docdb::Value& data);
    // The live file, when its text changed and reads as a snapshot; else the current one stays.
    void refreshFromDisk();

    // The display's sign of life for the selling window; errors are ignored.
    void writeHeartbeat() const;
    void clearHeartbeat() const;
    // Written less than 3 s ago, and not in the future.
    bool heartbeatIsFresh() const;

signals:
    void changed();

private:
    platform::DorvikSharedStorage storage_;
    platform::Clock& clock_;
    CustomerDisplaySnapshot current_;
    std::optional<qint64> latchEndMs_;
    std::optional<QString> lastText_;
};
