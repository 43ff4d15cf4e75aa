#include "docdb/local_client.h"

#include "docdb/aggregates.h"
#include "docdb/doc_path.h"
#include "docdb/listeners.h"
#include "docdb/query_eval.h"
#include "docdb/query_plan.h"
#include "docdb/sqlite_store.h"
#include "docdb/write_apply.h"
#include "platform/clock.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace docdb {

namespace {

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

LocalClient::LocalClient(const QString& file) : db_(std::make_unique<store::SqliteStore>(file)) {
    keepFreedHeap();
    listeners_ = std::make_unique<ListenerHub>(
        [this](const QString& path) { return read(path); },
        [this](const QuerySpec& q, const SnapshotMetadata& meta) { return plan::run(*db_, q, meta); });
}

LocalClient::~LocalClient() = default;

std::shared_ptr<LocalClient> LocalClient::open(const QString& databaseFile) {
    if (databaseFile.isEmpty()) throw Error(Code::InvalidArgument, QStringLiteral("No database file given"));
    const QString dir = QFileInfo(databaseFile).absolutePath();
    if (!QDir().mkpath(dir))
        throw Error(Code::Unavailable, QStringLiteral("Cannot create the folder of %1").arg(databaseFile));
    return std::shared_ptr<LocalClient>(new LocalClient(databaseFile));
}

std::shared_ptr<LocalClient> LocalClient::openInMemory() {
    return std::shared_ptr<LocalClient>(new LocalClient(QString()));
}

SnapshotMetadata LocalClient::metadata() const { return SnapshotMetadata{!online_, false}; }

void LocalClient::checkSource(Source source) const {
    if (!online_ && source == Source::Server)
        throw Error(Code::Unavailable, QStringLiteral("The network is disabled; server reads are not possible"));
}

std::optional<Map> LocalClient::read(const QString& path) {
    const auto p = paths::parseDocument(path);
    auto doc = db_->get(db_->collectionKey(p.collection, false), p.id);
    if (!doc) return std::nullopt;
    return std::move(doc->data);
}

QCoro::Task<DocumentSnapshot> LocalClient::getDocument(QString path, Source source) {
    checkSource(source);
    std::optional<Map> data = read(path);
    co_return DocumentSnapshot(path, std::move(data), metadata());
}

QCoro::Task<QuerySnapshot> LocalClient::getQuery(QuerySpec query, Source source) {
    checkSource(source);
    checkQuery(query);
    std::vector<DocumentSnapshot> docs = plan::run(*db_, query, metadata());
    std::vector<DocumentChange> changes;
    changes.reserve(docs.size());
    for (size_t i = 0; i < docs.size(); ++i)
        changes.push_back(DocumentChange{DocumentChange::Type::Added, docs[i], -1, int(i)});
    co_return QuerySnapshot(std::move(docs), std::move(changes), metadata());
}

QCoro::Task<AggregateSnapshot> LocalClient::aggregate(QuerySpec query, std::vector<AggregateField> fields) {
    checkQuery(query);
    for (const auto& f : fields)
        if (f.kind != AggregateField::Kind::Count && f.field.isEmpty())
            throw Error(Code::InvalidArgument, QStringLiteral("A sum or an average needs a field"));
    const bool countOnly = std::all_of(fields.begin(), fields.end(),
                                       [](const AggregateField& f) { return f.kind == AggregateField::Kind::Count; });
    if (countOnly) {
        const qint64 n = plan::count(*db_, query);
        Map out;
        for (const auto& f : fields) out.insert(aggregates::aliasOf(f), Value(n));
        co_return AggregateSnapshot(std::move(out));
    }
    co_return AggregateSnapshot(aggregates::compute(plan::run(*db_, query, metadata()), fields));
}

bool LocalClient::commitNow(const std::vector<Write>& writes, QString operationId, const ReadVersions* expected) {
    if (writes.size() > size_t(kMaxWrites))
        throw Error(Code::InvalidArgument,
                    QStringLiteral("A batch holds at most %1 writes, not %2").arg(kMaxWrites).arg(writes.size()));
    for (const auto& w : writes) apply::checkWrite(w);
    if (operationId.isEmpty()) operationId = newOperationId();

    const Timestamp now = Timestamp::fromDateTime(platform::clock().now());
    const qint64 nowMicros = now.toMicros();
    std::vector<ChangedDocument> changed;
    QHash<QString, size_t> changedAt;  // path -> index in changed
    db_->begin();
    try {
        db_->dropUndeclaredIndexes();
        if (db_->operationApplied(operationId)) {
            // Already applied by an earlier delivery of the same commit: acknowledge only.
            db_->rollback();
            return true;
        }
        if (expected) {
            for (const auto& [path, version] : *expected) {
                const auto p = paths::parseDocument(path);
                if (db_->version(db_->collectionKey(p.collection, false), p.id) != version) {
                    db_->rollback();
                    return false;
                }
            }
        }
        for (const auto& w : writes) {
            const auto p = paths::parseDocument(w.path);
            const qint64 coll = db_->collectionKey(p.collection, w.kind != Write::Kind::Delete);
            std::optional<Map> current;
            auto at = changedAt.constFind(w.path);
            if (at != changedAt.constEnd()) {
                current = changed[*at].after;
            } else if (auto stored = db_->get(coll, p.id)) {
                current = std::move(stored->data);
            }
            std::optional<Map> next = apply::applyWrite(w, current, now);
            if (next) apply::checkStorable(w.path, *next);
            const qint64 seq = db_->appendChange(operationId, w.path, kindName(w.kind), nowMicros);
            if (next) {
                try {
                    db_->put(coll, p.id, current ? &*current : nullptr, *next, seq);
                } catch (const Error& e) {
                    if (e.code() != QLatin1String(Code::InvalidArgument)) throw;
                    throw Error(e.code(), QStringLiteral("Document %1: %2").arg(w.path, e.message()));
                }
            }
            else if (current) db_->remove(coll, p.id, *current);
            if (at == changedAt.constEnd()) {
                changedAt.insert(w.path, changed.size());
                changed.push_back(ChangedDocument{w.path, p.collection, std::move(current), std::move(next)});
            } else {
                changed[*at].after = std::move(next);
            }
        }
        db_->recordOperation(operationId, nowMicros);
        db_->commit();
    } catch (...) {
        db_->rollback();
        throw;
    }
    listeners_->documentsChanged(changed);
    return true;
}

QCoro::Task<void> LocalClient::commit(std::vector<Write> writes, QString operationId) {
    commitNow(writes, std::move(operationId), nullptr);
    co_return;
}

QCoro::Task<DocumentSnapshot> LocalClient::transactionRead(QString path, std::shared_ptr<ReadVersions> reads) {
    const auto p = paths::parseDocument(path);
    const qint64 coll = db_->collectionKey(p.collection, false);
    auto doc = db_->get(coll, p.id);
    // The first read of a document fixes the version the commit checks against.
    reads->emplace(path, doc ? doc->version : 0);
    std::optional<Map> data;
    if (doc) data = std::move(doc->data);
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

qint64 LocalClient::lastSequence() { return db_->lastSequence(); }

int LocalClient::listenerCount() const { return listeners_->size(); }

void LocalClient::addCompositeIndex(CompositeIndex index) { db_->addCompositeIndex(index); }

qint64 LocalClient::compositeScanCount() const { return db_->compositeScans; }

}  // namespace docdb
