/*
 * Gives callers the handles of the document database: queries, references to documents and
 * collections, write batches and listener registrations. A handle pairs the client with what it
 * names, be it a path, a query spec or a list of writes, and its asynchronous methods return tasks
 * to await. Query's building methods are const and return another Query, so one base query can be
 * kept and refined in several ways. Database hands out the handles with its own client in them,
 * and a CollectionReference is itself a Query over its collection, so filters chain straight from
 * it.
 */
#pragma once

#include "docdb/client.h"

#include <memory>

namespace docdb {

class Database;
class CollectionReference;
class DocumentReference;

// Removes its listener when remove() is called; copies share the same registration.
// Destroying the handle does not remove the listener (as with the cloud client): owners keep
// their registrations and cancel them on dispose.
class ListenerRegistration {
public:
    ListenerRegistration() = default;
    ListenerRegistration(std::weak_ptr<Client> client, ListenerId id)
        : client_(std::move(client)), id_(id) {}
    void remove();
    // Answers from this handle's own id alone. Each copy holds an id of its own, so a remove() on
    // one copy does not change what another copy reports here.
    bool isActive() const { return id_ != 0; }

private:
    // Held weakly: a registration kept by its owner does not keep the client alive.
    std::weak_ptr<Client> client_;
    // Zero stands for no registration, which is why a default-made handle is inactive.
    ListenerId id_ = 0;
};

class Query {
public:
    Query() = default;
    // The client and spec are stored as given, with no check here.
    Query(std::shared_ptr<Client> client, QuerySpec spec) : client_(std::move(client)), spec_(std::move(spec)) {}

    Query where(const QString& field, Filter::Op op, const Value& value) const;
    // The named filters down to whereNotIn all come through where(field, op, value), so a rule
    // added there holds for each of them.
    Query whereEqualTo(const QString& field, const Value& value) const { return where(field, Filter::Op::Eq, value); }
    Query whereNotEqualTo(const QString& f, const Value& v) const { return where(f, Filter::Op::Ne, v); }
    Query whereLessThan(const QString& f, const Value& v) const { return where(f, Filter::Op::Lt, v); }
    Query whereLessThanOrEqualTo(const QString& f, const Value& v) const { return where(f, Filter::Op::Le, v); }
    Query whereGreaterThan(const QString& f, const Value& v) const { return where(f, Filter::Op::Gt, v); }
    Query whereGreaterThanOrEqualTo(const QString& f, const Value& v) const { return where(f, Filter::Op::Ge, v); }
    Query whereArrayContains(const QString& f, const Value& v) const { return where(f, Filter::Op::ArrayContains, v); }
    // A filter takes a single Value as its operand, so the list is wrapped into one. The same goes
    // for whereIn and whereNotIn.
    Query whereArrayContainsAny(const QString& f, const Array& v) const { return where(f, Filter::Op::ArrayContainsAny, Value(v)); }
    Query whereIn(const QString& f, const Array& v) const { return where(f, Filter::Op::In, Value(v)); }
    Query whereNotIn(const QString& f, const Array& v) const { return where(f, Filter::Op::NotIn, Value(v)); }
    // The path travels as text with its keys quoted where needed: the segments "a" and "b.c"
    // arrive as "a.`b.c`", so the dot inside the second key is not read as a step into a map.
    Query where(const FieldPath& field, Filter::Op op, const Value& value) const {
        return where(field.toString(), op, value);
    }

    Query orderBy(const QString& field, bool descending = false) const;
    // Uses the same quoted text as where(), so that a filter and an ordering on one field name it
    // alike.
    Query orderBy(const FieldPath& field, bool descending = false) const { return orderBy(field.toString(), descending); }
    Query limit(qint64 n) const;
    Query limitToLast(qint64 n) const;
    Query startAt(const std::vector<Value>& values) const;
    Query startAfter(const std::vector<Value>& values) const;
    Query endAt(const std::vector<Value>& values) const;
    Query endBefore(const std::vector<Value>& values) const;
    // Cursors from a snapshot take its values in the order the results come in: the order-by
    // fields, an inequality field not ordered explicitly, then its path.
    Query startAt(const DocumentSnapshot& doc) const;
    Query startAfter(const DocumentSnapshot& doc) const;
    Query endAt(const DocumentSnapshot& doc) const;
    Query endBefore(const DocumentSnapshot& doc) const;

    QCoro::Task<QuerySnapshot> get(Source source = Source::Default) const;
    QCoro::Task<AggregateSnapshot> count() const;
    QCoro::Task<AggregateSnapshot> aggregate(std::vector<AggregateField> fields) const;
    ListenerRegistration addSnapshotListener(QueryCallback onNext, ErrorCallback onError = {},
                                             MetadataChanges changes = MetadataChanges::Exclude) const;
    // The documents that come, change or leave after registration, never the whole result (see
    // Client::listenQueryChanges).
    ListenerRegistration addChangeListener(QueryCallback onChanges, ErrorCallback onError = {}) const;

    const QuerySpec& spec() const { return spec_; }
    const std::shared_ptr<Client>& client() const { return client_; }

protected:
    Cursor cursorFrom(const DocumentSnapshot& doc, bool inclusive) const;

    // Protected rather than private because CollectionReference reads its path out of spec_.
    std::shared_ptr<Client> client_;
    QuerySpec spec_;
};

// Names a document by its client and full path. Holding a reference says nothing of whether the
// document exists.
class DocumentReference {
public:
    DocumentReference() = default;
    // Takes the path as it stands; a malformed one is not refused at this point.
    DocumentReference(std::shared_ptr<Client> client, QString path)
        : client_(std::move(client)), path_(std::move(path)) {}

    const QString& path() const { return path_; }
    // The text after the last slash: "shops/s1" gives "s1". A path without a slash comes back
    // whole.
    QString id() const { return path_.section(QLatin1Char('/'), -1); }
    CollectionReference parent() const;
    CollectionReference collection(const QString& subPath) const;
    // Tests that a client and some path are set, not that the path is well formed or the document
    // present.
    bool isValid() const { return client_ && !path_.isEmpty(); }

    QCoro::Task<DocumentSnapshot> get(Source source = Source::Default) const;
    QCoro::Task<void> set(const Map& data, const SetOptions& options = {}) const;
    // Fails with "already-exists" when the document exists.
    QCoro::Task<void> create(const Map& data) const;
    // Fails with "not-found" when the document does not exist.
    QCoro::Task<void> update(const Map& fields) const;
    QCoro::Task<void> remove() const;
    ListenerRegistration addSnapshotListener(DocumentCallback onNext, ErrorCallback onError = {},
                                             MetadataChanges changes = MetadataChanges::Exclude) const;

    const std::shared_ptr<Client>& client() const { return client_; }
    friend bool operator==(const DocumentReference& a, const DocumentReference& b) {
        // Clients are compared as pointers: the same path reached through two Client objects makes
        // two different references.
        return a.path_ == b.path_ && a.client_ == b.client_;
    }

private:
    std::shared_ptr<Client> client_;
    QString path_;
};

// Adds no fields to Query: the path lives in the inherited spec, so the reference and the query it
// runs cannot name different collections. Copying one into a plain Query therefore loses no state.
class CollectionReference : public Query {
public:
    CollectionReference() = default;
    CollectionReference(std::shared_ptr<Client> client, QString path);

    const QString& path() const { return spec_.collectionPath; }
    QString id() const { return path().section(QLatin1Char('/'), -1); }
    // A new reference with a client-made id; no I/O.
    DocumentReference doc() const;
    // Throws "invalid-argument" for an id that is not one valid segment.
    DocumentReference doc(const QString& id) const;
    QCoro::Task<DocumentReference> add(const Map& data) const;
};

// Up to 500 writes applied atomically.
class WriteBatch {
public:
    static constexpr int kMaxWrites = 500;
    explicit WriteBatch(std::shared_ptr<Client> client) : client_(std::move(client)) {}

    // The methods that queue a write return a WriteBatch reference for chaining; the writes wait
    // in writes_ until commit().
    WriteBatch& set(const DocumentReference& ref, const Map& data, const SetOptions& options = {});
    WriteBatch& update(const DocumentReference& ref, const Map& fields);
    WriteBatch& remove(const DocumentReference& ref);
    // Fails the whole batch with "already-exists" when the document exists.
    WriteBatch& create(const DocumentReference& ref, const Map& data);
    int size() const { return int(writes_.size()); }
    const std::vector<Write>& writes() const { return writes_; }

    // Throws "invalid-argument" past 500 writes. A batch is committed once.
    QCoro::Task<void> commit();

private:
    std::shared_ptr<Client> client_;
    std::vector<Write> writes_;
    QString operationId_;
};

class Database {
public:
    // Holds no state but the client, so copies of a Database are interchangeable.
    explicit Database(std::shared_ptr<Client> client) : client_(std::move(client)) {}

    // Makes a new reference at each call; two calls with one path give separate objects that share
    // the client.
    CollectionReference collection(const QString& path) const { return CollectionReference(client_, path); }
    DocumentReference doc(const QString& path) const { return DocumentReference(client_, path); }
    Query collectionGroup(const QString& collectionId) const;
    // Each call starts an empty batch, unrelated to those handed out before.
    WriteBatch batch() const { return WriteBatch(client_); }
    QCoro::Task<void> runTransaction(std::function<QCoro::Task<void>(Transaction&)> body,
                                     int maxAttempts = 5) const;
    // Both network switches go straight through client_, so the Database must have been made with
    // a client.
    QCoro::Task<void> enableNetwork() const { return client_->enableNetwork(); }
    QCoro::Task<void> disableNetwork() const { return client_->disableNetwork(); }

    const std::shared_ptr<Client>& client() const { return client_; }

private:
    std::shared_ptr<Client> client_;
};

}  // namespace docdb
