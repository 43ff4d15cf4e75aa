#pragma once

#include "docdb/database.h"
#include "errors/error.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class WriteGuardService;

// The write path and the tolerant read path every screen goes through. Writes never wait on
// the network: the database client applies them to its local cache at once and sends them
// when it can. Reads fall back from the server to the cache and, when the cache has never seen
// the data, to the first snapshot of a live listener.

// Failed on its time limit (a bounded wait or the local view's first snapshot); its code is
// "deadline-exceeded", like the database's own time-outs.
class TimeoutError : public dorvik::Error {
public:
    explicit TimeoutError(const QString& what)
        : dorvik::Error(dorvik::Code::DeadlineExceeded, dorvik::kUnknownErrorKey, what) {}
};

namespace offline_safe {
inline constexpr int kBatchWaitMs = 1200;
inline constexpr int kLocalViewWaitMs = 800;
}  // namespace offline_safe

// Starts task and lets it run on by itself; its outcome is never raised. onError, when given,
// is told about a failure (on the event loop, whenever it comes). Every task started without
// being awaited goes through here, never through a discarded call.
void runInBackground(QCoro::Task<void> task, std::function<void(std::exception_ptr)> onError = {});
// An onError that logs the failure with what names the task.
std::function<void(std::exception_ptr)> logBackgroundFailure(QString what);

// Single-document writes: handed to the database client in call order, returning at once. A
// later refusal by the server is never raised to the caller but is reported to the
// connectivity guard, so the indicator shows it instead of the write passing for saved. An
// added reference has an id made by the client.
void guardedSet(WriteGuardService& guard, const docdb::DocumentReference& ref, const docdb::Map& data,
                std::optional<docdb::SetOptions> options = {});
void guardedUpdate(WriteGuardService& guard, const docdb::DocumentReference& ref, const docdb::Map& patch);
void guardedDelete(WriteGuardService& guard, const docdb::DocumentReference& ref);
docdb::DocumentReference guardedAdd(WriteGuardService& guard, const docdb::CollectionReference& collection,
                                    const docdb::Map& data);

// Yes when the batch committed within 1,200 ms or is still pending then (a later failure is
// reported to the guard with label, else its text); no when it failed within that time
// (also reported). A batch still pending then tells the guard the server is away; while it
// is, a batch that the client does not settle at once is not waited for.
QCoro::Task<bool> commitBatchOfflineSafe(WriteGuardService& guard, docdb::WriteBatch batch, QString label = {});
// Why a batch failed within its wait; empty when it committed or is still pending.
struct BatchRefusal {
    std::exception_ptr error;
    explicit operator bool() const { return bool(error); }
};
// The same, telling why.
QCoro::Task<BatchRefusal> commitBatchOfflineSafeRefusal(WriteGuardService& guard, docdb::WriteBatch batch, QString label);

// Offline: the cache; otherwise the server, then the cache. A query refused for permission on
// the server raises that error; a document read falls back to the cache for every failure.
// After a cache miss: the local view's first snapshot, or TimeoutError after 800 ms.
QCoro::Task<docdb::QuerySnapshot> getQueryOfflineSafe(WriteGuardService& guard, docdb::Query query);
QCoro::Task<docdb::DocumentSnapshot> getDocOfflineSafe(WriteGuardService& guard, docdb::DocumentReference ref);
// Documents of one database read together (one read of the embedded engine), in their order.
// Should that read fail, each is read by getDocOfflineSafe, with its fallbacks and errors.
QCoro::Task<std::vector<docdb::DocumentSnapshot>> getDocsOfflineSafe(WriteGuardService& guard,
                                                                      std::vector<docdb::DocumentReference> refs);

// A time-out (TimeoutError or "deadline-exceeded"), an "unavailable" database error, or an
// error whose text says the cache could not serve the document(s).
bool isFirestoreCacheMiss(const std::exception& error);
bool isFirestoreCacheMiss(const std::exception_ptr& error);

// Server and cache (Source::Default) while the guard is online, else cache only.
docdb::Source firestoreReadOptions(const WriteGuardService& guard);

// Counts: while the guard is online, or always when the database is the embedded engine,
// which answers them itself. Sums: only from the embedded engine (the cloud client's callers
// add up loaded records themselves).
bool canUseFirestoreAggregates(const WriteGuardService& guard, const docdb::Database& db);
bool canUseFirestoreSumAggregates(const docdb::Database& db);

// Absent when sums are asked of a client that does not answer them locally, when the guard is
// not online and the client does not answer locally, or when the aggregate fails; callers then
// compute the figure from a normal read.
QCoro::Task<std::optional<docdb::AggregateSnapshot>> getFirestoreAggregateOnline(
    const WriteGuardService& guard, docdb::Query query, std::vector<docdb::AggregateField> fields,
    bool requireSumSupport = false);
