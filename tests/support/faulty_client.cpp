/*
 * Wraps an inner docdb client and makes it fail, lag or go offline on demand. Reads, aggregates
 * and transactions count the call, take any planned failure, check reachability, wait the set
 * latency and then forward to the inner client; the failure is thrown before or after that wait.
 * The inner client is never taken offline: offline reads are filtered by what this class regards
 * as cached, and offline commits reach it at once but finish only on reconnection or a planned
 * refusal. Listener state sits in shared_, which callbacks hold weakly so that they do nothing
 * after destruction.
 */
#include "support/faulty_client.h"

#include "clock/clock.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace docdb {

namespace {

const QByteArray kDocumentNotCached = QByteArray(CacheMiss::document) +
    ". (It may exist on the server: read it without the cache source to fetch it.)";
const QByteArray kDocumentsNotCached = QByteArray(CacheMiss::documents) +
    ". (They may exist on the server: run the query without the cache source to fetch them.)";
const char* kDocumentOffline = "Failed to get document because the client is offline.";
const char* kServerOffline = "Could not reach the server: the client is offline.";

Error unavailable(const char* message) { return Error(Code::Unavailable, QString::fromUtf8(message)); }

SnapshotMetadata fromCache(SnapshotMetadata meta) {
    meta.fromCache = true;
    return meta;
}

DocumentSnapshot asCached(const DocumentSnapshot& doc) {
    return DocumentSnapshot(doc.path(), doc.exists() ? std::optional<Map>(doc.data()) : std::nullopt,
                            fromCache(doc.metadata()));
}

// The snapshot as the cache would give it: only the documents kept, each marked from cache.
QuerySnapshot asCached(const QuerySnapshot& snap, const std::function<bool(const QString&)>& keep) {
    std::vector<DocumentSnapshot> docs;
    std::vector<DocumentChange> changes;
    for (const auto& d : snap.docs()) {
        if (!keep(d.path())) continue;
        docs.push_back(asCached(d));
    }
    for (const auto& c : snap.docChanges()) {
        if (!keep(c.document.path())) continue;
        changes.push_back(DocumentChange{c.type, asCached(c.document), c.oldIndex, c.newIndex});
    }
    // Example: of documents a, b and c with only a dropped, the result reports b and c as Added at
    // 0 and 1, whatever changes the inner snapshot listed. If nothing is dropped, the original
    // change types and indexes stand.
    if (docs.size() != snap.docs().size()) {
        // Indexes of the original no longer hold once documents are left out.
        changes.clear();
        for (size_t i = 0; i < docs.size(); ++i)
            changes.push_back(DocumentChange{DocumentChange::Type::Added, docs[i], -1, int(i)});
    }
    return QuerySnapshot(std::move(docs), std::move(changes), fromCache(snap.metadata()), snap.skipped());
}

// Runs fn from the application's event loop, never inside the current call, so a callback posted
// here runs only once events are processed.
void post(std::function<void()> fn) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

}  // namespace

// Suspends a commit until setReachable(true) or a planned commit failure resumes it. Being resumed
// does not mean the server is back, so commit() awaits it in a loop that checks again.
class FaultyClient::ReachableAwaiter {
public:
    explicit ReachableAwaiter(FaultyClient* c) : client_(c) {}
    bool await_ready() const noexcept { return client_->shared_->reachable; }
    void await_suspend(std::coroutine_handle<> h) { client_->waitingForServer_.push_back(h); }
    void await_resume() const noexcept {}

private:
    FaultyClient* client_;
};

FaultyClient::FaultyClient(std::shared_ptr<Client> inner, platform::Clock& clock)
    : inner_(std::move(inner)), clock_(clock) {}

FaultyClient::~FaultyClient() {
    shared_->alive = false;
    for (const auto& [id, l] : shared_->listeners) inner_->removeListener(l.innerId);
    shared_->listeners.clear();
}

void FaultyClient::setLatency(Kind kind, int ms) { faults_[kind].latencyMs = std::max(0, ms); }

// times is how many calls fail: 0 plans nothing, and a negative number fails each call until the
// plan is cleared or replaced. A new plan replaces the earlier one for that kind but leaves its
// latency alone.
void FaultyClient::failWith(Kind kind, Error error, bool afterLatency, int times) {
    if (times == 0) return;
    Fault& f = faults_[kind];
    f.error = std::move(error);
    f.afterLatency = afterLatency;
    f.times = times;
    // Commits waiting for the server learn of the refusal now.
    if (kind == Kind::Commit) {
        // The list is emptied before resuming because a resumed commit may queue itself again.
        // With two commits waiting and times = 1, the first takes the failure and throws, and the
        // second finds none and goes back to waiting.
        auto waiting = std::exchange(waitingForServer_, {});
        for (auto h : waiting) h.resume();
    }
}

void FaultyClient::clearFailure(Kind kind) { faults_[kind].error.reset(); }

void FaultyClient::failActiveListeners(const Error& error) {
    // The registry is emptied first, so from here on no snapshot reaches these listeners. The
    // errors follow through the event loop, where a callback may listen again without disturbing
    // this loop.
    auto listeners = std::exchange(shared_->listeners, {});
    for (auto& [id, l] : listeners) {
        inner_->removeListener(l.innerId);
        if (l.onError) post([cb = l.onError, error] { cb(error); });
    }
}

void FaultyClient::setReachable(bool reachable) {
    shared_->reachable = reachable;
    if (!reachable) return;
    auto waiting = std::exchange(waitingForServer_, {});
    for (auto h : waiting) h.resume();
}

bool FaultyClient::isReachable() const { return shared_->reachable; }

void FaultyClient::setCacheRule(CacheRule rule) { cacheRule_ = rule; }

void FaultyClient::setCached(const QString& path, bool cached) { cachedOverride_[path] = cached; }

// An explicit setCached() wins over the rule either way, so a path can be a miss under Everything,
// or a hit although it was never read. Collection paths are looked up the same way as document
// paths.
bool FaultyClient::isCached(const QString& path) const {
    const auto it = cachedOverride_.find(path);
    if (it != cachedOverride_.end()) return it->second;
    return cachedUnderRule(path);
}

bool FaultyClient::cachedUnderRule(const QString& path) const {
    return cacheRule_ == CacheRule::Everything || seenWhileReachable_.count(path) > 0;
}

void FaultyClient::markCached(const QString& path) { seenWhileReachable_.insert(path); }

int FaultyClient::calls(Kind kind) const {
    const auto it = calls_.find(kind);
    return it == calls_.end() ? 0 : it->second;
}

void FaultyClient::resetCalls() { calls_.clear(); }

int FaultyClient::pendingCommits() const { return int(waitingForServer_.size()); }

// Consumes one planned failure. With times = 2 the first call leaves 1, the second clears the
// error and the third returns nullopt. The copy is made before the reset, and *afterLatency is
// written only when there is a failure, so callers start it at false.
std::optional<Error> FaultyClient::takeFailure(Kind kind, bool* afterLatency) {
    auto it = faults_.find(kind);
    if (it == faults_.end() || !it->second.error) return std::nullopt;
    Fault& f = it->second;
    std::optional<Error> out = f.error;
    *afterLatency = f.afterLatency;
    if (f.times > 0 && --f.times == 0) f.error.reset();
    return out;
}

QCoro::Task<void> FaultyClient::delay(Kind kind) {
    const auto it = faults_.find(kind);
    const int ms = it == faults_.end() ? 0 : it->second.latencyMs;
    if (ms > 0) co_await platform::sleepFor(ms, clock_);
}

QCoro::Task<DocumentSnapshot> FaultyClient::getDocument(QString path, Source source) {
    ++calls_[Kind::DocumentRead];
    bool after = false;
    const auto failure = takeFailure(Kind::DocumentRead, &after);
    if (failure && !after) throw *failure;
    // Offline, Source::Server fails at once, while a read that did not insist on the server falls
    // back to the cache. No latency applies on this path, so a late failure is thrown here
    // immediately.
    if (source == Source::Cache || !shared_->reachable) {
        if (failure) throw *failure;
        if (source == Source::Server) throw unavailable(kServerOffline);
        if (!isCached(path)) throw unavailable(source == Source::Cache ? kDocumentNotCached.constData() : kDocumentOffline);
        const DocumentSnapshot snap = co_await inner_->getDocument(path, Source::Cache);
        co_return asCached(snap);
    }
    co_await delay(Kind::DocumentRead);
    if (failure) throw *failure;
    DocumentSnapshot snap = co_await inner_->getDocument(path, source);
    // Reachability is checked again because it can change during the awaits; a document whose read
    // ended offline is not counted as cached.
    if (shared_->reachable) markCached(path);
    co_return snap;
}

QCoro::Task<QuerySnapshot> FaultyClient::getQuery(QuerySpec query, Source source) {
    ++calls_[Kind::QueryRead];
    bool after = false;
    const auto failure = takeFailure(Kind::QueryRead, &after);
    if (failure && !after) throw *failure;
    if (source == Source::Cache || !shared_->reachable) {
        if (failure) throw *failure;
        if (source == Source::Server) throw unavailable(kServerOffline);
        // An uncached collection is an error only when the cache was asked for explicitly. The
        // offline fallback instead returns whichever matching documents are cached, possibly none.
        if (source == Source::Cache && !isCached(query.collectionPath)) throw unavailable(kDocumentsNotCached.constData());
        const QuerySnapshot snap = co_await inner_->getQuery(query, Source::Cache);
        co_return asCached(snap, [this](const QString& p) { return isCached(p); });
    }
    co_await delay(Kind::QueryRead);
    if (failure) throw *failure;
    QuerySnapshot snap = co_await inner_->getQuery(query, source);
    if (shared_->reachable) {
        markCached(query.collectionPath);
        for (const auto& d : snap.docs()) markCached(d.path());
    }
    co_return snap;
}

QCoro::Task<AggregateSnapshot> FaultyClient::aggregate(QuerySpec query, std::vector<AggregateField> fields) {
    ++calls_[Kind::Aggregate];
    bool after = false;
    const auto failure = takeFailure(Kind::Aggregate, &after);
    if (failure && !after) throw *failure;
    if (!shared_->reachable) throw unavailable(kServerOffline);
    co_await delay(Kind::Aggregate);
    if (failure) throw *failure;
    co_return co_await inner_->aggregate(std::move(query), std::move(fields));
}

QCoro::Task<ChangeLogPage> FaultyClient::readChanges(ChangeLogQuery query) {
    ++calls_[Kind::ChangeLogRead];
    bool after = false;
    const auto failure = takeFailure(Kind::ChangeLogRead, &after);
    if (failure && !after) throw *failure;
    if (!shared_->reachable) throw unavailable(kServerOffline);
    co_await delay(Kind::ChangeLogRead);
    if (failure) throw *failure;
    co_return co_await inner_->readChanges(std::move(query));
}

QCoro::Task<void> FaultyClient::commit(std::vector<Write> writes, QString operationId) {
    ++calls_[Kind::Commit];
    // Fixed at entry: a commit that began offline has already been applied to the inner client, so
    // after reconnecting this flag keeps it from being applied twice.
    const bool reachedServer = shared_->reachable;
    if (!reachedServer) {
        // Offline writes land in the local cache at once; only the acknowledgement waits.
        co_await inner_->commit(writes, operationId);
        for (const auto& w : writes) markCached(w.path);
        while (!shared_->reachable && !faults_[Kind::Commit].error) co_await ReachableAwaiter(this);
    }
    bool after = false;
    const auto failure = takeFailure(Kind::Commit, &after);
    if (failure && !after) throw *failure;
    co_await delay(Kind::Commit);
    if (failure) throw *failure;
    if (reachedServer) {
        for (const auto& w : writes) markCached(w.path);
        co_await inner_->commit(std::move(writes), std::move(operationId));
    }
}

// The failure plan is consulted once for the whole transaction, not per attempt. The body gets the
// inner client's Transaction, so its reads and writes bypass the counts, latencies and cache marks
// kept here.
QCoro::Task<void> FaultyClient::runTransaction(std::function<QCoro::Task<void>(Transaction&)> body,
                                               int maxAttempts) {
    ++calls_[Kind::Transaction];
    bool after = false;
    const auto failure = takeFailure(Kind::Transaction, &after);
    if (failure && !after) throw *failure;
    if (!shared_->reachable) throw unavailable(kServerOffline);
    co_await delay(Kind::Transaction);
    if (failure) throw *failure;
    co_await inner_->runTransaction(std::move(body), maxAttempts);
}

ListenerId FaultyClient::registerListener(std::function<ListenerId()> subscribe, ErrorCallback onError) {
    ++calls_[Kind::Listen];
    const ListenerId id = nextListener_++;
    bool after = false;
    if (const auto failure = takeFailure(Kind::Listen, &after)) {
        // Never from inside the registering call, as with a real listener.
        if (onError) post([onError, e = *failure] { onError(e); });
        return id;
    }
    // Entered before subscribing, so that a first snapshot delivered from inside subscribe() is
    // not lost: the forwarding callback drops snapshots whose id is not in the map. The inner id
    // is known only afterwards.
    shared_->listeners[id] = Listener{0, std::move(onError)};
    shared_->listeners[id].innerId = subscribe();
    return id;
}

// An inner listener's error ends that listener here too, then reaches the caller's callback.
ErrorCallback FaultyClient::forwardListenerError(std::weak_ptr<Shared> weak, ListenerId id) {
    return [weak, id](const Error& e) {
        auto s = weak.lock();
        if (!s) return;
        auto it = s->listeners.find(id);
        if (it == s->listeners.end()) return;
        // Copied out before the erase destroys it; the erase comes before the call so that the
        // callback already sees the listener as ended.
        ErrorCallback cb = it->second.onError;
        s->listeners.erase(it);
        if (cb) cb(e);
    };
}

ListenerId FaultyClient::listenDocument(QString path, MetadataChanges changes, DocumentCallback onNext,
                                        ErrorCallback onError) {
    std::weak_ptr<Shared> weak = shared_;
    // Reads ahead the id that registerListener() will hand out, so the callbacks can capture it;
    // nothing may take an id between this line and that call.
    ListenerId id = nextListener_;
    auto next = [weak, id, onNext = std::move(onNext)](const DocumentSnapshot& snap) {
        auto s = weak.lock();
        if (!s || !s->listeners.count(id)) return;
        onNext(s->reachable ? snap : asCached(snap));
    };
    ErrorCallback error = forwardListenerError(weak, id);
    return registerListener(
        [&] { return inner_->listenDocument(path, changes, std::move(next), std::move(error)); },
        std::move(onError));
}

ListenerId FaultyClient::listenQuery(QuerySpec query, MetadataChanges changes, QueryCallback onNext,
                                     ErrorCallback onError) {
    std::weak_ptr<Shared> weak = shared_;
    ListenerId id = nextListener_;
    auto next = [weak, id, onNext = std::move(onNext)](const QuerySnapshot& snap) {
        auto s = weak.lock();
        if (!s || !s->listeners.count(id)) return;
        // Offline, a listener's snapshot keeps its documents, changes and indexes and is only
        // marked as from cache, since this filter accepts every path.
        onNext(s->reachable ? snap : asCached(snap, [](const QString&) { return true; }));
    };
    ErrorCallback error = forwardListenerError(weak, id);
    return registerListener(
        [&] { return inner_->listenQuery(query, changes, std::move(next), std::move(error)); },
        std::move(onError));
}

void FaultyClient::removeListener(ListenerId id) {
    auto it = shared_->listeners.find(id);
    if (it == shared_->listeners.end()) return;
    inner_->removeListener(it->second.innerId);
    shared_->listeners.erase(it);
}

// The decorator is the network here: the inner client stays the always-reachable server and
// cache, so that offline commits can land in it at once.
QCoro::Task<void> FaultyClient::enableNetwork() {
    setReachable(true);
    co_return;
}

QCoro::Task<void> FaultyClient::disableNetwork() {
    setReachable(false);
    co_return;
}

}  // namespace docdb
