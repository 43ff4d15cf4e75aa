/*
 * Turns calls on references, queries, batches and transactions into Write and QuerySpec values and
 * hands them to a Client, which does the reading, writing and listening. The Query builders leave
 * their object alone and return a changed copy, so a half-built query can be the start of several
 * others. Transaction and WriteBatch instead collect writes in a list of their own, in call order;
 * a batch sends its list at commit. Writes sent from a document reference or a batch carry an
 * operation id made here. An error thrown inside one of the coroutines reaches the caller when the
 * task is awaited, not at the call.
 */
#include "docdb/database.h"

#include "docdb/doc_path.h"
#include "docdb/query_eval.h"

#include <QRandomGenerator>
#include <QUuid>

namespace docdb {

// Made locally, without asking the store whether the id is taken: 20 characters out of 62 give
// about 2^119 ids, so uniqueness rests on chance alone.
QString newDocumentId() {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id(20, Qt::Uninitialized);
    auto* rng = QRandomGenerator::system();
    // bounded(62) yields 0 to 61, which covers the letters and digits but not the terminating null
    // at index 62. The loop must fill all 20 places, since the string starts uninitialized.
    for (int i = 0; i < 20; ++i) id[i] = QLatin1Char(kAlphabet[rng->bounded(62)]);
    return id;
}

QString newOperationId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// ---- Transaction ------------------------------------------------------------------------------

QCoro::Task<DocumentSnapshot> Transaction::get(const QString& documentPath) {
    // One queued write is enough to refuse every later read in this transaction, even of a
    // document the writes do not touch.
    if (!writes_.empty())
        throw Error(Code::InvalidArgument, QStringLiteral("Transaction reads must come before its writes"));
    co_return co_await reader_(documentPath);
}

Transaction& Transaction::set(const QString& documentPath, const Map& data, const SetOptions& options) {
    writes_.push_back(Write{Write::Kind::Set, documentPath, data, options});
    return *this;
}

Transaction& Transaction::update(const QString& documentPath, const Map& fields) {
    writes_.push_back(Write{Write::Kind::Update, documentPath, fields, {}});
    return *this;
}

Transaction& Transaction::remove(const QString& documentPath) {
    writes_.push_back(Write{Write::Kind::Delete, documentPath, {}, {}});
    return *this;
}

Transaction& Transaction::create(const QString& documentPath, const Map& data) {
    writes_.push_back(Write{Write::Kind::Create, documentPath, data, {}});
    return *this;
}

// Appends after the writes already queued and keeps the order given. An empty list leaves the
// transaction open for reads; any other closes it to them.
Transaction& Transaction::queue(const std::vector<Write>& writes) {
    writes_.insert(writes_.end(), writes.begin(), writes.end());
    return *this;
}

ListenerId Client::listenQueryChanges(QuerySpec query, QueryCallback onChanges, ErrorCallback onError) {
    // Shared rather than captured by value: the callback may be copied as a std::function, and all
    // copies must agree on whether the first snapshot has passed. A plain bool would also be const
    // inside this lambda.
    auto first = std::make_shared<bool>(true);
    return listenQuery(
        std::move(query), MetadataChanges::Exclude,
        [first, onChanges = std::move(onChanges)](const QuerySnapshot& snap) {
            // The first snapshot is the state at registration, not a change.
            if (*first) {
                *first = false;
                return;
            }
            // A snapshot without document changes is dropped, and so is every snapshot when no
            // callback was given. What is passed on holds the changes and the metadata only, so a
            // callback must not look for the full result in it.
            if (snap.docChanges().empty() || !onChanges) return;
            onChanges(QuerySnapshot({}, snap.docChanges(), snap.metadata()));
        },
        std::move(onError));
}

// Reads one document after another, so the result lines up with the paths: a path given twice is
// read twice and fills two places. The first read that fails ends the whole call, and the
// documents read before it are not returned. The paths are taken by value because the coroutine
// uses them after it has been suspended.
QCoro::Task<std::vector<DocumentSnapshot>> Client::getDocuments(std::vector<QString> paths, Source source) {
    std::vector<DocumentSnapshot> out;
    out.reserve(paths.size());
    for (QString& path : paths) {
        auto reading = getDocument(std::move(path), source);
        out.push_back(co_await reading);
    }
    co_return out;
}

QCoro::Task<ChangeLogPage> Client::readChanges(ChangeLogQuery) {
    throw Error(Code::Unimplemented, QStringLiteral("This database client keeps no change log"));
    // Never reached, but it makes this function a coroutine. Without it the error would be thrown
    // at the call itself instead of when the task is awaited.
    co_return ChangeLogPage{};
}

QCoro::Task<QStringList> Client::changeLogs() { co_return QStringList{QString()}; }

// ---- ListenerRegistration ---------------------------------------------------------------------

void ListenerRegistration::remove() {
    // An id of 0 means there is nothing to remove, which makes a second call harmless. The client
    // is held weakly: a registration does not keep it alive, and once the client is gone only the
    // id is cleared.
    if (id_ == 0) return;
    if (auto c = client_.lock()) c->removeListener(id_);
    id_ = 0;
}

// ---- Query ------------------------------------------------------------------------------------

namespace {
// One text per field, so that "`a`.b" and "a.b" meet the same index rows; a malformed path is
// kept as written for the query's validation to refuse.
QString canonicalField(const QString& field) {
    // Without a backtick there is no quoting to undo, so the common case skips the parser.
    // Otherwise "`a`.b" is split into a and b and joined again as a.b.
    if (!field.contains(QLatin1Char('`'))) return field;
    QStringList segments;
    return paths::parseField(field, &segments) ? paths::joinField(segments) : field;
}
}  // namespace

Query Query::where(const QString& field, Filter::Op op, const Value& value) const {
    Query q = *this;
    // Filters add up: each call appends one and none replaces an earlier one on the same field.
    q.spec_.filters.push_back(Filter{canonicalField(field), op, value});
    return q;
}

Query Query::orderBy(const QString& field, bool descending) const {
    Query q = *this;
    // The order of the calls matters: the first orderBy is the leading order, and later ones
    // decide among documents equal in it.
    q.spec_.orderBy.push_back(OrderBy{canonicalField(field), descending});
    return q;
}

Query Query::limit(qint64 n) const {
    Query q = *this;
    q.spec_.limit = n;
    // Both kinds of limit share one number, so the flag has to be reset: limitToLast(5).limit(3)
    // would otherwise take the last 3 instead of the first 3. The later call wins.
    q.spec_.limitToLast = false;
    return q;
}

Query Query::limitToLast(qint64 n) const {
    Query q = *this;
    q.spec_.limit = n;
    q.spec_.limitToLast = true;
    return q;
}

Query Query::startAt(const std::vector<Value>& values) const {
    Query q = *this;
    // The flag tells whether documents equal to the cursor's values belong to the result. A query
    // has one start and one end cursor, so a later startAt or startAfter replaces this one, while
    // endAt and endBefore write the other.
    q.spec_.startAt = Cursor{values, true};
    return q;
}

Query Query::startAfter(const std::vector<Value>& values) const {
    Query q = *this;
    q.spec_.startAt = Cursor{values, false};
    return q;
}

Query Query::endAt(const std::vector<Value>& values) const {
    Query q = *this;
    q.spec_.endAt = Cursor{values, true};
    return q;
}

Query Query::endBefore(const std::vector<Value>& values) const {
    Query q = *this;
    q.spec_.endAt = Cursor{values, false};
    return q;
}

// The cursor is fixed from the spec as it stands at the call. Add the filters and orders first:
// one added afterwards can change the effective order, and the values would no longer match it
// place by place.
Cursor Query::cursorFrom(const DocumentSnapshot& doc, bool inclusive) const {
    // The values of the order the results come in (an inequality field the query does not
    // order by explicitly included), so that the cursor lines up with the results. The id goes
    // as the full path: a collection group orders by it, and in one collection it orders as
    // the id does.
    Cursor c;
    c.inclusive = inclusive;
    // With an effective order of age and then the document id, a document users/bob whose age is
    // 30 gives the values 30 and "users/bob".
    for (const auto& o : eval::effectiveOrder(spec_))
        c.values.push_back(o.field == kDocumentIdField ? Value(doc.path()) : doc.get(o.field));
    return c;
}

Query Query::startAt(const DocumentSnapshot& doc) const {
    Query q = *this;
    q.spec_.startAt = cursorFrom(doc, true);
    return q;
}

Query Query::startAfter(const DocumentSnapshot& doc) const {
    Query q = *this;
    q.spec_.startAt = cursorFrom(doc, false);
    return q;
}

Query Query::endAt(const DocumentSnapshot& doc) const {
    Query q = *this;
    q.spec_.endAt = cursorFrom(doc, true);
    return q;
}

Query Query::endBefore(const DocumentSnapshot& doc) const {
    Query q = *this;
    q.spec_.endAt = cursorFrom(doc, false);
    return q;
}

QCoro::Task<QuerySnapshot> Query::get(Source source) const {
    co_return co_await client_->getQuery(spec_, source);
}

QCoro::Task<AggregateSnapshot> Query::count() const {
    // A named local keeps the braced temporary out of the co_await, which matters on gcc 12 as
    // noted in DocumentReference::set.
    std::vector<AggregateField> fields;
    fields.push_back(AggregateField{AggregateField::Kind::Count, QString(), QString()});
    co_return co_await client_->aggregate(spec_, std::move(fields));
}

QCoro::Task<AggregateSnapshot> Query::aggregate(std::vector<AggregateField> fields) const {
    co_return co_await client_->aggregate(spec_, std::move(fields));
}

ListenerRegistration Query::addSnapshotListener(QueryCallback onNext, ErrorCallback onError,
                                                MetadataChanges changes) const {
    const ListenerId id = client_->listenQuery(spec_, changes, std::move(onNext), std::move(onError));
    return ListenerRegistration(client_, id);
}

ListenerRegistration Query::addChangeListener(QueryCallback onChanges, ErrorCallback onError) const {
    const ListenerId id = client_->listenQueryChanges(spec_, std::move(onChanges), std::move(onError));
    return ListenerRegistration(client_, id);
}

namespace {
// Uses push_back because a braced list would copy the write: the elements of an initializer list
// are const and cannot be moved from.
std::vector<Write> single(Write w) {
    std::vector<Write> v;
    v.push_back(std::move(w));
    return v;
}
}  // namespace

// ---- DocumentReference ------------------------------------------------------------------------

CollectionReference DocumentReference::parent() const {
    // Drops the last segment: users/bob/posts/p1 gives users/bob/posts.
    return CollectionReference(client_, path_.section(QLatin1Char('/'), 0, -2));
}

CollectionReference DocumentReference::collection(const QString& subPath) const {
    return CollectionReference(client_, path_ + QLatin1Char('/') + subPath);
}

QCoro::Task<DocumentSnapshot> DocumentReference::get(Source source) const {
    co_return co_await client_->getDocument(path_, source);
}

QCoro::Task<void> DocumentReference::set(const Map& data, const SetOptions& options) const {
    // Built outside the co_await: gcc 12 destroys braced temporaries inside it twice.
    auto writes = single(Write{Write::Kind::Set, path_, data, options});
    // Each call makes an operation id of its own, so setting the same data twice is two
    // operations. A WriteBatch keeps its id instead.
    co_await client_->commit(std::move(writes), newOperationId());
}

QCoro::Task<void> DocumentReference::create(const Map& data) const {
    // Built outside the co_await: gcc 12 destroys braced temporaries inside it twice.
    auto writes = single(Write{Write::Kind::Create, path_, data, {}});
    co_await client_->commit(std::move(writes), newOperationId());
}

QCoro::Task<void> DocumentReference::update(const Map& fields) const {
    // Built outside the co_await: gcc 12 destroys braced temporaries inside it twice.
    auto writes = single(Write{Write::Kind::Update, path_, fields, {}});
    co_await client_->commit(std::move(writes), newOperationId());
}

QCoro::Task<void> DocumentReference::remove() const {
    // Built outside the co_await: gcc 12 destroys braced temporaries inside it twice.
    auto writes = single(Write{Write::Kind::Delete, path_, {}, {}});
    co_await client_->commit(std::move(writes), newOperationId());
}

ListenerRegistration DocumentReference::addSnapshotListener(DocumentCallback onNext, ErrorCallback onError,
                                                            MetadataChanges changes) const {
    const ListenerId id = client_->listenDocument(path_, changes, std::move(onNext), std::move(onError));
    return ListenerRegistration(client_, id);
}

// ---- CollectionReference ----------------------------------------------------------------------

CollectionReference::CollectionReference(std::shared_ptr<Client> client, QString path) {
    client_ = std::move(client);
    // Only the path is set; filters, orders, limit and cursors keep the defaults of QuerySpec
    // until a builder adds them to a copy.
    spec_.collectionPath = std::move(path);
}

DocumentReference CollectionReference::doc() const { return doc(newDocumentId()); }

DocumentReference CollectionReference::doc(const QString& id) const {
    // "a/b/c" would land in a sub-collection the caller never named.
    paths::checkId(id);
    return DocumentReference(client_, path() + QLatin1Char('/') + id);
}

QCoro::Task<DocumentReference> CollectionReference::add(const Map& data) const {
    // The reference lives in the coroutine's frame, so it outlasts the write that runs on it. The
    // caller gets it only after the commit has succeeded; if that fails, the generated id is lost
    // with the exception.
    DocumentReference ref = doc();
    co_await ref.set(data);
    co_return ref;
}

// ---- WriteBatch -------------------------------------------------------------------------------

WriteBatch& WriteBatch::set(const DocumentReference& ref, const Map& data, const SetOptions& options) {
    writes_.push_back(Write{Write::Kind::Set, ref.path(), data, options});
    return *this;
}

WriteBatch& WriteBatch::create(const DocumentReference& ref, const Map& data) {
    writes_.push_back(Write{Write::Kind::Create, ref.path(), data, {}});
    return *this;
}

WriteBatch& WriteBatch::update(const DocumentReference& ref, const Map& fields) {
    writes_.push_back(Write{Write::Kind::Update, ref.path(), fields, {}});
    return *this;
}

WriteBatch& WriteBatch::remove(const DocumentReference& ref) {
    writes_.push_back(Write{Write::Kind::Delete, ref.path(), {}, {}});
    return *this;
}

QCoro::Task<void> WriteBatch::commit() {
    // The size is checked here and not as writes are added, so an oversized batch fails as a whole
    // before anything is sent. Exactly kMaxWrites still passes.
    if (writes_.size() > size_t(kMaxWrites))
        throw Error(Code::InvalidArgument,
                    QStringLiteral("A batch holds at most %1 writes, not %2").arg(kMaxWrites).arg(writes_.size()));
    // Made at the first commit and kept in the batch, so committing again after a failure sends
    // the same id. This is also why the id is copied below and not moved out of the member.
    if (operationId_.isEmpty()) operationId_ = newOperationId();
    // Copy the writes: the batch may be destroyed while the commit is still running.
    auto client = client_;
    auto writes = writes_;
    auto opId = operationId_;
    co_await client->commit(std::move(writes), std::move(opId));
}

// ---- Database ---------------------------------------------------------------------------------

Query Database::collectionGroup(const QString& collectionId) const {
    QuerySpec spec;
    // With collectionGroup set, collectionPath holds a bare collection id and not a path, so
    // whoever reads the spec must look at the flag first.
    spec.collectionPath = collectionId;
    spec.collectionGroup = true;
    return Query(client_, spec);
}

QCoro::Task<void> Database::runTransaction(std::function<QCoro::Task<void>(Transaction&)> body,
                                           int maxAttempts) const {
    co_await client_->runTransaction(std::move(body), maxAttempts);
}

}  // namespace docdb
