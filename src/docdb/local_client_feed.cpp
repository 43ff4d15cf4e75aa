// The change feed of a shared store: commits of other server processes reach this one's
// listeners through the change log, read after each wake-up.
#include "docdb/local_client.h"

#include "docdb/commit_relay.h"
#include "docdb/doc_path.h"
#include "docdb/document_store.h"
#include "docdb/listeners.h"
#include "docdb/pg_engine.h"
#include "docdb/store_upkeep.h"

#include <QObject>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

namespace docdb {

namespace {

// Reconnection attempts of the wake-up connection: soon after the loss, then spaced out up to
// a cap for as long as the server stays away.
constexpr int kFirstFeedRetryMs = 100;
constexpr int kLongestFeedRetryMs = 5000;
// How long a worker's commit, woken about already, may take to come relayed before the log is
// read instead (its relay lost to a failure after the commit).
constexpr int kRelayWaitMs = 250;

}  // namespace

void LocalClient::startFeed(const store::PgSettings& settings) {
    wakeups_ = std::make_unique<store::PgWakeups>(settings);
    feedRetry_ = std::make_unique<QTimer>();
    feedRetry_->setSingleShot(true);
    QObject::connect(feedRetry_.get(), &QTimer::timeout, feedRetry_.get(), [this] { reconnectFeed(); });
    relayWait_ = std::make_unique<QTimer>();
    relayWait_->setSingleShot(true);
    QObject::connect(relayWait_.get(), &QTimer::timeout, relayWait_.get(), [this] {
        const auto awaited = awaited_;
        for (const auto& [log, seq] : awaited)
            if (seq > feedAt(log)) catchUp(log);
    });
    for (const QString& log : db_->logs()) feedSequences_[log] = lastSequence(log);
    watchWakeups();
}

qint64& LocalClient::feedAt(const QString& log) {
    auto it = feedSequences_.find(log);
    // Begun since this feed started: all of it is news.
    if (it == feedSequences_.end()) it = feedSequences_.emplace(log, logBase(log).value_or(0)).first;
    return it->second;
}

void LocalClient::skipOwn(const QString& log) {
    auto own = ownSequences_.find(log);
    if (own == ownSequences_.end()) return;
    qint64& at = feedAt(log);
    while (own->second.erase(at + 1)) ++at;
}

void LocalClient::heardWakeups() {
    QSet<QString> read;
    const int own = db_->engine().sessionId();
    bool waiting = false;
    for (const auto& w : wakeups_->takeWakeups()) {
        if (w.sequence <= feedAt(w.log)) continue;
        if (w.sender && (w.sender == own || (relayIn_ && relayIn_->relays(w.sender)))) {
            qint64& awaited = awaited_[w.log];
            awaited = std::max(awaited, w.sequence);
        } else {
            read.insert(w.log);
        }
    }
    for (const auto& [log, seqs] : ownSequences_) skipOwn(log);
    for (const QString& log : read) catchUp(log);
    for (const auto& [log, seq] : awaited_) waiting = waiting || seq > feedAt(log);
    if (waiting && !relayWait_->isActive()) relayWait_->start(kRelayWaitMs);
}

void LocalClient::watchWakeups() {
    wakeupNotifier_.reset();
    const int fd = wakeups_->socket();
    if (fd < 0) return;
    wakeupNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(wakeupNotifier_.get(), &QSocketNotifier::activated, wakeupNotifier_.get(), [this] {
        try {
            heardWakeups();
        } catch (const Error& e) {
            qWarning("docdb: the change feed: %s; reconnecting", qPrintable(e.message()));
            // Not from inside the notifier's own signal, which the reconnection replaces.
            wakeupNotifier_->setEnabled(false);
            feedRetryMs_ = 0;
            feedRetry_->start(0);
        }
    });
}

void LocalClient::reconnectFeed() {
    try {
        wakeups_->reconnect();
        watchWakeups();
        catchUpEveryLog();  // what was committed while it was away
        feedRetryMs_ = 0;
    } catch (const Error& e) {
        feedRetryMs_ = std::clamp(2 * feedRetryMs_, kFirstFeedRetryMs, kLongestFeedRetryMs);
        qWarning("docdb: the change feed cannot reconnect (%s); trying again in %d ms", qPrintable(e.message()),
                 feedRetryMs_);
        wakeupNotifier_.reset();
        feedRetry_->start(feedRetryMs_);
    }
}

void LocalClient::relayCommitsTo(LocalClient& follower) {
    if (!follower.relayIn_) {
        follower.relayHome_ = std::make_unique<QObject>();
        LocalClient* self = &follower;
        follower.relayIn_ = std::make_shared<CommitRelay>(follower.relayHome_.get(), [self](const CommitNews& news) { self->takeRelayed(news); });
    }
    relayOut_ = follower.relayIn_;
}

void LocalClient::takeRelayed(const CommitNews& news) {
    if (!news.changes || news.changes->empty()) return;
    if (wakeups_) {
        // This process's own commits are known without the log.
        skipOwn(news.log);
        qint64& at = feedAt(news.log);
        if (news.through <= at) return;  // the log brought it already
        // Told from memory only next to what was told before, so that nobody hears a later
        // commit before an earlier one; past a gap (another process's commit, or another
        // worker's still on its way), the log is read now.
        if (news.changes->front().entry.sequence != at + 1) return catchUp(news.log);
        at = news.through;
        skipOwn(news.log);
        stopRelayWaitIfDone();
    }
    std::vector<ChangedDocument> changed;
    QSet<QString> seen;
    for (auto it = news.changes->rbegin(); it != news.changes->rend(); ++it) {
        const QString& path = it->entry.path;
        if (seen.contains(path)) continue;
        seen.insert(path);
        // As for another process's commit: what the document was before is the worker's view.
        ChangedDocument c{path, paths::parseDocument(path).collection, std::nullopt, it->document};
        c.beforeUnknown = true;
        changed.push_back(std::move(c));
    }
    listeners_->documentsChanged(changed);
    tellObservers(news);
}

void LocalClient::stopRelayWaitIfDone() {
    for (const auto& [log, seq] : awaited_)
        if (seq > feedAt(log)) return;
    relayWait_->stop();
}

void LocalClient::catchUpEveryLog() {
    for (const QString& log : db_->logs()) catchUp(log);
}

void LocalClient::catchUp(const QString& log) {
    std::vector<ChangedDocument> changed;
    QSet<QString> seen;
    qint64& at = feedAt(log);
    std::set<qint64>& own = ownSequences_[log];
    for (int page = 0; page < 1000; ++page) {
        ChangeLogQuery q;
        q.afterSequence = at;
        q.limit = 1000;
        q.log = log;
        ChangeLogPage p;
        try {
            p = upkeep::readChanges(*db_, q);
        } catch (const Error& e) {
            if (e.code() != QLatin1String(Code::OutOfRange)) throw;
            // Pruned past this reader: start again from the newest entry.
            at = lastSequence(log);
            break;
        }
        for (const auto& entry : p.entries) {
            at = entry.sequence;
            if (own.erase(entry.sequence)) continue;
            if (seen.contains(entry.path)) continue;
            seen.insert(entry.path);
            std::optional<Map> after;
            try {
                after = read(entry.path);
            } catch (const Error&) {
                continue;  // a damaged record: its readers fail on it themselves
            }
            ChangedDocument c{entry.path, paths::parseDocument(entry.path).collection, std::nullopt, std::move(after)};
            c.beforeUnknown = true;
            changed.push_back(std::move(c));
        }
        if (int(p.entries.size()) < q.limit) break;
    }
    stopRelayWaitIfDone();
    // Own commits at or below what the log has shown are done with.
    own.erase(own.begin(), own.upper_bound(at));
    if (!changed.empty()) listeners_->documentsChanged(changed);
    CommitNews news;
    news.through = at;
    news.log = log;
    tellObservers(news);
}

}  // namespace docdb
