#pragma once

#include "docdb/local_client.h"

#include <QHash>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

// The device's store in a shared deployment: its documents are the local view (what the server
// last said, with the device's unsent writes applied on top), beside them the outbox of unsent
// batches and, for each document with unsent writes, the server's version to roll back to.
// Every change of the three is one durable commit of the store, so that a crash at any point
// leaves a view that matches its outbox.
namespace docdb::remote {

struct OutboxEntry {
    qint64 number = 0;  // the order batches go out in
    QString operationId;
    std::vector<Write> writes;
    int attempts = 0;
    qsizetype bytes = 0;  // its writes in the wire form, about what sending them costs
};

// A batch the server refused, kept on the device with its reason until a person retries it or
// lets it go: the device had already shown it as saved.
struct RefusedBatch {
    qint64 number = 0;  // its place in the outbox it left, which also names it here
    QString operationId;
    std::vector<Write> writes;
    QString code;     // the server's error code ("already-exists", "permission-denied", ...)
    QString message;  // and its text
    qint64 refusedAtMs = 0;
};

// A document as the server has it (nullopt: absent).
struct ServerDocument {
    QString path;
    std::optional<Map> data;
    // The sequence of its last change on the server (0: not known); an answer older than
    // what the device has seen of the document is left out.
    qint64 version = 0;
};

class DeviceCache {
public:
    // Reads the outbox and the kept server versions back after a restart.
    explicit DeviceCache(std::shared_ptr<LocalClient> store);

    LocalClient& view() { return *store_; }
    const std::shared_ptr<LocalClient>& store() const { return store_; }
    const std::deque<OutboxEntry>& outbox() const { return outbox_; }
    bool hasPendingWrites(const QString& path) const { return pending_.value(path) > 0; }
    QStringList pendingPaths() const { return pending_.keys(); }

    // Applies the writes to the view and queues them, in one commit; throws as a commit of the
    // store does (then nothing is queued).
    const OutboxEntry& enqueue(std::vector<Write> writes, QString operationId);
    // The server's documents: the view shows them, with the unsent writes on top. With a
    // sequence, the feed's place is kept in the same commit. A deletion of a document the
    // device never held changes nothing.
    void applyServer(const std::vector<ServerDocument>& docs, std::optional<qint64> feedSequence = std::nullopt);
    // The first batches were applied by the server, in one answer; docs are the documents they
    // wrote as it answered after the last of them. Returns the paths of the batches.
    QStringList acknowledge(const std::vector<ServerDocument>& docs, int batches = 1);
    // The first batch was refused: its writes leave the view. Returns the paths of the batch.
    // With a reason, it is kept among the refused batches in the same commit.
    QStringList rollBack(const std::optional<Error>& keepAs = std::nullopt, qint64 atMs = 0);
    const std::deque<RefusedBatch>& refused() const { return refused_; }
    // A refused batch queued again at the end of the outbox under a new operation id, leaving the
    // refused ones in the same commit. False when no refused batch has that number.
    bool requeueRefused(qint64 number);
    // A refused batch let go by a person who saw it. False when none has that number.
    bool discardRefused(qint64 number);
    void countAttempt();

    // Where the live feed goes on from; nullopt before its first start.
    std::optional<qint64> feedSequence() const { return feedSequence_; }
    void setFeedSequence(qint64 sequence) { applyServer({}, sequence); }

    // The collections of the bookkeeping, never the application's.
    static bool isBookkeeping(const QString& collectionPath);

private:
    std::optional<Map> viewOf(const QString& path);
    // base with every queued write on path applied in order.
    std::optional<Map> overlay(const QString& path, std::optional<Map> base) const;
    void setView(std::vector<Write>& out, const QString& path, const std::optional<Map>& next);
    void baseWrite(std::vector<Write>& out, const QString& path, const std::optional<Map>& base);
    void removeBase(std::vector<Write>& out, const QString& path);
    QByteArray readParts(const QString& owner, int count);
    int partsOf(const OutboxEntry& e) const;
    // The batches taken off the outbox together: their records go, and each path they wrote
    // stands on the server's document (or, without one, on the kept one) with what is still
    // queued on top.
    void settle(const std::vector<OutboxEntry>& done, const QHash<QString, std::optional<Map>>& server, std::vector<Write>& out);
    void indexWrites(const OutboxEntry& e);
    // Takes the first batch off the outbox and its writes off the index.
    OutboxEntry popFront();
    std::vector<OutboxEntry> popFront(int batches);

    std::shared_ptr<LocalClient> store_;
    const OutboxEntry& enqueueWith(std::vector<Write> writes, QString operationId, std::vector<Write> also);
    void removeRefused(std::vector<Write>& out, const RefusedBatch& r);

    std::deque<OutboxEntry> outbox_;
    std::deque<RefusedBatch> refused_;
    qint64 nextNumber_ = 1;
    QHash<QString, int> pending_;                     // path -> queued batches writing it
    // path -> its queued writes in order (into outbox_'s entries, which a deque never moves), so
    // that showing a document costs its own writes, not the whole outbox.
    QHash<QString, std::deque<const Write*>> writesOn_;
    QHash<QString, std::optional<Map>> bases_;        // path -> the server's document under them
    QHash<QString, qint64> seen_;                     // path -> newest server version applied
    QHash<QString, int> baseParts_;                   // path -> parts its kept document is stored in
    std::optional<qint64> feedSequence_;
};

}  // namespace docdb::remote
