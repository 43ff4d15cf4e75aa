#pragma once

#include "docdb/client.h"
#include "docdb/remote/device_cache.h"
#include "docdb/remote/remote_transport.h"

#include <QHash>
#include <QSet>

#include <map>
#include <memory>

class QWebSocket;

namespace platform {
class Timer;
}

namespace docdb::remote {

// The device side of a shared deployment: the database of one till, phone or second screen
// whose documents live on the shared server. The device's own store is the cache (every
// document seen, as the server last said it) and the outbox: a write is applied to the cache
// and queued in one durable commit, shown at once with "has pending writes", then sent in
// order with its operation id, several batches a request; the server's answer confirms each or
// rolls back the first it refused (those after it go again in the next request). A batch
// whose answer was lost goes again with the same id, and the server applies it once.
// Failures of the network or the server are retried with a growing pause of a few seconds at
// most, at once when the feed or the network comes back, and outlive a restart; refusals leave the cache and reach the caller (or, for a batch of an earlier run,
// the refusal observer), and the refused batch is kept on the device with its reason. Listeners are answered from the cache and kept current by the
// server's live feed, resumed from its last sequence after every reconnect; a heartbeat tells
// a dead link, and the reachability observer hears of it.
class RemoteClient : public Client, public std::enable_shared_from_this<RemoteClient> {
public:
    struct Options {
        // A default read waits this long for the server, then reads the cache. Short, since a
        // sale's reads wait on it: a frozen server costs the first of them this, and the
        // breaker spares the rest (see serverAway()).
        int serverReadWaitMs = 800;
        int requestTimeoutMs = 20'000;  // server reads, commits and transactions
        int heartbeatMs = 10'000;       // a ping on the live feed this often
        int heartbeatTimeoutMs = 5'000; // without an answer by then, the link is taken as lost
        int retryFirstMs = 1'000;       // the first pause before sending again; it doubles
        int retryMaxMs = 5'000;         // up to this, each pause drawn in its upper half
    };

    // Starts sending the outbox and connecting the feed at once (on the event loop).
    static std::shared_ptr<RemoteClient> create(std::shared_ptr<LocalClient> cache, std::shared_ptr<Transport> transport,
                                                Options options);
    // The outbox goes out several batches a request ("commits"), within these bounds and the
    // server's (at least one batch, whatever its size).
    static constexpr int kBatchesPerRequest = 100;
    static constexpr qsizetype kWritesPerRequest = 1'000;
    static constexpr qsizetype kBytesPerRequest = 2 * 1024 * 1024;
    static std::shared_ptr<RemoteClient> create(std::shared_ptr<LocalClient> cache, std::shared_ptr<Transport> transport) {
        return create(std::move(cache), std::move(transport), Options());
    }
    ~RemoteClient() override;

    QCoro::Task<DocumentSnapshot> getDocument(QString path, Source source) override;
    QCoro::Task<QuerySnapshot> getQuery(QuerySpec query, Source source) override;
    QCoro::Task<AggregateSnapshot> aggregate(QuerySpec query, std::vector<AggregateField> fields) override;
    // Completes when the server has applied the batch, fails with its refusal; meanwhile the
    // batch is in the cache and the outbox, whatever the network does.
    QCoro::Task<void> commit(std::vector<Write> writes, QString operationId) override;
    // Needs the server: without it, fails "unavailable".
    QCoro::Task<void> runTransaction(std::function<QCoro::Task<void>(Transaction&)> body, int maxAttempts) override;
    ListenerId listenDocument(QString path, MetadataChanges changes, DocumentCallback onNext, ErrorCallback onError) override;
    ListenerId listenQuery(QuerySpec query, MetadataChanges changes, QueryCallback onNext, ErrorCallback onError) override;
    void removeListener(ListenerId id) override;
    QCoro::Task<void> enableNetwork() override;
    QCoro::Task<void> disableNetwork() override;

    // Told true when the live feed is up, false when it was lost.
    void onReachability(std::function<void(bool)> observer) { reachabilityObservers_.push_back(std::move(observer)); }
    // Told of the refusal of a batch nobody waits for any more (queued before a restart).
    void onWriteRefused(std::function<void(const Error&)> observer) { refusalObservers_.push_back(std::move(observer)); }
    // The breaker: a request that went unanswered (no answer in its time, or no connection)
    // marks the server away, and until its next answer (to any request, or on the live feed,
    // whose reconnects with their growing pause are its probes) default reads answer from the
    // cache at once and writes wait in the outbox as they do offline. Observers are told of
    // each change.
    bool serverAway() const { return serverAway_; }
    void onServerAway(std::function<void(bool)> observer) { awayObservers_.push_back(std::move(observer)); }
    // Told true when writes wait in the outbox for a server that does not take them (the live
    // feed is down, the breaker is open, the last send failed, or the send under way has had no
    // answer for a read's wait), false once they are sent. A write the server takes at once is
    // never told.
    void onWritesWaiting(std::function<void(bool)> observer) { waitingObservers_.push_back(std::move(observer)); }
    bool writesWaiting() const;
    // Told the outbox's number of batches each time it changes.
    void onPendingChanged(std::function<void(int)> observer) { pendingObservers_.push_back(std::move(observer)); }

    int pendingBatches() const { return int(cache_.outbox().size()); }
    // The batches the server refused, oldest first: kept on the device with the server's
    // reason (the device had shown them as saved) until a person retries or lets one go.
    const std::deque<RefusedBatch>& refusedBatches() const { return cache_.refused(); }
    // Told each time a batch joins or leaves them.
    void onRefusedChanged(std::function<void()> observer) { refusedChangedObservers_.push_back(std::move(observer)); }
    // Queues a refused batch again, its cause mended, at the end of the outbox; false when none
    // has that number, or when the device's view still refuses it (it stays refused then).
    // Refused again by the server, it comes back with the new reason.
    bool retryRefused(qint64 number);
    // Lets a refused batch go, for a person who saw it; false when none has that number.
    bool discardRefused(qint64 number);
    // Rolls every unsent batch back, for a user who agreed to drop them.
    void dropPendingWrites();
    // The device's network came back: the outbox and the feed try again now instead of at the
    // end of their pause.
    void retryNow();
    bool isReachable() const { return feedUp_; }
    bool networkEnabled() const { return networkEnabled_; }
    // Where the live feed stands (the server's sequence it has applied).
    std::optional<qint64> feedSequence() const { return cache_.feedSequence(); }
    // The cache's clock: the retries, the feed's pauses and its heartbeat run on it.
    platform::Clock& clock() const { return cache_.store()->clock(); }
    // Nothing queued, nothing asked, the feed up: for tests and benches.
    bool idle() const;
    // Batches sent and acknowledged since start, for benches and tests.
    qint64 acknowledgedBatches() const { return acknowledged_; }
    qint64 sentBatches() const { return sent_; }

private:
    struct Ack;
    struct Listen;
    struct CallOutcome {
        std::optional<Map> answer;
        std::optional<Error> error;
    };

    RemoteClient(std::shared_ptr<LocalClient> cache, std::shared_ptr<Transport> transport, Options options);
    void start();

    static QCoro::Task<CallOutcome> outcomeOf(QCoro::Task<Map> task);
    QCoro::Task<CallOutcome> call(QString op, Map body, int timeoutMs);
    std::vector<ServerDocument> documentsOf(const Map& answer, const QString& key) const;
    void cacheServer(std::vector<ServerDocument> docs, std::optional<qint64> feedSequence = std::nullopt);
    void cacheQueryAnswer(const QuerySpec& query, const std::vector<ServerDocument>& docs, qint64 asOf);
    DocumentSnapshot cachedDocument(const QString& path, bool fromCache);
    QuerySnapshot cachedQuery(const QuerySpec& query, bool fromCache);
    SnapshotMetadata metaOf(const QString& path, bool fromCache) const;
    bool touchesPending(const QuerySpec& query) const;

    // The next pause after a failure: doubled from the last, within the options' bounds, and
    // drawn in its upper half so that tills that lost the server together come back spread out.
    int nextPause(int& lastMs) const;
    void schedulePump(int delayMs = 0);
    QCoro::Task<void> pump();
    void settleWaiter(const QString& operationId, std::optional<Error> error);
    void noteWaiting();
    void noteServerAnswered();
    void noteServerAway();

    QCoro::Task<DocumentSnapshot> transactionRead(QString path, std::shared_ptr<std::map<QString, qint64>> versions);

    void connectFeed();
    QCoro::Task<void> openFeed();
    void feedMessage(const QByteArray& bytes);
    void feedLost(bool reconnect);
    void armHeartbeat();
    void setReachable(bool up);
    void scheduleReconnect();

    void fetchFor(ListenerId id);
    QCoro::Task<void> fetchTask(ListenerId id);
    void refetchLater(ListenerId id);
    void viewDocument(ListenerId id, const DocumentSnapshot& s);
    void viewQuery(ListenerId id, const QuerySnapshot& s);
    void redeliver(const QStringList& paths);
    void failListener(ListenerId id, const Error& e);

    std::shared_ptr<LocalClient> store_;
    DeviceCache cache_;
    std::shared_ptr<Transport> transport_;
    Options options_;

    bool networkEnabled_ = true;
    bool pumping_ = false;
    int pendingPumpRuns_ = 0;
    int retryMs_ = 0;
    std::unique_ptr<platform::Timer> retryTimer_;
    QSet<QString> inFlight_;
    QHash<QString, ServerDocument> deferred_;  // feed documents held back while a batch writing them is in flight
    QHash<QString, std::shared_ptr<Ack>> waiters_;
    int callsInFlight_ = 0;
    qint64 acknowledged_ = 0;
    qint64 sent_ = 0;
    bool sendFailing_ = false;  // the last send got no answer (network, time-out, server away)
    bool toldWaiting_ = false;
    bool serverAway_ = false;
    bool sendOverdue_ = false;
    std::unique_ptr<platform::Timer> overdueTimer_;
    std::vector<std::function<void(int)>> pendingObservers_;
    int toldPending_ = 0;

    QWebSocket* feed_ = nullptr;
    bool feedOpening_ = false;
    bool feedUp_ = false;
    int reconnectMs_ = 0;
    std::unique_ptr<platform::Timer> reconnectTimer_;
    std::unique_ptr<platform::Timer> heartbeatTimer_;
    std::unique_ptr<platform::Timer> heartbeatDeadline_;
    bool pongSeen_ = true;

    ListenerId nextListener_ = 0;
    std::map<ListenerId, std::shared_ptr<Listen>> listens_;

    std::vector<std::function<void(bool)>> reachabilityObservers_;
    std::vector<std::function<void(const Error&)>> refusalObservers_;
    std::vector<std::function<void()>> refusedChangedObservers_;
    std::vector<std::function<void(bool)>> waitingObservers_;
    std::vector<std::function<void(bool)>> awayObservers_;
};

// Opens the device's cache file and the client over HTTP to the server's root address.
// clock outlives the client.
std::shared_ptr<RemoteClient> openRemote(const QString& cacheFile, platform::Clock& clock, const QUrl& server,
                                         std::function<QString()> idToken, RemoteClient::Options options = {});

}  // namespace docdb::remote
