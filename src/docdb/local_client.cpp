#include "docdb/local_client.h"

#include "docdb/aggregates.h"
#include "docdb/commit_relay.h"
#include "docdb/doc_path.h"
#include "docdb/integrity_check.h"
#include "docdb/listeners.h"
#include "docdb/owner_only_files.h"
#include "docdb/pg_engine.h"
#include "docdb/query_eval.h"
#include "docdb/query_plan.h"
#include "docdb/document_store.h"
#include "docdb/store_upkeep.h"
#include "docdb/write_apply.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace docdb {

namespace {

Error damagedError(const QString& path) {
    return Error(Code::DataLoss,
                 QStringLiteral("The stored document %1 is damaged; it can be deleted or replaced whole").arg(path));
}

const char* kindName(Write::Kind k) {
    switch (k) {
    case Write::Kind::Set: return "set";
    case Write::Kind::Update: return "update";
    case Write::Kind::Delete: return "delete";
    case Write::Kind::Create: return "create";
    }
    return "set";
}

void checkQuery(const QuerySpec& q) {
    if (q.collectionGroup) paths::checkCollectionId(q.collectionPath);
    else paths::checkCollection(q.collectionPath);
    eval::validate(q);
}

// Every read builds and drops a tree of small allocations (a few hundred KB for a page of
// products). With glibc's default threshold that memory goes back to the system after each
// query and is faulted in again by the next, which costs more than the query itself.
void keepFreedHeap() {
#ifdef __GLIBC__
    static const bool once = [] { return mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024) == 1; }();
    (void)once;
#endif
}

}  // namespace

LocalClient::LocalClient(std::unique_ptr<store::DocumentStore> db, platform::Clock& clock)
    : db_(std::move(db)), clock_(&clock) {
    keepFreedHeap();
    listeners_ = std::make_unique<ListenerHub>(
        [this](const QString& path) { return read(path); },
        [this](const QuerySpec& q, const SnapshotMetadata& meta, std::vector<Error>* skipped) {
            auto docs = plan::run(*db_, q, meta);
            for (const auto& path : takeDamaged()) skipped->push_back(damagedError(path));
            return docs;
        });
}

LocalClient::~LocalClient() {
    // Workers' commits posted after this are dropped, and those queued go with their object.
    if (relayIn_) relayIn_->detach();
    relayHome_.reset();
    // A check that has ended decides the marker; one still running is stopped, before the
    // store's connection closes, so that the store's is the last one and takes its log along.
    takeVerdict(false);
    openCheck_.reset();
    // Nothing is queued here: a queued coroutine keeps its store. Its end may still be posted.
    verdictHome_.reset();
    // The marker goes only once the file is closed; a failed check keeps it for the next run.
    listeners_.reset();
    restTimer_.reset();
    db_.reset();
    if (!openMarker_.isEmpty() && integrity_.ok) QFile::remove(openMarker_);
}

QString LocalClient::openMarkerPath(const QString& databaseFile) { return databaseFile + QStringLiteral("-open"); }

std::shared_ptr<LocalClient> LocalClient::open(const QString& databaseFile, platform::Clock& clock,
                                              std::function<void()> beforeCheck) {
    if (databaseFile.isEmpty()) throw Error(Code::InvalidArgument, QStringLiteral("No database file given"));
    const QString dir = QFileInfo(databaseFile).absolutePath();
    if (!owner_only::makeFolder(dir))
        throw Error(Code::Unavailable, QStringLiteral("Cannot create the folder of %1").arg(databaseFile));
    // The shop's own document holds its secrets: never readable by other local users.
    if (!owner_only::prepareDatabaseFile(databaseFile))
        throw Error(Code::Unavailable, QStringLiteral("Cannot create the database file %1").arg(databaseFile));
    // A run killed before its log held anything leaves an empty log, or none: the marker tells.
    // A log left behind by a version without the marker tells too. The file is checked either
    // way (a clean stop says nothing of the disk under it); an unclean stop is only logged.
    const QString marker = openMarkerPath(databaseFile);
    const QFileInfo wal(databaseFile + QStringLiteral("-wal"));
    const bool uncleanStop = QFileInfo::exists(marker) || (wal.exists() && wal.size() > 0);
    std::shared_ptr<LocalClient> client;
    try {
        client.reset(new LocalClient(std::make_unique<store::DocumentStore>(databaseFile), clock));
    } catch (const Error& e) {
        if (e.code() != QLatin1String(Code::Internal)) throw;
        // For instance "file is not a database": the file cannot serve as one.
        throw Error(Code::Unavailable, QStringLiteral("Cannot open the local database %1: %2").arg(databaseFile, e.message()));
    }
    // The check's end reaches the queued writes through this thread's event loop. The check's
    // thread is joined before verdictHome_ goes (the destructor, takeVerdict), so its post
    // never finds the object gone.
    client->verdictHome_ = std::make_unique<QObject>();
    auto posted = [home = client->verdictHome_.get(), weak = std::weak_ptr<LocalClient>(client)] {
        QMetaObject::invokeMethod(home, [weak] {
            if (auto c = weak.lock()) c->verdictPosted();
        }, Qt::QueuedConnection);
    };
    client->openCheck_ = std::make_unique<IntegrityCheck>(databaseFile, uncleanStop, std::move(beforeCheck), posted);
    // Another open of the same file may make it at the same time (one that exists will do), and
    // one closing may remove it between our attempt and our look: then it is made again.
    bool marked = false;
    for (int attempt = 0; attempt < 3 && !marked; ++attempt)
        marked = owner_only::createFile(marker, QByteArray()) || QFileInfo::exists(marker);
    if (!marked) throw Error(Code::Unavailable, QStringLiteral("Cannot create the file %1").arg(marker));
    client->openMarker_ = marker;
    client->watchForRest();
    return client;
}

void LocalClient::watchForRest() {
    restTimer_ = clock_->singleShot(kRestAfterMs, [this] {
        if (db_->takeUsed()) {
            watchForRest();
            return;
        }
        restTimer_.reset();
        db_->rest([this] { watchForRest(); });
    });
}

void LocalClient::markOpenAgain() {
    if (markerGone_) markerGone_ = !(owner_only::createFile(openMarker_, QByteArray()) || QFileInfo::exists(openMarker_));
}

void LocalClient::closeForExit() {
    if (openMarker_.isEmpty() || markerGone_ || db_->inTransaction()) return;
    takeVerdict(false);
    if (openCheck_ || !integrity_.ok) return;
    db_->engine().foldLog();
    markerGone_ = QFile::remove(openMarker_);
}

qint64 LocalClient::engineCacheBytes() const { return db_->engine().cacheBytes(); }

void LocalClient::takeVerdict(bool wait) const {
    if (!openCheck_ || (!wait && !openCheck_->done())) return;
    if (!openCheck_->done()) qInfo("docdb: waiting for the integrity check of %s", qPrintable(db_->fileName()));
    integrity_ = openCheck_->verdict();
    openCheck_.reset();
}

const upkeep::IntegrityReport& LocalClient::integrity() {
    takeVerdict(true);
    return integrity_;
}

int LocalClient::waitingForIntegrity() const {
    return int(verdictQueue_.size()) + (openCheck_ ? openCheck_->waiting() : 0);
}

bool LocalClient::VerdictWait::await_ready() {
    // Behind those queued already, even once the verdict is in: writes land in the order made.
    if (!client->verdictQueue_.empty()) return false;
    if (!client->openCheck_) return true;
    const bool home = client->verdictHome_ && client->verdictHome_->thread() == QThread::currentThread();
    client->takeVerdict(!home);
    return !client->openCheck_;
}

void LocalClient::VerdictWait::await_suspend(std::coroutine_handle<> waiter) {
    keep = client->shared_from_this();
    client->verdictQueue_.push_back(waiter);
}

void LocalClient::verdictPosted() {
    // A verdict already taken (a synchronous write waited for it) leaves only the queue.
    takeVerdict(false);
    // A resumed write may drop the last other owner; one it makes meanwhile queues behind.
    std::shared_ptr<LocalClient> self = shared_from_this();
    while (!verdictQueue_.empty()) {
        const std::coroutine_handle<> waiter = verdictQueue_.front();
        verdictQueue_.erase(verdictQueue_.begin());
        waiter.resume();
    }
}

upkeep::IntegrityReport LocalClient::checkIntegrity() {
    openCheck_.reset();
    integrity_ = upkeep::quickCheck(*db_);
    if (!integrity_.ok)
        qCritical("docdb: %s failed its integrity check; it is kept read-only: %s", qPrintable(db_->fileName()),
                  qPrintable(integrity_.problems.join(QStringLiteral("; "))));
    return integrity_;
}

upkeep::PruneResult LocalClient::prune() {
    commitsSincePrune_ = 0;
    takeVerdict(true);
    if (!integrity_.ok) return {};
    const upkeep::PruneResult out = upkeep::prune(*db_, retention_, Timestamp::fromDateTime(clock_->now()));
    // What the pass left goes with the next commit.
    if (out.more) commitsSincePrune_ = kPruneEvery;
    return out;
}

QCoro::Task<ChangeLogPage> LocalClient::readChanges(ChangeLogQuery query) { co_return readChangesNow(query); }

ChangeLogPage LocalClient::readChangesNow(const ChangeLogQuery& query) {
    // Polled every second by the back end's followers: a quiet store stays at rest.
    store::DocumentStore::Quiet quiet(*db_);
    return upkeep::readChanges(*db_, query);
}

std::shared_ptr<LocalClient> LocalClient::openInMemory(platform::Clock& clock) {
    return std::shared_ptr<LocalClient>(new LocalClient(std::make_unique<store::DocumentStore>(QString()), clock));
}

std::shared_ptr<LocalClient> LocalClient::openShared(const store::PgSettings& settings, platform::Clock& clock,
                                                     OthersCommits others) {
    std::shared_ptr<LocalClient> client(
        new LocalClient(std::make_unique<store::DocumentStore>(store::openPostgresEngine(settings)), clock));
    if (others == OthersCommits::Followed) client->startFeed(settings);
    return client;
}

void LocalClient::tellObservers(const CommitNews& news) {
    // An observer may register another one.
    const auto observers = commitObservers_;
    for (const auto& o : observers) o(news);
}

SnapshotMetadata LocalClient::metadata() const { return SnapshotMetadata{!online_, false}; }

void LocalClient::checkSource(Source source) const {
    if (!online_ && source == Source::Server)
        throw Error(Code::Unavailable, QStringLiteral("The network is disabled; server reads are not possible"));
}

std::optional<Map> LocalClient::readStored(qint64 coll, const QString& path, const QString& id, qint64* version) {
    auto doc = db_->get(coll, id);
    if (version) *version = doc ? doc->version : 0;
    return dataOf(std::move(doc), path);
}

std::optional<Map> LocalClient::dataOf(std::optional<store::StoredDocument> doc, const QString& path) {
    if (!doc) return std::nullopt;
    if (doc->damaged) {
        takeDamaged();
        throw damagedError(path);
    }
    return std::move(doc->data);
}

std::optional<Map> LocalClient::read(const QString& path) {
    const auto p = paths::parseDocument(path);
    return readStored(db_->collectionKey(p.collection, false), path, p.id);
}

QCoro::Task<DocumentSnapshot> LocalClient::getDocument(QString path, Source source) {
    checkSource(source);
    std::optional<Map> data = read(path);
    co_return DocumentSnapshot(path, std::move(data), metadata());
}

QCoro::Task<std::vector<DocumentSnapshot>> LocalClient::getDocuments(std::vector<QString> documentPaths, Source source) {
    checkSource(source);
    std::vector<std::pair<qint64, QString>> keys;
    keys.reserve(documentPaths.size());
    for (const QString& path : documentPaths) {
        const auto p = paths::parseDocument(path);
        keys.emplace_back(db_->collectionKey(p.collection, false), p.id);
    }
    std::vector<std::optional<store::StoredDocument>> stored = db_->getMany(keys);
    std::vector<DocumentSnapshot> out;
    out.reserve(documentPaths.size());
    for (size_t i = 0; i < documentPaths.size(); ++i) {
        std::optional<Map> data = dataOf(std::move(stored[i]), documentPaths[i]);
        out.emplace_back(std::move(documentPaths[i]), std::move(data), metadata());
    }
    co_return out;
}

QCoro::Task<QuerySnapshot> LocalClient::getQuery(QuerySpec query, Source source) {
    checkSource(source);
    checkQuery(query);
    std::vector<DocumentSnapshot> docs = plan::run(*db_, query, metadata());
    std::vector<Error> skipped;
    for (const auto& path : takeDamaged()) skipped.push_back(damagedError(path));
    std::vector<DocumentChange> changes;
    changes.reserve(docs.size());
    for (size_t i = 0; i < docs.size(); ++i)
        changes.push_back(DocumentChange{DocumentChange::Type::Added, docs[i], -1, int(i)});
    co_return QuerySnapshot(std::move(docs), std::move(changes), metadata(), std::move(skipped));
}

QCoro::Task<AggregateSnapshot> LocalClient::aggregate(QuerySpec query, std::vector<AggregateField> fields) {
    checkQuery(query);
    for (const auto& f : fields)
        if (f.kind != AggregateField::Kind::Count && f.field.isEmpty())
            throw Error(Code::InvalidArgument, QStringLiteral("A sum or an average needs a field"));
    if (auto fromRows = plan::aggregate(*db_, query, fields)) co_return AggregateSnapshot(std::move(*fromRows));
    const bool countOnly = std::all_of(fields.begin(), fields.end(),
                                       [](const AggregateField& f) { return f.kind == AggregateField::Kind::Count; });
    if (countOnly) {
        const qint64 n = plan::count(*db_, query);
        takeDamaged();  // logged and marked; a count leaves them out
        Map out;
        for (const auto& f : fields) out.insert(aggregates::aliasOf(f), Value(n));
        co_return AggregateSnapshot(std::move(out));
    }
    auto docs = plan::run(*db_, query, metadata());
    takeDamaged();
    co_return AggregateSnapshot(aggregates::compute(docs, fields));
}

// What a commit's writes have done so far inside its transaction.
struct LocalClient::Applying {
    Timestamp now;
    qint64 nowMicros = 0;
    std::vector<ChangedDocument> changed;
    QHash<QString, size_t> changedAt;  // path -> index in changed
    QHash<QString, qint64> versions;   // path -> the sequence of its last write here
    std::vector<std::pair<QString, qint64>> appended;  // (log, sequence)
    QStringList logs;  // the change logs the commit holds
    // The logs its entries go in; missing: one of them is not held, and nothing was written.
    QSet<QString> needed;
    bool missing = false;
    std::vector<QString> loggedIn;  // the log of each of logged
    // Documents the guard read that the commit does not write: the same answer within one
    // transaction, so a check that asks each write for the shop reads it once.
    QHash<QString, std::optional<Map>> guardReads;
    // What the commit wrote, for those who follow the change log without reading it back.
    bool recording = false;
    std::vector<ChangeLogEntry> logged;
};

void LocalClient::applyWrites(const std::vector<Write>& writes, const QString& operationId, const WriteGuard* guard,
                              Applying& a, const BatchGuard* batchGuard) {
    // Documents written earlier in this transaction are read as they now stand.
    const Reader reader = [&](const QString& path) -> std::optional<Map> {
        auto it = a.changedAt.constFind(path);
        if (it != a.changedAt.constEnd()) return a.changed[*it].after;
        auto known = a.guardReads.constFind(path);
        if (known != a.guardReads.constEnd()) return *known;
        std::optional<Map> data = read(path);
        a.guardReads.insert(path, data);
        return data;
    };
    std::vector<ChangedDocument> batch;
    QHash<QString, size_t> batchAt;
    for (const auto& w : writes) {
        const auto p = paths::parseDocument(w.path);
        const qint64 coll = db_->collectionKey(p.collection, w.kind != Write::Kind::Delete);
        std::optional<Map> current;
        qint64 storedVersion = 0;
        auto at = a.changedAt.constFind(w.path);
        if (at != a.changedAt.constEnd()) {
            current = a.changed[*at].after;
        } else if (auto stored = db_->get(coll, p.id)) {
            storedVersion = stored->version;
            if (!stored->damaged) {
                current = std::move(stored->data);
            } else {
                db_->takeDamaged();
                // A damaged record can be deleted or replaced whole, not merged into.
                const bool replaces = w.kind == Write::Kind::Delete ||
                                      (w.kind == Write::Kind::Set && !w.options.merge && !w.options.mergeFields);
                if (w.kind == Write::Kind::Create)
                    throw Error(Code::AlreadyExists, QStringLiteral("The document already exists: %1").arg(w.path));
                if (!replaces) throw damagedError(w.path);
                db_->purge(coll, p.id);
            }
        }
        std::optional<Map> next = apply::applyWrite(w, current, a.now);
        if (next) apply::checkStorable(w.path, *next);
        if (guard) (*guard)(w, current, next, reader);
        if (batchGuard) {
            auto seen = batchAt.constFind(w.path);
            if (seen == batchAt.constEnd()) {
                batchAt.insert(w.path, batch.size());
                batch.push_back(ChangedDocument{w.path, p.collection, current, next});
            } else {
                batch[*seen].after = next;
            }
        }
        const QString log = logOf_ && db_->engine().separateLogs() ? logOf_(w.path, next ? next : current, reader)
                                                                   : a.logs.front();
        a.needed.insert(log);
        // A log the commit does not hold: it begins again holding every log it needs, and until
        // then only finds them.
        if (!a.logs.contains(log)) a.missing = true;
        qint64 seq = 0;
        if (!a.missing) {
            // A deletion keeps the document's last state in the log: whom it concerned.
            seq = db_->appendChange(log, operationId, w.path, kindName(w.kind), a.nowMicros,
                                    !next && current ? &*current : nullptr, storedVersion);
            if (wakeups_) a.appended.emplace_back(log, seq);
            if (a.recording) {
                ChangeLogEntry e{seq, operationId, w.path, QString::fromLatin1(kindName(w.kind)), a.now, std::nullopt};
                if (!next && current) e.gone = *current;
                a.logged.push_back(std::move(e));
                a.loggedIn.push_back(log);
            }
            if (next) {
                try {
                    db_->put(coll, p.id, current ? &*current : nullptr, *next, seq);
                } catch (const Error& e) {
                    if (e.code() != QLatin1String(Code::InvalidArgument)) throw;
                    throw Error(e.code(), QStringLiteral("Document %1: %2").arg(w.path, e.message()));
                }
            } else if (current) {
                db_->remove(coll, p.id, *current);
            }
        }
        a.versions.insert(w.path, next ? seq : 0);
        if (at == a.changedAt.constEnd()) {
            a.changedAt.insert(w.path, a.changed.size());
            a.changed.push_back(ChangedDocument{w.path, p.collection, std::move(current), std::move(next)});
        } else {
            a.changed[*at].after = std::move(next);
        }
    }
    if (batchGuard && !batch.empty()) (*batchGuard)(batch, reader);
}

CommitNews LocalClient::afterCommit(Applying& a, int commits) {
    // The feed of other processes' commits needs no read of these.
    for (const auto& [log, seq] : a.appended)
        if (seq > feedAt(log)) ownSequences_[log].insert(seq);
    // One piece of news a log, each in its sequence order; the caller's holds them all.
    CommitNews all;
    all.log = a.logs.front();
    std::map<QString, std::shared_ptr<std::vector<CommittedChange>>> byLog;
    if (a.recording && !a.logged.empty()) {
        auto list = std::make_shared<std::vector<CommittedChange>>();
        list->reserve(a.logged.size());
        for (size_t i = 0; i < a.logged.size(); ++i) {
            std::optional<Map> document = a.changed[a.changedAt.value(a.logged[i].path)].after;
            CommittedChange c{std::move(a.logged[i]), std::move(document)};
            auto& mine = byLog[a.loggedIn[i]];
            if (!mine) mine = std::make_shared<std::vector<CommittedChange>>();
            mine->push_back(c);
            list->push_back(std::move(c));
        }
        all.log = byLog.begin()->first;
        all.through = list->back().entry.sequence;
        all.changes = std::move(list);
    }
    listeners_->documentsChanged(a.changed);
    if (byLog.size() <= 1) {
        tellObservers(all);
        if (relayOut_ && all.changes) relayOut_->post(all);
    }
    for (auto it = byLog.begin(); byLog.size() > 1 && it != byLog.end(); ++it) {
        CommitNews news;
        news.log = it->first;
        news.through = it->second->back().entry.sequence;
        news.changes = it->second;
        tellObservers(news);
        if (relayOut_) relayOut_->post(news);
    }
    commitsSincePrune_ += commits;
    if (commitsSincePrune_ >= kPruneEvery) {
        try {
            prune();
        } catch (const Error& e) {
            // The commit stands; pruning runs again with a later one.
            qWarning("docdb: pruning the change log failed: %s", qPrintable(e.message()));
        }
    }
    return all;
}

namespace {
// Beginnings of one commit before it gives up on holding the logs of its documents, which
// move from one enterprise to another only between two commits of theirs.
constexpr int kLogAttempts = 4;

[[noreturn]] void logsKeptMoving() {
    throw Error(Code::Aborted, QStringLiteral("The commit's documents kept changing enterprise; try again"));
}
}  // namespace

void LocalClient::checkWritable(const std::vector<Write>& writes, bool capped) const {
    if (capped && writes.size() > size_t(kMaxWrites))
        throw Error(Code::InvalidArgument,
                    QStringLiteral("A batch holds at most %1 writes, not %2").arg(kMaxWrites).arg(writes.size()));
    for (const auto& w : writes) apply::checkWrite(w);
    takeVerdict(true);
    if (!integrity_.ok)
        throw Error(Code::DataLoss, QStringLiteral("The local database failed its integrity check and takes no writes: %1")
                                        .arg(integrity_.problems.value(0)));
}

bool LocalClient::commitNow(const std::vector<Write>& writes, QString operationId, const ReadVersions* expected,
                            const WriteGuard* guard, bool capped, CommitNews* written, const BatchGuard* batchGuard,
                            const QString& log) {
    checkWritable(writes, capped);
    markOpenAgain();
    if (operationId.isEmpty()) operationId = newOperationId();

    int attempts = 0;
    Applying a;
    for (QStringList logs{db_->engine().separateLogs() ? log : QString()};;) {
        a = Applying();
        a.now = Timestamp::fromDateTime(clock_->now());
        a.nowMicros = a.now.toMicros();
        a.recording = written || relayOut_ || !commitObservers_.empty();
        a.logs = logs;
        db_->begin(logs);
        if (relayOut_) relayOut_->noteSender(db_->engine().sessionId());
        try {
            db_->dropUndeclaredIndexes();
            if (db_->operationApplied(operationId)) {
                // Already applied by an earlier delivery of the same commit: acknowledge only.
                db_->rollback();
                return true;
            }
            // One read for the checked and the written documents alike.
            std::vector<QString> touched;
            touched.reserve(writes.size() + (expected ? expected->size() : 0));
            for (const auto& w : writes) touched.push_back(w.path);
            if (expected)
                for (const auto& [path, version] : *expected) touched.push_back(path);
            db_->prefetch(touched);
            if (expected) {
                for (const auto& [path, version] : *expected) {
                    const auto p = paths::parseDocument(path);
                    if (db_->version(db_->collectionKey(p.collection, false), p.id) != version) {
                        db_->rollback();
                        return false;
                    }
                }
            }
            applyWrites(writes, operationId, guard, a, batchGuard);
            if (a.missing) {
                db_->rollback();
                if (++attempts >= kLogAttempts) logsKeptMoving();
                logs = QStringList(a.needed.begin(), a.needed.end());
                continue;
            }
            db_->recordOperation(operationId, a.nowMicros);
            db_->commit();
            break;
        } catch (...) {
            db_->rollback();
            throw;
        }
    }
    const CommitNews news = afterCommit(a, 1);
    if (written) *written = news;
    return true;
}

std::vector<LocalClient::Written> LocalClient::commitGuardedInOne(const std::vector<GuardedBatch>& batches,
                                                                  const WriteGuard& guard, const BatchGuard& batchGuard,
                                                                  const QString& log) {
    for (const auto& b : batches) {
        checkWritable(b.writes, true);
        if (b.operationId.isEmpty())
            throw Error(Code::InvalidArgument, QStringLiteral("Each batch sent together needs its operation id"));
    }
    markOpenAgain();
    Applying a;
    int applied = 0;
    int attempts = 0;
    for (QStringList logs{db_->engine().separateLogs() ? log : QString()};;) {
        a = Applying();
        a.now = Timestamp::fromDateTime(clock_->now());
        a.nowMicros = a.now.toMicros();
        a.recording = relayOut_ || !commitObservers_.empty();
        a.logs = logs;
        applied = 0;
        db_->begin(logs);
        if (relayOut_) relayOut_->noteSender(db_->engine().sessionId());
        try {
            db_->dropUndeclaredIndexes();
            QStringList ids;
            std::vector<QString> touched;
            for (const auto& b : batches) {
                ids << b.operationId;
                for (const auto& w : b.writes) touched.push_back(w.path);
            }
            QSet<QString> done = db_->operationsApplied(ids);
            db_->prefetch(touched);
            for (const auto& b : batches) {
                // Applied by an earlier delivery (or twice in this one): acknowledged only.
                if (done.contains(b.operationId)) continue;
                done.insert(b.operationId);
                applyWrites(b.writes, b.operationId, &guard, a, batchGuard ? &batchGuard : nullptr);
                if (!a.missing) db_->recordOperation(b.operationId, a.nowMicros);
                ++applied;
            }
            if (!applied) {
                db_->rollback();
                return {};
            }
            if (a.missing) {
                db_->rollback();
                if (++attempts >= kLogAttempts) logsKeptMoving();
                logs = QStringList(a.needed.begin(), a.needed.end());
                continue;
            }
            db_->commit();
            break;
        } catch (...) {
            db_->rollback();
            throw;
        }
    }
    std::vector<Written> out;
    out.reserve(a.changed.size());
    for (const auto& c : a.changed) out.push_back(Written{c.path, c.after, a.versions.value(c.path)});
    afterCommit(a, applied);
    return out;
}

QCoro::Task<void> LocalClient::commit(std::vector<Write> writes, QString operationId) {
    co_await verdictKnown();
    commitNow(writes, std::move(operationId), nullptr);
}

QCoro::Task<void> LocalClient::commitGuarded(std::vector<Write> writes, QString operationId, WriteGuard guard,
                                             std::map<QString, qint64> expected, CommitNews* written, BatchGuard batchGuard,
                                             QString log) {
    co_await verdictKnown();
    if (!commitNow(writes, std::move(operationId), expected.empty() ? nullptr : &expected, &guard, true, written,
                   batchGuard ? &batchGuard : nullptr, log))
        throw Error(Code::Aborted, QStringLiteral("A document read by the transaction changed since"));
    co_return;
}

std::vector<DocumentSnapshot> LocalClient::queryNow(const QuerySpec& query) {
    checkQuery(query);
    auto docs = plan::run(*db_, query, metadata());
    takeDamaged();
    return docs;
}

void LocalClient::commitNowUncapped(const std::vector<Write>& writes, QString operationId) {
    commitNow(writes, std::move(operationId), nullptr, nullptr, false);
}

std::optional<Map> LocalClient::readNow(const QString& path, qint64* version) {
    const auto p = paths::parseDocument(path);
    return readStored(db_->collectionKey(p.collection, false), path, p.id, version);
}

QCoro::Task<DocumentSnapshot> LocalClient::transactionRead(QString path, std::shared_ptr<ReadVersions> reads) {
    const auto p = paths::parseDocument(path);
    const qint64 coll = db_->collectionKey(p.collection, false);
    qint64 version = 0;
    std::optional<Map> data = readStored(coll, path, p.id, &version);
    // The first read of a document fixes the version the commit checks against.
    reads->emplace(path, version);
    co_return DocumentSnapshot(path, std::move(data), metadata());
}

QCoro::Task<void> LocalClient::runTransaction(std::function<QCoro::Task<void>(Transaction&)> body, int maxAttempts) {
    // Keeps the client alive while the body is suspended.
    std::shared_ptr<LocalClient> self = shared_from_this();
    const int attempts = std::max(1, maxAttempts);
    // A transaction needs the server's view, like a server read.
    checkSource(Source::Server);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        auto reads = std::make_shared<ReadVersions>();
        std::weak_ptr<LocalClient> weak = self;
        Transaction txn([weak, reads](QString path) -> QCoro::Task<DocumentSnapshot> {
            auto client = weak.lock();
            if (!client) throw Error(Code::Cancelled, QStringLiteral("The database was closed"));
            return client->transactionRead(std::move(path), reads);
        });
        co_await body(txn);
        // Its reads stand: a write queued meanwhile that changes them aborts this attempt.
        co_await verdictKnown();
        if (commitNow(txn.writes(), newOperationId(), reads.get())) co_return;
    }
    throw Error(Code::Aborted,
                QStringLiteral("The transaction kept conflicting with other writes (%1 attempts)").arg(attempts));
}

ListenerId LocalClient::listenDocument(QString path, MetadataChanges changes, DocumentCallback onNext,
                                       ErrorCallback onError) {
    return listeners_->addDocument(std::move(path), changes, std::move(onNext), std::move(onError));
}

ListenerId LocalClient::listenQuery(QuerySpec query, MetadataChanges changes, QueryCallback onNext,
                                    ErrorCallback onError) {
    return listeners_->addQuery(std::move(query), changes, std::move(onNext), std::move(onError));
}

ListenerId LocalClient::listenQueryChanges(QuerySpec query, QueryCallback onChanges, ErrorCallback onError) {
    return listeners_->addQueryChanges(std::move(query), std::move(onChanges), std::move(onError));
}

void LocalClient::removeListener(ListenerId id) { listeners_->remove(id); }

QCoro::Task<void> LocalClient::enableNetwork() {
    online_ = true;
    listeners_->setMetadata(metadata());
    co_return;
}

QCoro::Task<void> LocalClient::disableNetwork() {
    online_ = false;
    listeners_->setMetadata(metadata());
    co_return;
}

qint64 LocalClient::lastSequence(const QString& log) { return db_->lastSequence(log); }

std::optional<qint64> LocalClient::logBase(const QString& log) { return db_->logBase(log); }

QStringList LocalClient::changeLogsNow() { return db_->logs(); }

QCoro::Task<QStringList> LocalClient::changeLogs() { co_return changeLogsNow(); }

QString LocalClient::storeName() const { return db_->engine().name(); }

int LocalClient::listenerCount() const { return listeners_->size(); }

qint64 LocalClient::listenerReruns() const { return listeners_->reruns(); }

void LocalClient::addCompositeIndex(CompositeIndex index) {
    // Declaring may back-fill, which writes; a file that failed its check is only read, and
    // its queries are served from the single-field indexes. Declarations are part of the open,
    // like the schema's upkeep: they go ahead of a check still running.
    takeVerdict(false);
    if (!integrity_.ok) return;
    db_->addCompositeIndex(index);
}

void LocalClient::declareIndexedFields(const QString& collectionId, const QStringList& fieldPaths) {
    db_->declareIndexedFields(collectionId, fieldPaths);
}

void LocalClient::declareTogether(const std::function<void()>& declarations) { db_->declareTogether(declarations); }

qint64 LocalClient::compositeScanCount() const { return db_->compositeScans; }

qint64 LocalClient::aggregatesFromIndexRows() const { return db_->aggregatesFromRows; }

QStringList LocalClient::takeDamaged() {
    const QStringList paths = db_->takeDamaged();
    // A file that failed its check takes no writes, marks included. A read does not wait for
    // the open's check: what it found is marked by a read after the verdict.
    takeVerdict(false);
    if (!openCheck_ && integrity_.ok) {
        try {
            db_->markDamaged();
        } catch (const Error& e) {
            // The read stands; the records are found and marked again by a later one.
            qWarning("docdb: marking damaged records failed: %s", qPrintable(e.message()));
        }
    }
    return paths;
}

}  // namespace docdb
