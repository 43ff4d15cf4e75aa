#pragma once

#include "docdb/types.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

namespace docdb {

class Transaction;

using ListenerId = quint64;
using DocumentCallback = std::function<void(const DocumentSnapshot&)>;
using QueryCallback = std::function<void(const QuerySnapshot&)>;
using ErrorCallback = std::function<void(const Error&)>;

// The seam under the public references: the embedded SQLite engine implements it today, a
// shared deployment (remote server, local cache and outbox) later, and tests wrap it in a fake
// with programmable latency and failures. Every task may throw docdb::Error.
class Client {
public:
    virtual ~Client() = default;

    virtual QCoro::Task<DocumentSnapshot> getDocument(QString path, Source source) = 0;
    // The documents at these paths, in their order. The embedded engine reads them in one
    // statement, so they come from one moment of the store; the default reads them one by one
    // through getDocument (a wrapper that watches reads sees each).
    virtual QCoro::Task<std::vector<DocumentSnapshot>> getDocuments(std::vector<QString> paths, Source source);
    virtual QCoro::Task<QuerySnapshot> getQuery(QuerySpec query, Source source) = 0;
    virtual QCoro::Task<AggregateSnapshot> aggregate(QuerySpec query,
                                                     std::vector<AggregateField> fields) = 0;

    // Applies all writes atomically. The operation id is made by the caller's device; a commit
    // replayed with an id already applied is acknowledged without being applied again.
    virtual QCoro::Task<void> commit(std::vector<Write> writes, QString operationId) = 0;

    // Runs body against a consistent view, committing its writes only if nothing it read has
    // changed meanwhile; otherwise runs it again, up to maxAttempts, then fails with "aborted".
    virtual QCoro::Task<void> runTransaction(std::function<QCoro::Task<void>(Transaction&)> body,
                                             int maxAttempts) = 0;

    // Listeners are called on the Qt event loop of the thread that registered them. The first
    // call comes from local state, soon after registration, never from inside this call.
    virtual ListenerId listenDocument(QString path, MetadataChanges changes,
                                      DocumentCallback onNext, ErrorCallback onError) = 0;
    virtual ListenerId listenQuery(QuerySpec query, MetadataChanges changes, QueryCallback onNext,
                                   ErrorCallback onError) = 0;
    virtual void removeListener(ListenerId id) = 0;
    // Only what changes after registration: each call's docChanges are the documents that came
    // into the query, changed in it or left it since the last call, and its docs are empty. A
    // screen that keeps its own tally of a large result follows it this way without a full
    // snapshot on every commit. The default follows the whole query and hands on its changes.
    virtual ListenerId listenQueryChanges(QuerySpec query, QueryCallback onChanges, ErrorCallback onError);

    // Whether counts and sums are answered here, from local data, whatever the network does
    // (the embedded engine); a cloud client asks its server.
    virtual bool answersAggregatesLocally() const { return false; }

    // The change log after a sequence number, for services that catch up after a restart.
    // Throws "out-of-range" when entries after that number were pruned (read the collections
    // again), "unimplemented" from a client without a change log.
    virtual QCoro::Task<ChangeLogPage> readChanges(ChangeLogQuery query);
    // The change logs readChanges reads by name (ChangeLogQuery::log): the shared one ("")
    // where the store keeps one.
    virtual QCoro::Task<QStringList> changeLogs();

    virtual QCoro::Task<void> enableNetwork() = 0;
    virtual QCoro::Task<void> disableNetwork() = 0;
};

// What a transaction body sees: reads go through the client's view, writes are collected and
// committed together when the body returns.
class Transaction {
public:
    using Reader = std::function<QCoro::Task<DocumentSnapshot>(QString path)>;
    explicit Transaction(Reader reader) : reader_(std::move(reader)) {}

    QCoro::Task<DocumentSnapshot> get(const QString& documentPath);
    Transaction& set(const QString& documentPath, const Map& data, const SetOptions& options = {});
    Transaction& update(const QString& documentPath, const Map& fields);
    Transaction& remove(const QString& documentPath);
    // Fails the commit with "already-exists" when the document exists by then.
    Transaction& create(const QString& documentPath, const Map& data);
    // Queues prepared writes (a write batch's content) to commit with the transaction's own.
    Transaction& queue(const std::vector<Write>& writes);

    const std::vector<Write>& writes() const { return writes_; }
    bool hasWrites() const { return !writes_.empty(); }

private:
    Reader reader_;
    std::vector<Write> writes_;
};

// A client-made random id of 20 letters and digits, as the cloud service makes them.
QString newDocumentId();
// A unique id for one write operation (batch, single write or transaction commit).
QString newOperationId();

}  // namespace docdb
