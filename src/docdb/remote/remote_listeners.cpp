// The remote client's listeners and its live feed from the server.
#include "docdb/remote/remote_client.h"

#include "clock/clock.h"
#include "docdb/doc_path.h"
#include "docdb/value_codec.h"
#include "docdb/wire.h"

#include <QTimer>
#include <QWebSocket>

namespace docdb::remote {

// Held by shared_ptr in listens_, so that a method or task that has taken its own copy can go on
// using the callbacks after the entry was erased. isQuery decides which half is used: path,
// onDocument and lastDocument, or query, onQuery, lastQuery and lastPending.
struct RemoteClient::Listen {
    ListenerId viewId = 0;
    MetadataChanges changes = MetadataChanges::Exclude;
    bool isQuery = false;
    QString path;
    QuerySpec query;
    DocumentCallback onDocument;
    QueryCallback onQuery;
    ErrorCallback onError;
    // Until this is set, the first snapshot is passed on whatever its metadata; after that
    // viewDocument() and viewQuery() drop those that bring nothing new.
    bool delivered = false;
    std::optional<DocumentSnapshot> lastDocument;  // as the cache gave it
    std::optional<QuerySnapshot> lastQuery;
    SnapshotMetadata lastMeta;
    std::map<QString, bool> lastPending;  // per document of the last query snapshot
    // A fetch that got no answer is asked again after a pause: the feed brings only what changes
    // from where it stands, so a listener's first answer, lost, would never come otherwise.
    std::unique_ptr<platform::Timer> refetch;
    // What nextPause() works from for this listener; an answer from the server sets it back to 0.
    int refetchMs = 0;
};

namespace {
// Metadata is left out on purpose: viewDocument() compares it separately, to tell a data change
// from one of metadata alone.
bool sameDocument(const DocumentSnapshot& a, const DocumentSnapshot& b) {
    return a.exists() == b.exists() && a.data() == b.data();
}
}  // namespace

// Reads from the cache and the server at once: the cache's listener feeds viewDocument(), and the
// fetch writes the server's answer into that same cache.
ListenerId RemoteClient::listenDocument(QString path, MetadataChanges changes, DocumentCallback onNext, ErrorCallback onError) {
    // A bad path reaches the error callback, from the cache's own listener.
    const ListenerId id = ++nextListener_;
    auto l = std::make_shared<Listen>();
    l->changes = changes;
    l->path = path;
    l->onDocument = std::move(onNext);
    l->onError = std::move(onError);
    // Registered before the cache is asked, since viewDocument() and failListener() ignore an id
    // they do not find here.
    listens_.emplace(id, l);
    std::weak_ptr<RemoteClient> weak = weak_from_this();
    // The cache is asked for metadata changes whatever the caller chose; viewDocument() filters by
    // the caller's own choice. The callbacks hold a weak pointer, so a listener does not keep the
    // client alive.
    l->viewId = store_->listenDocument(
        path, MetadataChanges::Include,
        [weak, id](const DocumentSnapshot& s) {
            if (auto self = weak.lock()) self->viewDocument(id, s);
        },
        [weak, id](const Error& e) {
            if (auto self = weak.lock()) self->failListener(id, e);
        });
    fetchFor(id);
    return id;
}

ListenerId RemoteClient::listenQuery(QuerySpec query, MetadataChanges changes, QueryCallback onNext, ErrorCallback onError) {
    const ListenerId id = ++nextListener_;
    auto l = std::make_shared<Listen>();
    l->changes = changes;
    l->isQuery = true;
    // Copied, because the original is moved into the cache's listener below while fetchTask()
    // needs the query for every fetch.
    l->query = query;
    l->onQuery = std::move(onNext);
    l->onError = std::move(onError);
    listens_.emplace(id, l);
    std::weak_ptr<RemoteClient> weak = weak_from_this();
    l->viewId = store_->listenQuery(
        std::move(query), MetadataChanges::Include,
        [weak, id](const QuerySnapshot& s) {
            if (auto self = weak.lock()) self->viewQuery(id, s);
        },
        [weak, id](const Error& e) {
            if (auto self = weak.lock()) self->failListener(id, e);
        });
    fetchFor(id);
    return id;
}

// An unknown id is ignored, so removing a listener twice, or after it has failed, does nothing.
void RemoteClient::removeListener(ListenerId id) {
    auto it = listens_.find(id);
    if (it == listens_.end()) return;
    store_->removeListener(it->second->viewId);
    listens_.erase(it);
}

void RemoteClient::failListener(ListenerId id, const Error& e) {
    auto it = listens_.find(id);
    if (it == listens_.end()) return;
    // Keeps onError alive past the erase. The listener is removed before the callback runs, so a
    // callback that removes the same id finds nothing left to do.
    std::shared_ptr<Listen> l = it->second;
    removeListener(id);
    if (l->onError) l->onError(e);
}

// Passes a cache snapshot on with the client's metadata, or drops it when the caller would learn
// nothing. redeliver() also calls this with the last snapshot, to let a change of metadata alone
// through.
void RemoteClient::viewDocument(ListenerId id, const DocumentSnapshot& s) {
    auto it = listens_.find(id);
    if (it == listens_.end()) return;
    std::shared_ptr<Listen> l = it->second;
    // Only fromCache is taken from the cache's snapshot; the rest of the metadata comes from
    // metaOf().
    const SnapshotMetadata meta = metaOf(l->path, s.metadata().fromCache);
    const bool changed = !l->lastDocument || !sameDocument(*l->lastDocument, s);
    l->lastDocument = s;
    // Say a write is confirmed and the data stays equal, so that hasPendingWrites goes from true
    // to false: an Exclude listener returns here, while an Include listener goes on because meta
    // differs from lastMeta.
    if (l->delivered && !changed && (l->changes == MetadataChanges::Exclude || meta == l->lastMeta)) return;
    l->delivered = true;
    l->lastMeta = meta;
    if (l->onDocument)
        l->onDocument(DocumentSnapshot(s.path(), s.exists() ? std::optional<Map>(s.data()) : std::nullopt, meta));
}

// Rebuilds the cache's query snapshot with the client's metadata per document, and works out which
// documents changed in that metadata alone. lastQuery and lastPending are updated even when
// nothing is delivered, so the next comparison is with the newest state.
void RemoteClient::viewQuery(ListenerId id, const QuerySnapshot& s) {
    auto it = listens_.find(id);
    if (it == listens_.end()) return;
    std::shared_ptr<Listen> l = it->second;
    const bool fromCache = s.metadata().fromCache;
    std::vector<DocumentSnapshot> docs;
    std::map<QString, bool> pending;
    bool anyPending = false;
    std::vector<DocumentChange> changes;
    for (const auto& d : s.docs()) {
        const SnapshotMetadata meta = metaOf(d.path(), fromCache);
        pending[d.path()] = meta.hasPendingWrites;
        anyPending = anyPending || meta.hasPendingWrites;
        docs.push_back(DocumentSnapshot(d.path(), std::optional<Map>(d.data()), meta));
    }
    for (const auto& c : s.docChanges()) {
        DocumentChange out = c;
        const auto& d = c.document;
        // A change may carry a document that no longer exists; it is passed on without data.
        out.document = DocumentSnapshot(d.path(), d.exists() ? std::optional<Map>(d.data()) : std::nullopt,
                                        metaOf(d.path(), fromCache));
        changes.push_back(std::move(out));
    }
    // A document whose writes were confirmed meanwhile shows as modified to those who asked.
    if (l->changes == MetadataChanges::Include && l->lastQuery) {
        for (size_t i = 0; i < docs.size(); ++i) {
            auto was = l->lastPending.find(docs[i].path());
            const bool listed = std::any_of(changes.begin(), changes.end(),
                                            [&](const DocumentChange& c) { return c.document.path() == docs[i].path(); });
            // Needs an earlier state to compare with, and skips documents the cache already lists
            // as changed, so none is told twice. A document at position 2 going from pending to
            // confirmed is added as Modified from 2 to 2, since its place did not move.
            if (was != l->lastPending.end() && was->second != pending[docs[i].path()] && !listed)
                changes.push_back(DocumentChange{DocumentChange::Type::Modified, docs[i], int(i), int(i)});
        }
    }
    const SnapshotMetadata meta{fromCache, anyPending};
    // Taken from the cache's own changes, not from the list extended above: the added entries are
    // changes of metadata and are counted by docMetaChanged.
    const bool dataChanged = !s.docChanges().empty();
    l->lastQuery = s;
    // The summary in meta is not enough. With two pending documents of which one is confirmed,
    // anyPending stays true and meta equals lastMeta, but the maps differ. This has to come before
    // lastPending is overwritten.
    const bool docMetaChanged = pending != l->lastPending;
    l->lastPending = pending;
    if (l->delivered && !dataChanged &&
        (l->changes == MetadataChanges::Exclude || (meta == l->lastMeta && !docMetaChanged)))
        return;
    l->delivered = true;
    l->lastMeta = meta;
    if (l->onQuery) l->onQuery(QuerySnapshot(std::move(docs), std::move(changes), meta, s.skipped()));
}

// Shows Include listeners the present metadata of these documents by sending their last snapshots
// through viewDocument() or viewQuery() again, which drop them if nothing differs.
void RemoteClient::redeliver(const QStringList& paths) {
    if (paths.isEmpty()) return;
    // After the cache's own pass, which may already have told the change with its data.
    std::weak_ptr<RemoteClient> weak = weak_from_this();
    QTimer::singleShot(0, [weak, paths] {
        auto self = weak.lock();
        if (!self) return;
        // The ids are copied and each is looked up again below, because a callback may add or
        // remove listeners while the loop runs.
        std::vector<ListenerId> ids;
        for (const auto& [id, l] : self->listens_) ids.push_back(id);
        for (ListenerId id : ids) {
            auto it = self->listens_.find(id);
            if (it == self->listens_.end() || it->second->changes == MetadataChanges::Exclude) continue;
            std::shared_ptr<Listen> l = it->second;
            if (!l->isQuery && l->lastDocument && paths.contains(l->path)) {
                // A copy, since viewDocument() overwrites lastDocument while it still reads its
                // argument; the query branch does the same for lastQuery.
                const DocumentSnapshot last = *l->lastDocument;
                self->viewDocument(id, last);
            } else if (l->isQuery && l->lastQuery) {
                const QuerySnapshot last = *l->lastQuery;
                const bool holds = std::any_of(last.docs().begin(), last.docs().end(),
                                               [&](const DocumentSnapshot& d) { return paths.contains(d.path()); });
                // The empty change list keeps dataChanged false, so this gets through on a
                // metadata difference alone.
                if (holds) self->viewQuery(id, QuerySnapshot(last.docs(), {}, last.metadata(), last.skipped()));
            }
        }
    });
}

// Brings a listener's documents from the server into the cache, where the listener sees them.
void RemoteClient::fetchFor(ListenerId id) {
    // With the network off nothing is asked and no retry is set; the feed's hello calls this for
    // all listeners once the link is back.
    if (!networkEnabled_) return;
    fetchTask(id);
}

// Asks the server once for the listener's document or query. An answer goes to the cache, a
// transient failure to refetchLater(), and any other failure ends the listener through its error
// callback. self and l keep the client and the listener's state alive across the waits.
QCoro::Task<void> RemoteClient::fetchTask(ListenerId id) {
    std::shared_ptr<RemoteClient> self = shared_from_this();
    auto it = listens_.find(id);
    if (it == listens_.end()) co_return;
    std::shared_ptr<Listen> l = it->second;
    if (!l->isQuery) {
        Map body;
        body.insert(QStringLiteral("path"), l->path);
        auto task = call(QStringLiteral("get"), std::move(body), options_.requestTimeoutMs);
        const CallOutcome out = co_await task;
        // The listener may have been removed during the wait; its answer is then dropped without
        // being cached.
        if (!listens_.count(id)) co_return;
        if (out.answer) {
            l->refetchMs = 0;
            std::optional<Map> data;
            // Without a map under "data" the optional stays empty, and the path is cached as a
            // document without data.
            if (const Value* v = out.answer->find(QStringLiteral("data")); v && v->isMap()) data = v->toMap();
            const qint64 v = out.answer->value(QStringLiteral("version")).toInt();
            // A version above 0 is taken as it is; otherwise the answer's as_of stands in. Version
            // 7 is cached as 7, version 0 with as_of 42 as 42.
            cacheServer({ServerDocument{l->path, data, v > 0 ? v : out.answer->value(QStringLiteral("as_of")).toInt()}});
        } else if (!isTransient(out.error->code())) {
            failListener(id, *out.error);
        } else {
            refetchLater(id);
        }
        co_return;
    }
    Map body;
    body.insert(QStringLiteral("query"), Value(wire::fromQuery(l->query)));
    auto task = call(QStringLiteral("query"), std::move(body), options_.requestTimeoutMs);
    const CallOutcome out = co_await task;
    if (!listens_.count(id)) co_return;
    if (out.answer) {
        l->refetchMs = 0;
        // An Error while caching costs this answer but not the listener, which stays registered
        // with what the cache shows.
        try {
            cacheQueryAnswer(l->query, documentsOf(*out.answer, QStringLiteral("docs")),
                             out.answer->value(QStringLiteral("as_of")).toInt());
        } catch (const Error& e) {
            qWarning("docdb: a listener's server answer could not be cached: %s", qPrintable(e.message()));
        }
    } else if (!isTransient(out.error->code())) {
        failListener(id, *out.error);
    } else {
        refetchLater(id);
    }
}

void RemoteClient::refetchLater(ListenerId id) {
    auto it = listens_.find(id);
    // One timer per listener: a second failure while one is pending does not add another.
    if (it == listens_.end() || it->second->refetch) return;
    std::weak_ptr<RemoteClient> weak = weak_from_this();
    it->second->refetch = clock().singleShot(nextPause(it->second->refetchMs), [weak, id] {
        auto self = weak.lock();
        if (!self) return;
        auto l = self->listens_.find(id);
        if (l == self->listens_.end()) return;
        // Cleared before the fetch, because refetchLater() does nothing while a timer is set and a
        // second failure would then not be retried.
        l->second->refetch.reset();
        self->fetchFor(id);
    });
}

// --- the live feed -------------------------------------------------------------------------

void RemoteClient::setReachable(bool up) {
    // Only a change of state passes, so observers are not told the same state twice in a row.
    if (feedUp_ == up) return;
    feedUp_ = up;
    auto task = up ? store_->enableNetwork() : store_->disableNetwork();
    (void)task;
    // A copy, so that an observer may change the list while it is being called.
    const auto observers = reachabilityObservers_;
    for (const auto& o : observers) o(up);
    noteWaiting();
}

void RemoteClient::connectFeed() {
    // Keeps it to one feed: nothing starts while one is being opened or already stands.
    if (!networkEnabled_ || feedOpening_ || feed_) return;
    reconnectTimer_.reset();
    openFeed();
}

// Opens the feed in steps: ask the server for the port, get a token, open the socket, send the
// hello once connected. A failure of the first two schedules another try. The client counts as
// reachable when the server's own hello arrives in feedMessage(), not when the socket connects.
QCoro::Task<void> RemoteClient::openFeed() {
    std::shared_ptr<RemoteClient> self = shared_from_this();
    feedOpening_ = true;
    auto task = call(QStringLiteral("feed"), Map(), options_.requestTimeoutMs);
    const CallOutcome out = co_await task;
    feedOpening_ = false;
    // Checked after each wait, as the network may have been turned off or a feed set in the
    // meantime.
    if (!networkEnabled_ || feed_) co_return;
    const qint64 port = out.answer ? out.answer->value(QStringLiteral("port")).toInt() : 0;
    // A missing answer gives port 0 and ends here too. The upper bound matters for the cast to
    // quint16 below, where 65536 would become 0.
    if (port <= 0 || port > 65535) {
        if (out.error && !isTransient(out.error->code()))
            qWarning("docdb: the server's feed cannot be had: [%s] %s", qPrintable(out.error->code()), qPrintable(out.error->message()));
        scheduleReconnect();
        co_return;
    }
    QString token;
    try {
        // Set again for the second wait, so that connectFeed() cannot start another opening while
        // the token is fetched.
        feedOpening_ = true;
        auto tokenTask = transport_->idToken();
        token = co_await tokenTask;
        feedOpening_ = false;
    } catch (const std::exception&) {
        feedOpening_ = false;
        scheduleReconnect();
        co_return;
    }
    if (!networkEnabled_ || feed_) co_return;
    feed_ = new QWebSocket();
    // The handlers compare feed_ with this pointer, so a late signal from a socket already
    // replaced is ignored.
    QWebSocket* socket = feed_;
    std::weak_ptr<RemoteClient> weak = self;
    QObject::connect(socket, &QWebSocket::connected, socket, [weak, socket, token] {
        auto c = weak.lock();
        if (!c || c->feed_ != socket) return;
        Map hello;
        hello.insert(QStringLiteral("token"), token);
        // Where the cache stands in the feed, or -1 when it has no position yet; the hello's
        // "last" then becomes its first position.
        hello.insert(QStringLiteral("after"), c->cache_.feedSequence().value_or(-1));
        socket->sendBinaryMessage(codec::encodeWire(Value(std::move(hello))));
    });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket, [weak, socket](const QByteArray& m) {
        auto c = weak.lock();
        if (c && c->feed_ == socket) c->feedMessage(m);
    });
    QObject::connect(socket, &QWebSocket::pong, socket, [weak, socket] {
        auto c = weak.lock();
        if (c && c->feed_ == socket) {
            c->pongSeen_ = true;
            c->noteServerAnswered();
        }
    });
    QObject::connect(socket, &QWebSocket::disconnected, socket, [weak, socket] {
        auto c = weak.lock();
        if (c && c->feed_ == socket) c->feedLost(true);
    });
    socket->open(transport_->feedUrl(quint16(port)));
    // Started before the connection stands, so a socket that never connects is also given up when
    // the heartbeat gets no answer.
    armHeartbeat();
}

// Handles three kinds of message: the server's hello, an error, and a batch of changed documents.
// What cannot be read is logged and dropped, and the link stays up.
void RemoteClient::feedMessage(const QByteArray& bytes) {
    pongSeen_ = true;  // any message shows the link alive
    noteServerAnswered();
    Map m;
    try {
        const Value v = codec::decodeWire(bytes);
        if (!v.isMap()) throw Error(Code::Internal, QStringLiteral("not a map"));
        m = v.toMap();
        if (m.value(QStringLiteral("hello")).toBool()) {
            reconnectMs_ = 0;
            // A position the cache already has is kept: at 40 with the server at 55, taking 55
            // would skip the entries between.
            if (!cache_.feedSequence()) cache_.setFeedSequence(m.value(QStringLiteral("last")).toInt());
            setReachable(true);
            // What changed while away comes on the feed; listeners registered meanwhile ask now.
            for (const auto& [id, l] : listens_) fetchFor(id);
            retryTimer_.reset();
            retryMs_ = 0;
            schedulePump();
            return;
        }
        if (const Value* error = m.find(QStringLiteral("error"))) {
            if (error->toString() == QLatin1String(Code::OutOfRange)) {
                // The server pruned past us: what the cache holds is read again by each listener.
                cache_.setFeedSequence(m.value(QStringLiteral("last")).toInt());
                for (const auto& [id, l] : listens_) fetchFor(id);
                return;
            }
            qWarning("docdb: the server's feed refused this device: %s", qPrintable(error->toString()));
            feedLost(true);
            return;
        }
        std::vector<ServerDocument> docs;
        for (const auto& e : wire::array(m, QStringLiteral("entries"))) {
            if (!e.isMap()) continue;
            const Map& one = e.toMap();
            ServerDocument d;
            d.path = wire::text(one, QStringLiteral("path"));
            // Called for its check alone. Anything thrown here abandons the whole message, so none
            // of its documents is cached and its "next" is not passed on.
            paths::parseDocument(d.path);
            if (const Value* data = one.find(QStringLiteral("data")); data && data->isMap()) d.data = data->toMap();
            d.version = one.value(QStringLiteral("version")).toInt();
            docs.push_back(std::move(d));
        }
        const qint64 next = m.value(QStringLiteral("next")).toInt();
        // The documents and the position after them are handed over in one call.
        cacheServer(std::move(docs), next);
    } catch (const std::exception& e) {
        qWarning("docdb: a message of the server's feed was not understood: %s", e.what());
    }
}

// Takes down the socket and its heartbeat and marks the server unreachable; also fit to call when
// no socket stands.
void RemoteClient::feedLost(bool reconnect) {
    heartbeatTimer_.reset();
    heartbeatDeadline_.reset();
    if (feed_) {
        QWebSocket* socket = feed_;
        // Cleared before the abort, and the signals are cut, so that closing the socket does not
        // lead back in here. deleteLater() is used because this can run inside one of the socket's
        // own signals.
        feed_ = nullptr;
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    }
    setReachable(false);
    if (reconnect && networkEnabled_) scheduleReconnect();
}

void RemoteClient::scheduleReconnect() {
    // A pending try is left as it is, so several failures in a row do not shorten or multiply the
    // pause.
    if (!networkEnabled_ || reconnectTimer_) return;
    const int pause = nextPause(reconnectMs_);
    std::weak_ptr<RemoteClient> weak = weak_from_this();
    reconnectTimer_ = clock().singleShot(pause, [weak] {
        if (auto self = weak.lock()) {
            self->reconnectTimer_.reset();
            self->connectFeed();
        }
    });
}

// One round waits heartbeatMs, pings, waits heartbeatTimeoutMs and then either starts the next
// round or drops the feed. With 20 and 5 seconds, for example, a ping goes out about every 25
// seconds.
void RemoteClient::armHeartbeat() {
    std::weak_ptr<RemoteClient> weak = weak_from_this();
    heartbeatTimer_ = clock().singleShot(options_.heartbeatMs, [weak] {
        auto self = weak.lock();
        if (!self || !self->feed_) return;
        // Cleared just before the ping, so only a pong or message that arrives after it counts as
        // an answer.
        self->pongSeen_ = false;
        self->feed_->ping();
        std::weak_ptr<RemoteClient> again = self;
        self->heartbeatDeadline_ = self->clock().singleShot(self->options_.heartbeatTimeoutMs, [again] {
            auto c = again.lock();
            if (!c || !c->feed_) return;
            if (!c->pongSeen_) {
                qWarning("docdb: the server's feed did not answer its heartbeat; reconnecting");
                // Silence, as a request left unanswered: the breaker opens.
                c->noteServerAway();
                c->feedLost(true);
                return;
            }
            c->armHeartbeat();
        });
    });
}

}  // namespace docdb::remote
