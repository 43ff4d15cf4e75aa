/*
 * Serves reads from the server with the device cache to fall back on, sends queued writes in order
 * and runs transactions. A commit goes into the cache's outbox first; pump sends the front of it,
 * and settleWaiter then wakes the commit through its Ack. Requests go through call, which tracks
 * in serverAway_ whether the server answers, and default reads turn to the cache while it does
 * not. Documents the server returns pass through cacheServer, which holds back those the request
 * in flight also writes until pump has its answer. Transactions bypass the outbox and need the
 * server.
 */
#include "docdb/remote/remote_client.h"

#include "clock/clock.h"
#include "docdb/doc_path.h"
#include "docdb/query_eval.h"
#include "docdb/wire.h"
#include "docdb/write_apply.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QWebSocket>

#include <coroutine>

namespace docdb::remote {

// The answer a commit waits for.
struct RemoteClient::Ack {
    // Set before the waiter is resumed, so a commit that has not suspended yet sees it in
    // await_ready and goes straight on.
    bool done = false;
    std::optional<Error> error;
    // Empty until the commit suspends; whoever finishes the Ack has to test it.
    std::coroutine_handle<> waiter;
};

namespace {
// keep holds the Ack alive, since done and waiter are bare pointers into it and the client may
// drop its own reference first.
struct AckAwaiter {
    std::shared_ptr<void> keep;
    bool* done;
    std::coroutine_handle<>* waiter;
    bool await_ready() const { return *done; }
    // Only stores the handle; settleWaiter or the client's destructor resumes it later.
    void await_suspend(std::coroutine_handle<> h) { *waiter = h; }
    void await_resume() const {}
};

Map bodyWith(const QString& key, Value v) {
    Map m;
    m.insert(key, std::move(v));
    return m;
}

// The version a read answer stands for: the document's own, else the sequence it was read at.
qint64 versionOf(const Map& answer) {
    // An answer with version 0 and as_of 57 counts as version 57, so applyServer can still tell it
    // from an older one.
    const qint64 v = answer.value(QStringLiteral("version")).toInt();
    return v > 0 ? v : answer.value(QStringLiteral("as_of")).toInt();
}

Array writesOf(const std::vector<Write>& writes) {
    Array list;
    for (const auto& w : writes) list.push_back(Value(wire::fromWrite(w)));
    return list;
}

// Looks at the collection only, not at the query's filters, so a pending document that does not
// match the filters counts as well.
bool inCollection(const QString& path, const QuerySpec& q) {
    const QString collection = paths::parseDocument(path).collection;
    if (q.collectionGroup) return paths::collectionId(collection) == q.collectionPath;
    return collection == q.collectionPath;
}
}  // namespace

// store_ copies the pointer and cache_ moves from it, so store_ has to be initialised first; the
// order of the members in the class decides that, not the order here.
RemoteClient::RemoteClient(std::shared_ptr<LocalClient> cache, std::shared_ptr<Transport> transport, Options options)
    : store_(cache), cache_(std::move(cache)), transport_(std::move(transport)), options_(options) {}

// start runs only once a shared_ptr owns the client, because schedulePump calls weak_from_this,
// which is still empty inside a constructor.
std::shared_ptr<RemoteClient> RemoteClient::create(std::shared_ptr<LocalClient> cache, std::shared_ptr<Transport> transport,
                                                   Options options) {
    if (!cache || !transport) throw Error(Code::InvalidArgument, QStringLiteral("A remote client needs its cache and a transport"));
    std::shared_ptr<RemoteClient> client(new RemoteClient(std::move(cache), std::move(transport), options));
    client->start();
    return client;
}

// Ends the waiting commits with Cancelled while their batches stay in the outbox. The timers
// capture the Ack and not the client, which is gone by the time they fire.
RemoteClient::~RemoteClient() {
    for (auto it = waiters_.begin(); it != waiters_.end(); ++it) {
        std::shared_ptr<Ack> ack = it.value();
        ack->done = true;
        ack->error = Error(Code::Cancelled, QStringLiteral("The database was closed; the batch stays queued for the next start"));
        if (ack->waiter)
            QTimer::singleShot(0, [ack] {
                // exchange clears the handle before resuming, so the same coroutine cannot be
                // resumed twice.
                if (ack->waiter) std::exchange(ack->waiter, {}).resume();
            });
    }
    if (feed_) {
        // Disconnected before the abort, so that the signals the abort raises do not reach a
        // client being destroyed.
        feed_->disconnect();
        feed_->abort();
        feed_->deleteLater();
    }
}

void RemoteClient::start() {
    // Until the feed says hello, what the cache holds may be old.
    auto disable = store_->disableNetwork();
    (void)disable;
    connectFeed();
    schedulePump();
}

// Any one sign of trouble is enough, but an empty outbox has nothing to wait for.
bool RemoteClient::writesWaiting() const {
    return !cache_.outbox().empty() && (!feedUp_ || sendFailing_ || sendOverdue_ || serverAway_);
}

// Tells observers about changes only. The told value is stored before they are called, so one that
// leads back here is not told the same thing twice, and they run from a copy of the list, which
// they may alter.
void RemoteClient::noteWaiting() {
    if (const int pending = pendingBatches(); pending != toldPending_) {
        toldPending_ = pending;
        const auto counts = pendingObservers_;
        for (const auto& o : counts) o(pending);
    }
    const bool waiting = writesWaiting();
    if (waiting == toldWaiting_) return;
    toldWaiting_ = waiting;
    const auto observers = waitingObservers_;
    for (const auto& o : observers) o(waiting);
}

// With the network enabled, a feed that is down means not idle; with it disabled, the feed is not
// expected and does not count.
bool RemoteClient::idle() const {
    return cache_.outbox().empty() && !pumping_ && callsInFlight_ == 0 && (feedUp_ || !networkEnabled_) && deferred_.isEmpty();
}

// --- requests ------------------------------------------------------------------------------

QCoro::Task<RemoteClient::CallOutcome> RemoteClient::outcomeOf(QCoro::Task<Map> task) {
    // Turns a failed request into a value, so callers test out.error instead of catching. A
    // std::exception that is not an Error becomes Unavailable, which call treats as silence.
    CallOutcome out;
    try {
        Map m = co_await task;
        out.answer = std::move(m);
    } catch (const Error& e) {
        out.error = e;
    } catch (const std::exception& e) {
        out.error = Error(Code::Unavailable, QString::fromUtf8(e.what()));
    }
    co_return out;
}

// Holds the client alive until the answer is in, so the counters and flags after the await are
// still there. With the network disabled it reports Unavailable at once and leaves serverAway_
// alone.
QCoro::Task<RemoteClient::CallOutcome> RemoteClient::call(QString op, Map body, int timeoutMs) {
    std::shared_ptr<RemoteClient> self = shared_from_this();
    if (!networkEnabled_) {
        CallOutcome off;
        off.error = Error(Code::Unavailable, QStringLiteral("The network is disabled"));
        co_return off;
    }
    ++callsInFlight_;
    auto request = transport_->call(std::move(op), std::move(body), timeoutMs);
    auto wrapped = outcomeOf(std::move(request));
    CallOutcome out = co_await wrapped;
    --callsInFlight_;
    // A refusal is an answer too; only silence (a time-out, a connection refused) opens the breaker.
    const bool silent = out.error && (out.error->code() == QLatin1String(Code::Unavailable) ||
                                      out.error->code() == QLatin1String(Code::DeadlineExceeded));
    // If the network was disabled while the request was out, its silence says nothing about the
    // server, so the breaker stays as it was.
    if (!silent) noteServerAnswered();
    else if (networkEnabled_) noteServerAway();
    co_return out;
}

void RemoteClient::noteServerAnswered() {
    if (!serverAway_) return;
    serverAway_ = false;
    const auto observers = awayObservers_;
    for (const auto& o : observers) o(false);
    noteWaiting();
}

// Opens the breaker: default reads then use the cache and transactions fail at once. Calls that go
// out regardless, such as those of pump or reads with Source::Server, close it again when one is
// answered.
void RemoteClient::noteServerAway() {
    if (serverAway_) return;
    serverAway_ = true;
    const auto observers = awayObservers_;
    for (const auto& o : observers) o(true);
    noteWaiting();
}

// One malformed document throws for the whole answer. The callers that must not fail after a write
// was applied catch this themselves.
std::vector<ServerDocument> RemoteClient::documentsOf(const Map& answer, const QString& key) const {
    std::vector<ServerDocument> docs;
    for (const auto& v : wire::array(answer, key)) {
        if (!v.isMap()) throw Error(Code::Internal, QStringLiteral("The server's answer holds a malformed document"));
        const Map& m = v.toMap();
        ServerDocument d;
        d.path = wire::text(m, QStringLiteral("path"));
        // Called for its check alone; the result is dropped.
        paths::parseDocument(d.path);
        // Without a data map, data stays nullopt and the document counts as absent on the server.
        if (const Value* data = m.find(QStringLiteral("data")); data && data->isMap()) d.data = data->toMap();
        d.version = m.value(QStringLiteral("version")).toInt();
        docs.push_back(std::move(d));
    }
    // A query's answer holds every change up to its sequence.
    if (const Value* asOf = answer.find(QStringLiteral("as_of")); asOf && asOf->isInt())
        for (auto& d : docs)
            if (!d.version) d.version = asOf->toInt();
    return docs;
}

void RemoteClient::cacheServer(std::vector<ServerDocument> docs, std::optional<qint64> feedSequence) {
    // A document written by the batch in flight may or may not hold that batch yet: its answer
    // tells, and what came meanwhile is applied after it.
    std::vector<ServerDocument> now;
    for (auto& d : docs) {
        // Of several copies held for one path the newest wins: with version 8 held, 7 is dropped,
        // while another 8 or a 9 replaces it. Applying them now would replay the in-flight writes
        // on a copy that may already contain them.
        if (inFlight_.contains(d.path)) {
            auto held = deferred_.find(d.path);
            if (held == deferred_.end() || held->version <= d.version) deferred_.insert(d.path, std::move(d));
        }
        else now.push_back(std::move(d));
    }
    cache_.applyServer(now, feedSequence);
}

SnapshotMetadata RemoteClient::metaOf(const QString& path, bool fromCache) const {
    return SnapshotMetadata{fromCache, cache_.hasPendingWrites(path)};
}

DocumentSnapshot RemoteClient::cachedDocument(const QString& path, bool fromCache) {
    return DocumentSnapshot(path, store_->readNow(path), metaOf(path, fromCache));
}

QuerySnapshot RemoteClient::cachedQuery(const QuerySpec& query, bool fromCache) {
    std::vector<DocumentSnapshot> docs;
    bool pending = false;
    for (const auto& d : store_->queryNow(query)) {
        const SnapshotMetadata meta = metaOf(d.path(), fromCache);
        // One document with unsent writes is enough to mark the whole snapshot.
        pending = pending || meta.hasPendingWrites;
        docs.push_back(DocumentSnapshot(d.path(), d.exists() ? std::optional<Map>(d.data()) : std::nullopt, meta));
    }
    std::vector<DocumentChange> changes;
    // The snapshot stands alone, so each document is Added with no old index (-1) and its position
    // as the new one.
    for (size_t i = 0; i < docs.size(); ++i) changes.push_back(DocumentChange{DocumentChange::Type::Added, docs[i], -1, int(i)});
    return QuerySnapshot(std::move(docs), std::move(changes), SnapshotMetadata{fromCache, pending});
}

bool RemoteClient::touchesPending(const QuerySpec& query) const {
    for (const auto& p : cache_.pendingPaths())
        if (inCollection(p, query)) return true;
    return false;
}

void RemoteClient::cacheQueryAnswer(const QuerySpec& query, const std::vector<ServerDocument>& docs, qint64 asOf) {
    std::vector<ServerDocument> all = docs;
    // Without a limit or cursors the answer is the whole match: a cached document it left out
    // was deleted or changed on the server meanwhile.
    if (!query.limit && !query.startAt && !query.endAt) {
        // If the cache matches A, B and C and the server answered A and C, then B is added as
        // absent at asOf. A version of B seen after asOf makes applyServer ignore that. Documents
        // with unsent writes are left alone, because those writes may be the only reason they
        // match.
        QSet<QString> answered;
        for (const auto& d : docs) answered.insert(d.path);
        for (const auto& d : store_->queryNow(query))
            if (!answered.contains(d.path()) && !cache_.hasPendingWrites(d.path()))
                all.push_back(ServerDocument{d.path(), std::nullopt, asOf});
    }
    cacheServer(std::move(all));
}

QCoro::Task<DocumentSnapshot> RemoteClient::getDocument(QString path, Source source) {
    paths::parseDocument(path);
    if (source == Source::Cache) co_return cachedDocument(path, true);
    // The cache answers straight away, so a default read does not sit out a time-out while the
    // server is known to be silent. Source::Server still makes the call.
    if ((!networkEnabled_ || serverAway_) && source == Source::Default) co_return cachedDocument(path, true);
    const int wait = source == Source::Server ? options_.requestTimeoutMs : options_.serverReadWaitMs;
    auto task = call(QStringLiteral("get"), bodyWith(QStringLiteral("path"), Value(path)), wait);
    const CallOutcome out = co_await task;
    if (out.answer) {
        std::optional<Map> data;
        if (const Value* v = out.answer->find(QStringLiteral("data")); v && v->isMap()) data = v->toMap();
        cacheServer({ServerDocument{path, data, versionOf(*out.answer)}});
        // The server did answer, so fromCache is false, but the result comes from the view so that
        // the caller sees its own unsent writes.
        if (cache_.hasPendingWrites(path)) co_return cachedDocument(path, false);
        co_return DocumentSnapshot(path, std::move(data), SnapshotMetadata{false, false});
    }
    // Only a transient error lets a default read fall back on the cache; another one is thrown
    // even when a copy exists.
    if (source == Source::Server || !isTransient(out.error->code())) throw *out.error;
    co_return cachedDocument(path, true);
}

QCoro::Task<QuerySnapshot> RemoteClient::getQuery(QuerySpec query, Source source) {
    if (query.collectionGroup) paths::checkCollectionId(query.collectionPath);
    else paths::checkCollection(query.collectionPath);
    // The query is checked before the source is chosen, so a bad one fails the same way offline
    // and online.
    eval::validate(query);
    if (source == Source::Cache || ((!networkEnabled_ || serverAway_) && source == Source::Default)) co_return cachedQuery(query, true);
    const int wait = source == Source::Server ? options_.requestTimeoutMs : options_.serverReadWaitMs;
    auto task = call(QStringLiteral("query"), bodyWith(QStringLiteral("query"), Value(wire::fromQuery(query))), wait);
    const CallOutcome out = co_await task;
    if (!out.answer) {
        if (source == Source::Server || !isTransient(out.error->code())) throw *out.error;
        co_return cachedQuery(query, true);
    }
    const std::vector<ServerDocument> docs = documentsOf(*out.answer, QStringLiteral("docs"));
    cacheQueryAnswer(query, docs, out.answer->value(QStringLiteral("as_of")).toInt());
    // With writes of ours still on their way, the cache holds the answer with them on top.
    if (touchesPending(query) || !inFlight_.isEmpty()) co_return cachedQuery(query, false);
    // Nothing of ours is involved, so the result is built from the answer itself, in the order the
    // server gave.
    std::vector<DocumentSnapshot> snaps;
    std::vector<DocumentChange> changes;
    for (const auto& d : docs) {
        snaps.push_back(DocumentSnapshot(d.path, d.data, SnapshotMetadata{false, false}));
        changes.push_back(DocumentChange{DocumentChange::Type::Added, snaps.back(), -1, int(snaps.size() - 1)});
    }
    co_return QuerySnapshot(std::move(snaps), std::move(changes), SnapshotMetadata{false, false});
}

// Has no cache fallback: a failure is thrown, and since the server does the counting, writes still
// in the outbox are not in the result.
QCoro::Task<AggregateSnapshot> RemoteClient::aggregate(QuerySpec query, std::vector<AggregateField> fields) {
    Array list;
    for (const auto& f : fields) list.push_back(Value(wire::fromAggregateField(f)));
    Map body;
    body.insert(QStringLiteral("query"), Value(wire::fromQuery(query)));
    body.insert(QStringLiteral("fields"), Value(std::move(list)));
    auto task = call(QStringLiteral("aggregate"), std::move(body), options_.requestTimeoutMs);
    const CallOutcome out = co_await task;
    if (!out.answer) throw *out.error;
    co_return AggregateSnapshot(wire::map(*out.answer, QStringLiteral("values")));
}

// --- writes --------------------------------------------------------------------------------

QCoro::Task<void> RemoteClient::commit(std::vector<Write> writes, QString operationId) {
    // Not kept alive while it waits: a client that goes (the till stops) leaves its batches in
    // the outbox for the next start, and its waiters hear "cancelled".
    std::weak_ptr<RemoteClient> weak = weak_from_this();
    if (writes.size() > size_t(LocalClient::kMaxWrites))
        throw Error(Code::InvalidArgument,
                    QStringLiteral("A batch holds at most %1 writes, not %2").arg(LocalClient::kMaxWrites).arg(writes.size()));
    // The whole batch is checked before anything is queued, so a bad write cannot leave half of it
    // behind.
    for (const auto& w : writes) {
        apply::checkWrite(w);
        if (DeviceCache::isBookkeeping(paths::parseDocument(w.path).collection))
            throw Error(Code::InvalidArgument, QStringLiteral("The collection of %1 is the device cache's own").arg(w.path));
    }
    if (writes.empty()) co_return;
    if (operationId.isEmpty()) operationId = newOperationId();
    // An update of a document this device never saw: the server's copy first, so that the
    // cache can show the update. Without it (offline) the update is queued unseen, and the
    // server decides when it gets it.
    if (networkEnabled_ && !serverAway_) {
        // Only updates count here, and only of documents with neither a copy nor queued writes;
        // each path is fetched once.
        QStringList unknown;
        for (const auto& w : writes)
            if (w.kind == Write::Kind::Update && !cache_.hasPendingWrites(w.path) && !store_->readNow(w.path) && !unknown.contains(w.path))
                unknown << w.path;
        for (const QString& path : unknown) {
            auto fetch = call(QStringLiteral("get"), bodyWith(QStringLiteral("path"), Value(path)), options_.serverReadWaitMs);
            const CallOutcome out = co_await fetch;
            // The client may have been destroyed during the await, so nothing of it is touched
            // before this lock. The lock lasts for one round of the loop, which leaves the client
            // free to go during the next fetch.
            auto self = weak.lock();
            if (!self) throw Error(Code::Cancelled, QStringLiteral("The database was closed"));
            // No copy was obtained, so enqueue will queue the update without showing it.
            if (!out.answer) continue;
            std::optional<Map> data;
            if (const Value* v = out.answer->find(QStringLiteral("data")); v && v->isMap()) data = v->toMap();
            cacheServer({ServerDocument{path, data, versionOf(*out.answer)}});
        }
    }
    // The cache's open check first: a sale made meanwhile waits here, not on the thread.
    co_await store_->verdictKnown();
    if (!weak.lock()) throw Error(Code::Cancelled, QStringLiteral("The database was closed"));
    // A second commit under the same id would replace the first one's Ack and leave it suspended
    // for good. Checked after the last await before queueing, so no other commit can slip in
    // between.
    if (waiters_.contains(operationId))
        throw Error(Code::AlreadyExists, QStringLiteral("The operation %1 is already queued").arg(operationId));
    auto ack = std::make_shared<Ack>();
    // Registered before enqueue and removed again if that throws, so a batch that was not queued
    // leaves no waiter.
    waiters_.insert(operationId, ack);
    try {
        cache_.enqueue(std::move(writes), operationId);
    } catch (...) {
        waiters_.remove(operationId);
        throw;
    }
    noteWaiting();
    schedulePump();
    // The view shows the writes by now, but the commit stays suspended until the batch is
    // acknowledged, refused or dropped, or the client is destroyed. Offline that can take as long
    // as the outage.
    AckAwaiter wait{ack, &ack->done, &ack->waiter};
    co_await wait;
    if (ack->error) throw *ack->error;
}

void RemoteClient::settleWaiter(const QString& operationId, std::optional<Error> error) {
    std::shared_ptr<Ack> ack = waiters_.take(operationId);
    // Nobody waits for a batch read back after a restart or queued again by retryRefused, so its
    // error goes to the refusal observers instead.
    if (!ack) {
        if (error)
            for (const auto& o : refusalObservers_) o(*error);
        return;
    }
    ack->done = true;
    ack->error = std::move(error);
    if (ack->waiter) {
        // Resumed from the event loop, never from inside the sender.
        QTimer::singleShot(0, [ack] {
            if (ack->waiter) std::exchange(ack->waiter, {}).resume();
        });
    }
}

// Doubles the pause up to the cap and starts from retryFirstMs when lastMs is 0. With a first
// pause of 1000 and a cap of 5000, lastMs runs 1000, 2000, 4000, 5000.
int RemoteClient::nextPause(int& lastMs) const {
    const int cap = std::max(1, options_.retryMaxMs);
    lastMs = lastMs ? std::min(lastMs * 2, cap) : std::min(std::max(1, options_.retryFirstMs), cap);
    // bounded excludes its limit, so a lastMs of 4000 gives a pause between 2000 and 4000. lastMs
    // keeps the full value, and the random part does not slow the doubling.
    return lastMs - int(QRandomGenerator::global()->bounded(lastMs / 2 + 1));
}

void RemoteClient::retryNow() {
    if (!networkEnabled_) return;
    retryMs_ = 0;
    reconnectMs_ = 0;
    if (retryTimer_) {
        // pump returns at once while retryTimer_ is set, so the timer has to go before pump is
        // scheduled.
        retryTimer_.reset();
        schedulePump();
    }
    if (reconnectTimer_) connectFeed();
}

void RemoteClient::schedulePump(int delayMs) {
    std::weak_ptr<RemoteClient> weak = weak_from_this();
    if (delayMs > 0) {
        retryTimer_ = clock().singleShot(delayMs, [weak] {
            if (auto self = weak.lock()) {
                // Cleared first, or pump would take the pause as still running and return.
                self->retryTimer_.reset();
                self->pump();
            }
        });
        return;
    }
    // Runs from the event loop, so a caller finishes its own work before the sending starts.
    QTimer::singleShot(0, [weak] {
        if (auto self = weak.lock()) self->pump();
    });
}

// Sends the outbox front to back, one request at a time, until it is empty, the network is
// disabled or a transient failure calls for a pause. The batches stay in the outbox while their
// request is out, and only the answer takes them off.
QCoro::Task<void> RemoteClient::pump() {
    // A single pump runs at a time, and a pause holds for new commits too: their schedulePump ends
    // here, and the timer picks their batches up later.
    if (pumping_ || retryTimer_) co_return;
    std::shared_ptr<RemoteClient> self = shared_from_this();
    pumping_ = true;
    while (networkEnabled_ && !cache_.outbox().empty()) {
        // The front of the outbox in one request: a replay after an afternoon offline costs a
        // round trip per request, not per sale.
        Array commits;
        QStringList ids;
        qsizetype writes = 0;
        qsizetype bytes = 0;
        for (const OutboxEntry& entry : cache_.outbox()) {
            // The first batch goes whatever its size, or one above a limit would block the outbox.
            // If kWritesPerRequest were 500, batches of 300, 150 and 100 writes would go as the
            // first two, then the third.
            if (!ids.isEmpty() && (ids.size() >= kBatchesPerRequest || writes + qsizetype(entry.writes.size()) > kWritesPerRequest ||
                                   bytes + entry.bytes > kBytesPerRequest))
                break;
            Map one;
            one.insert(QStringLiteral("operation_id"), entry.operationId);
            one.insert(QStringLiteral("writes"), Value(writesOf(entry.writes)));
            commits.push_back(Value(std::move(one)));
            ids << entry.operationId;
            writes += qsizetype(entry.writes.size());
            bytes += entry.bytes;
            // From here until the answer, cacheServer holds back documents at these paths.
            for (const auto& w : entry.writes) inFlight_.insert(w.path);
        }
        sent_ += ids.size();
        // Unanswered for as long as a sale waits on a read, the writes are shown waiting: the
        // request's own time-out comes much later.
        std::weak_ptr<RemoteClient> weak = self;
        overdueTimer_ = clock().singleShot(options_.serverReadWaitMs, [weak] {
            if (auto c = weak.lock()) {
                c->sendOverdue_ = true;
                c->noteWaiting();
            }
        });
        auto task = call(QStringLiteral("commits"), bodyWith(QStringLiteral("commits"), Value(std::move(commits))),
                         options_.requestTimeoutMs);
        const CallOutcome out = co_await task;
        overdueTimer_.reset();
        sendOverdue_ = false;
        inFlight_.clear();
        // Taken out before the batches are settled and applied after them, so these copies meet an
        // outbox that no longer contains the answered writes.
        std::vector<ServerDocument> held;
        for (auto it = deferred_.begin(); it != deferred_.end(); ++it) held.push_back(it.value());
        deferred_.clear();
        // The batches the server applied, in order, then the one it stopped at, if any.
        int applied = 0;
        std::optional<Error> failed = out.error;
        if (out.answer) {
            const Value* results = out.answer->find(QStringLiteral("results"));
            // An answer that cannot be matched to the batches counts as nothing applied, and the
            // batches are kept and sent again under the same operation ids.
            if (!results || !results->isArray() || results->toArray().empty() || results->toArray().size() > size_t(ids.size())) {
                failed = Error(Code::Unavailable, QStringLiteral("The server's answer to the batches holds no results"));
            } else {
                // Results stand in the order of ids, and reading stops at the first error, so
                // applied is also the index of the failed batch: ok, ok, error gives applied = 2
                // and ids[2]. Batches without a result go in the next round.
                for (const auto& r : results->toArray()) {
                    const Map m = r.isMap() ? r.toMap() : Map();
                    if (const Value* code = m.find(QStringLiteral("error"))) {
                        failed = Error(code->toString(), m.value(QStringLiteral("message")).toString());
                        break;
                    }
                    ++applied;
                }
            }
        }
        QStringList touched;
        if (applied) {
            std::vector<ServerDocument> docs;
            try {
                docs = documentsOf(*out.answer, QStringLiteral("docs"));
            } catch (const Error&) {
                docs.clear();  // applied all the same; the feed brings the documents
            }
            // The cache is settled before the waiters are told, so a resumed commit finds its
            // batch gone from the outbox.
            touched = cache_.acknowledge(docs, applied);
            acknowledged_ += applied;
            retryMs_ = 0;
            for (int i = 0; i < applied; ++i) settleWaiter(ids[i], std::nullopt);
        }
        // Any answer of the server, even a refusal, shows it there.
        sendFailing_ = failed && isTransient(failed->code()) && !out.answer;
        if (failed && isTransient(failed->code())) {
            // Kept for later, in order: nothing after it goes first.
            cache_.countAttempt();
            cache_.applyServer(held);
            redeliver(touched);
            const int pause = nextPause(retryMs_);
            if (failed->code() != QLatin1String(Code::Unavailable) && failed->code() != QLatin1String(Code::DeadlineExceeded))
                qWarning("docdb: sending a batch failed (%s); trying again in %d ms", qPrintable(failed->message()), pause);
            // Cleared before the pause is set, or the pump the timer starts would return at its
            // first check.
            pumping_ = false;
            noteWaiting();
            schedulePump(pause);
            co_return;
        }
        if (failed) {
            // Refused: it leaves the cache, and those behind it go in the next request.
            retryMs_ = 0;
            qWarning("docdb: the server refused a batch, kept among the refused ones: [%s] %s", qPrintable(failed->code()),
                     qPrintable(failed->message()));
            // The applied batches are already popped, so the front of the outbox is the refused
            // one, ids[applied]. If the request failed as a whole, applied is 0 and its first
            // batch is the one taken out.
            for (const auto& p : cache_.rollBack(*failed, clock().now().toMSecsSinceEpoch()))
                if (!touched.contains(p)) touched << p;
            settleWaiter(ids[applied], *failed);
            for (const auto& o : refusedChangedObservers_) o();
        }
        cache_.applyServer(held);
        redeliver(touched);
        noteWaiting();
    }
    pumping_ = false;
    noteWaiting();
}

// False both for an unknown number and for a batch the cache could not queue; in either case no
// observer is called.
bool RemoteClient::retryRefused(qint64 number) {
    try {
        if (!cache_.requeueRefused(number)) return false;
    } catch (const Error& e) {
        // The view still holds what refused it (a document it creates, say): it stays refused.
        qWarning("docdb: a refused batch could not be queued again: %s", qPrintable(e.toString()));
        return false;
    }
    QStringList paths;
    // The batch just queued is the last in the outbox, since nothing else ran in between.
    for (const auto& w : cache_.outbox().back().writes)
        if (!paths.contains(w.path)) paths << w.path;
    redeliver(paths);  // pending again
    for (const auto& o : refusedChangedObservers_) o();
    noteWaiting();
    schedulePump();
    return true;
}

// The documents are not delivered again, because letting the batch go leaves the view as it is.
bool RemoteClient::discardRefused(qint64 number) {
    if (!cache_.discardRefused(number)) return false;
    for (const auto& o : refusedChangedObservers_) o();
    return true;
}

void RemoteClient::dropPendingWrites() {
    // Does nothing while pump is running: pump matches its answer to the front of the outbox, and
    // removing batches underneath it would settle the wrong ones.
    while (!cache_.outbox().empty() && !pumping_) {
        // Copied, since rollBack destroys the entry that holds it. Called without a reason,
        // rollBack does not keep the batch among the refused ones.
        const QString id = cache_.outbox().front().operationId;
        redeliver(cache_.rollBack());
        settleWaiter(id, Error(Code::Cancelled, QStringLiteral("The unsent writes were dropped")));
    }
    noteWaiting();
}

// --- transactions --------------------------------------------------------------------------

QCoro::Task<DocumentSnapshot> RemoteClient::transactionRead(QString path, std::shared_ptr<std::map<QString, qint64>> versions) {
    // Reads from the server alone and leaves the cache aside in both directions, so the body does
    // not see unsent writes.
    paths::parseDocument(path);
    auto task = call(QStringLiteral("get"), bodyWith(QStringLiteral("path"), Value(path)), options_.requestTimeoutMs);
    const CallOutcome out = co_await task;
    if (!out.answer) throw *out.error;
    std::optional<Map> data;
    if (const Value* v = out.answer->find(QStringLiteral("data")); v && v->isMap()) data = v->toMap();
    // The first read of a document fixes the version the commit expects.
    versions->emplace(path, out.answer->value(QStringLiteral("version")).toInt());
    co_return DocumentSnapshot(path, std::move(data), SnapshotMetadata{false, false});
}

// Runs the body, then commits its writes with the versions it read, and starts over on Aborted.
// The body can therefore run several times, and whatever it does outside the transaction is
// repeated.
QCoro::Task<void> RemoteClient::runTransaction(std::function<QCoro::Task<void>(Transaction&)> body, int maxAttempts) {
    std::shared_ptr<RemoteClient> self = shared_from_this();
    if (!networkEnabled_) throw Error(Code::Unavailable, QStringLiteral("The network is disabled; a transaction needs the server"));
    // The breaker open: the server's next answer to another request closes it.
    if (serverAway_) throw Error(Code::Unavailable, QStringLiteral("The server does not answer; a transaction needs it"));
    // At least one attempt is made, even with maxAttempts at 0 or below.
    const int attempts = std::max(1, maxAttempts);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Fresh for each attempt: versions kept from the last one would survive emplace and make
        // the commit conflict again.
        auto versions = std::make_shared<std::map<QString, qint64>>();
        std::weak_ptr<RemoteClient> weak = self;
        Transaction txn([weak, versions](QString path) -> QCoro::Task<DocumentSnapshot> {
            auto client = weak.lock();
            if (!client) throw Error(Code::Cancelled, QStringLiteral("The database was closed"));
            return client->transactionRead(std::move(path), versions);
        });
        auto run = body(txn);
        co_await run;
        if (txn.writes().size() > size_t(LocalClient::kMaxWrites))
            throw Error(Code::InvalidArgument, QStringLiteral("A transaction holds at most %1 writes").arg(LocalClient::kMaxWrites));
        for (const auto& w : txn.writes()) apply::checkWrite(w);
        // A transaction that only read is finished here, without a commit request.
        if (!txn.hasWrites()) co_return;
        Map req;
        req.insert(QStringLiteral("operation_id"), newOperationId());
        req.insert(QStringLiteral("writes"), Value(writesOf(txn.writes())));
        Array expect;
        // Only documents the body read carry an expected version; one it wrote without reading is
        // sent without any.
        for (const auto& [path, version] : *versions) {
            Map e;
            e.insert(QStringLiteral("path"), path);
            e.insert(QStringLiteral("version"), version);
            expect.push_back(Value(std::move(e)));
        }
        req.insert(QStringLiteral("expect"), Value(std::move(expect)));
        auto task = call(QStringLiteral("commit"), std::move(req), options_.requestTimeoutMs);
        const CallOutcome out = co_await task;
        if (out.answer) {
            // The commit is already applied, so an unreadable document in the answer must not turn
            // it into a failure. The cache just goes without these copies.
            try {
                cacheServer(documentsOf(*out.answer, QStringLiteral("docs")));
            } catch (const Error&) {
            }
            co_return;
        }
        // Only a conflict is tried again. After a time-out the server may have applied the writes,
        // and another run of the body could apply them twice.
        if (out.error->code() != QLatin1String(Code::Aborted)) throw *out.error;
    }
    throw Error(Code::Aborted,
                QStringLiteral("The transaction kept conflicting with other writes (%1 attempts)").arg(attempts));
}

QCoro::Task<void> RemoteClient::enableNetwork() {
    // Set first, because pump sends nothing while it is false. A retry pause still running is not
    // cut short here; retryNow does that.
    networkEnabled_ = true;
    connectFeed();
    schedulePump();
    co_return;
}

// A request already out is not cancelled: pump still handles its answer, then its loop sees the
// flag and stops.
QCoro::Task<void> RemoteClient::disableNetwork() {
    networkEnabled_ = false;
    feedLost(false);
    co_return;
}

std::shared_ptr<RemoteClient> openRemote(const QString& cacheFile, platform::Clock& clock, const QUrl& server,
                                         std::function<QString()> idToken, RemoteClient::Options options) {
    // The cache is opened first because the transport uses its clock; both then pass to create,
    // which starts the client.
    auto cache = LocalClient::open(cacheFile, clock);
    auto transport = std::make_shared<HttpTransport>(server, std::move(idToken), cache->clock());
    return RemoteClient::create(std::move(cache), std::move(transport), options);
}

}  // namespace docdb::remote
