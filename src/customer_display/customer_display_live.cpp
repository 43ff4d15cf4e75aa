/*
 * Keeps the snapshot on show and carries it between processes through shared files. On the selling
 * side apply() checks the latch, stores the snapshot, signals and writes the live file; on the
 * display side refreshFromDisk() and ingest() decode what they get and end in present(). A second
 * file holds the heartbeat as a clock time in milliseconds. The file operations catch standard
 * exceptions here, so a storage error costs an update and not the caller.
 */
#include "customer_display/customer_display_live.h"

#include "clock/clock.h"
#include "customer_display/customer_display_snapshot_keys.h"
#include "docdb/json.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcLive, "dorvik.customer_display.live")
}

CustomerDisplayLive::CustomerDisplayLive(platform::DorvikSharedStorage storage, platform::Clock& clock, QObject* parent)
    : QObject(parent), storage_(std::move(storage)), clock_(clock), current_(CustomerDisplaySnapshot::idle(clock.nowMs())) {}

// No timer ends the latch, the clock is simply compared: set at 100000 for 12000 ms, it holds at
// 111999 and is over at 112000.
bool CustomerDisplayLive::thankYouLatched() const { return latchEndMs_ && clock_.nowMs() < *latchEndMs_; }

bool CustomerDisplayLive::apply(CustomerDisplaySnapshot snapshot, bool force, qint64 thankYouForMs) {
    const bool thankYou = snapshot.mode == CustomerDisplayModes::thankYou;
    const bool hasLines = !snapshot.items.isEmpty();
    if (!force && thankYouLatched() && !thankYou && !hasLines) return false;
    // Another thank-you starts the time afresh, while a cart with lines or a forced snapshot ends
    // it early.
    if (thankYou) latchEndMs_ = clock_.nowMs() + thankYouForMs;
    else if (hasLines || force) latchEndMs_.reset();
    current_ = std::move(snapshot);
    emit changed();
    try {
        // Written from current_, as snapshot has been moved from, and after the signal, so
        // listeners here are told before the write.
        storage_.writeJson(CustomerDisplaySnapshotKeys::file, current_.toJson());
    } catch (const std::exception& e) {
        qCDebug(lcLive) << "live file not written:" << e.what();
    }
    return true;
}

void CustomerDisplayLive::present(CustomerDisplaySnapshot snapshot) {
    current_ = std::move(snapshot);
    emit changed();
}

void CustomerDisplayLive::ingest(const docdb::Value& data) {
    try {
        docdb::Value decoded;
        if (data.isString() && !data.toString().isEmpty()) decoded = docdb::json::read(data.toString().toUtf8());
        else if (data.isMap()) decoded = data;
        if (decoded.isMap() && !decoded.toMap().isEmpty()) present(CustomerDisplaySnapshot::fromJson(decoded.toMap()));
    } catch (const std::exception& e) {
        qCDebug(lcLive) << "snapshot not taken:" << e.what();
    }
}

void CustomerDisplayLive::refreshFromDisk() {
    try {
        const platform::SharedFileRead read = storage_.read(CustomerDisplaySnapshotKeys::file);
        if (read.state != platform::SharedFileRead::State::text) return;
        // An unchanged file costs its read and nothing more.
        if (lastText_ && *lastText_ == read.text) return;
        const platform::SharedJsonRead json = platform::DorvikSharedStorage::decodeJson(read, CustomerDisplaySnapshotKeys::file);
        if (json.state != platform::SharedJsonRead::State::object) return;  // tried again at the next poll
        CustomerDisplaySnapshot snapshot = CustomerDisplaySnapshot::fromJson(json.object);
        // Remembered only once the text has become a snapshot; one that fromJson() throws on is
        // tried again.
        lastText_ = read.text;
        present(std::move(snapshot));
    } catch (const std::exception& e) {
        qCDebug(lcLive) << "live file not read:" << e.what();
    }
}

void CustomerDisplayLive::writeHeartbeat() const {
    try {
        storage_.writeSync(heartbeatFile, docdb::Value(clock_.nowMs()));
    } catch (const std::exception& e) {
        qCDebug(lcLive) << "heartbeat not written:" << e.what();
    }
}

void CustomerDisplayLive::clearHeartbeat() const {
    try {
        // Zero stands for no heartbeat: heartbeatIsFresh() refuses it.
        storage_.writeSync(heartbeatFile, docdb::Value(qint64(0)));
    } catch (const std::exception& e) {
        qCDebug(lcLive) << "heartbeat not cleared:" << e.what();
    }
}

bool CustomerDisplayLive::heartbeatIsFresh() const {
    qint64 at = 0;
    try {
        const platform::SharedFileRead read = storage_.read(heartbeatFile);
        if (read.state == platform::SharedFileRead::State::text) {
            bool ok = false;
            at = read.text.trimmed().toLongLong(&ok);
            if (!ok) at = 0;
        }
    } catch (const std::exception&) {
        return false;
    }
    if (at <= 0) return false;
    const qint64 age = clock_.nowMs() - at;
    // With the clock at 50000, a heartbeat of 47001 is fresh, 47000 is too old and 50001 lies
    // ahead.
    return age >= 0 && age < kHeartbeatFreshMs;
}
