#include "foundation/offline_safe.h"

#include "foundation/batch_outcome.h"
#include "foundation/bounded_wait.h"
#include "foundation/write_guard_service.h"

#include <QDebug>
#include <QPointer>

namespace {

// A refused single write reaches the indicator; without a label the error's text is shown.
// The guard lives as long as the process or the test that made it.
std::function<void(std::exception_ptr)> reportLateRefusal(WriteGuardService& writeGuard) {
    QPointer<WriteGuardService> guard(&writeGuard);
    return [guard](std::exception_ptr error) {
        if (error && guard) guard->reportWriteError(QString(), error);
    };
}

[[noreturn]] void rethrow(const std::exception_ptr& error) { std::rethrow_exception(error); }

// The local view: a live listener's first snapshot, or TimeoutError after 800 ms.
template <typename Snapshot, typename Listen>
QCoro::Task<Snapshot> firstSnapshot(Listen listen, QString what, platform::Clock& clock) {
    auto outcome = BoundedOutcome::create();
    auto first = std::make_shared<std::optional<Snapshot>>();
    docdb::ListenerRegistration reg = listen(
        [outcome, first](const Snapshot& s) {
            if (outcome->settled()) return;
            *first = s;
            outcome->succeed();
        },
        [outcome](const docdb::Error& e) { outcome->fail(std::make_exception_ptr(e)); });
    const bool inTime = co_await BoundedOutcome::waitFor(outcome, offline_safe::kLocalViewWaitMs, clock);
    reg.remove();
    if (!inTime) throw TimeoutError(QStringLiteral("No local snapshot of %1 within %2 ms").arg(what).arg(offline_safe::kLocalViewWaitMs));
    if (outcome->error()) rethrow(outcome->error());
    co_return std::move(**first);
}

// The listen functions are named locals: gcc 12 mishandles a capturing lambda temporary
// inside a co_await expression.
QCoro::Task<docdb::QuerySnapshot> localView(docdb::Query q, platform::Clock& clock) {
    auto listen = [q](docdb::QueryCallback next, docdb::ErrorCallback err) {
        return q.addSnapshotListener(std::move(next), std::move(err));
    };
    co_return co_await firstSnapshot<docdb::QuerySnapshot>(std::move(listen), q.spec().collectionPath, clock);
}

QCoro::Task<docdb::DocumentSnapshot> localView(docdb::DocumentReference ref, platform::Clock& clock) {
    auto listen = [ref](docdb::DocumentCallback next, docdb::ErrorCallback err) {
        return ref.addSnapshotListener(std::move(next), std::move(err));
    };
    co_return co_await firstSnapshot<docdb::DocumentSnapshot>(std::move(listen), ref.path(), clock);
}

// The outcome of a task as a value. Exceptions never cross a co_await on a temporary task
// inside a try block: gcc 12 then destroys that temporary twice.
template <typename T>
struct Attempt {
    std::optional<T> value;
    std::exception_ptr error;
};
template <typename T>
QCoro::Task<Attempt<T>> attempt(QCoro::Task<T> task) {
    Attempt<T> a;
    try {
        T v = co_await task;
        a.value.emplace(std::move(v));
    } catch (...) {
        a.error = std::current_exception();
    }
    co_return a;
}

// Cache read, then the local view after a cache miss; any other error goes to the caller.
template <typename Target>
auto readCacheThenLocalView(Target target, platform::Clock& clock) -> decltype(target.get(docdb::Source::Cache)) {
    auto cached = co_await attempt(target.get(docdb::Source::Cache));
    if (cached.value) co_return std::move(*cached.value);
    if (!isFirestoreCacheMiss(cached.error)) rethrow(cached.error);
    co_return co_await localView(target, clock);
}

template <typename Target>
auto readOfflineSafe(WriteGuardService& guard, Target target, bool permissionDeniedFallsBack)
    -> decltype(target.get(docdb::Source::Cache)) {
    if (guard.isOffline()) co_return co_await readCacheThenLocalView(target, guard.clock());
    auto served = co_await attempt(target.get(docdb::Source::Default));
    if (served.value) co_return std::move(*served.value);
    if (!permissionDeniedFallsBack && dorvik::hasCode(served.error, docdb::Code::PermissionDenied)) rethrow(served.error);
    co_return co_await readCacheThenLocalView(target, guard.clock());
}

}  // namespace

void runInBackground(QCoro::Task<void> task, std::function<void(std::exception_ptr)> onError) {
    auto outcome = BoundedOutcome::create();
    outcome->onLateOutcome = [onError = std::move(onError)](std::exception_ptr e) {
        if (e && onError) onError(e);
    };
    outcome->detach();
    BoundedOutcome::watch(outcome, std::move(task));
}

std::function<void(std::exception_ptr)> logBackgroundFailure(QString what) {
    return [what = std::move(what)](std::exception_ptr e) {
        qWarning().noquote() << what << "failed:" << WriteGuardService::errorText(e);
    };
}

void guardedSet(WriteGuardService& guard, const docdb::DocumentReference& ref, const docdb::Map& data,
                std::optional<docdb::SetOptions> options) {
    runInBackground(ref.set(data, options.value_or(docdb::SetOptions{})), reportLateRefusal(guard));
}

void guardedUpdate(WriteGuardService& guard, const docdb::DocumentReference& ref, const docdb::Map& patch) {
    runInBackground(ref.update(patch), reportLateRefusal(guard));
}

void guardedDelete(WriteGuardService& guard, const docdb::DocumentReference& ref) {
    runInBackground(ref.remove(), reportLateRefusal(guard));
}

docdb::DocumentReference guardedAdd(WriteGuardService& guard, const docdb::CollectionReference& collection,
                                    const docdb::Map& data) {
    docdb::DocumentReference ref = collection.doc();
    runInBackground(ref.set(data), reportLateRefusal(guard));
    return ref;
}

QCoro::Task<bool> commitBatchOfflineSafe(WriteGuardService& writeGuard, docdb::WriteBatch batch, QString label) {
    const BatchRefusal refused = co_await commitBatchOfflineSafeRefusal(writeGuard, std::move(batch), std::move(label));
    co_return !refused;
}

QCoro::Task<BatchRefusal> commitBatchOfflineSafeRefusal(WriteGuardService& writeGuard, docdb::WriteBatch batch,
                                                        QString label) {
    const BatchResult result = co_await commitBatchOfflineSafeOutcome(writeGuard, std::move(batch), std::move(label));
    co_return BatchRefusal{result.error};
}

QCoro::Task<BatchResult> commitBatchOfflineSafeOutcome(WriteGuardService& writeGuard, docdb::WriteBatch batch,
                                                       QString label) {
    // The guard lives as long as the process or the test that made it; a late outcome after it
    // went has nobody left to tell.
    QPointer<WriteGuardService> guard(&writeGuard);
    auto outcome = BoundedOutcome::create();
    outcome->onLateOutcome = [label, guard](std::exception_ptr e) {
        if (!guard) return;
        if (e) guard->reportWriteError(label, e);
        else guard->reportServerAnswered();
    };
    std::exception_ptr startError;
    try {
        BoundedOutcome::watch(outcome, batch.commit());
    } catch (...) {
        startError = std::current_exception();
    }
    if (startError) outcome->fail(startError);
    // With the server away, a batch the client did not settle at once is applied locally and
    // goes when it can: waiting for it would only hold the cashier.
    if (writeGuard.isServerAway() && !outcome->settled()) {
        outcome->detach();
        co_return BatchResult{BatchOutcome::pending, {}};
    }
    const bool inTime = co_await BoundedOutcome::waitFor(outcome, offline_safe::kBatchWaitMs, writeGuard.clock());
    if (!inTime) {
        if (guard) guard->reportServerAway();
        co_return BatchResult{BatchOutcome::pending, {}};  // applied to the local cache; goes to the server when it can
    }
    if (outcome->error()) {
        if (guard) guard->reportWriteError(label, outcome->error());
        co_return BatchResult{BatchOutcome::refused, outcome->error()};
    }
    co_return BatchResult{};
}

QCoro::Task<docdb::QuerySnapshot> getQueryOfflineSafe(WriteGuardService& guard, docdb::Query query) {
    co_return co_await readOfflineSafe(guard, std::move(query), false);
}

QCoro::Task<docdb::DocumentSnapshot> getDocOfflineSafe(WriteGuardService& guard, docdb::DocumentReference ref) {
    co_return co_await readOfflineSafe(guard, std::move(ref), true);
}

QCoro::Task<std::vector<docdb::DocumentSnapshot>> getDocsOfflineSafe(WriteGuardService& guard,
                                                                      std::vector<docdb::DocumentReference> refs) {
    if (refs.empty()) co_return {};
    const std::shared_ptr<docdb::Client> client = refs.front().client();
    std::vector<QString> paths;
    paths.reserve(refs.size());
    for (const docdb::DocumentReference& ref : refs)
        if (ref.client() == client) paths.push_back(ref.path());
    if (client && paths.size() == refs.size()) {
        const docdb::Source source = guard.isOffline() ? docdb::Source::Cache : docdb::Source::Default;
        auto together = co_await attempt(client->getDocuments(std::move(paths), source));
        if (together.value) co_return std::move(*together.value);
    }
    std::vector<docdb::DocumentSnapshot> out;
    out.reserve(refs.size());
    for (docdb::DocumentReference& ref : refs) {
        auto reading = getDocOfflineSafe(guard, std::move(ref));
        out.push_back(co_await reading);
    }
    co_return out;
}

bool isFirestoreCacheMiss(const std::exception& error) {
    if (dorvik::hasCode(error, docdb::Code::Unavailable) || dorvik::hasCode(error, docdb::Code::DeadlineExceeded))
        return true;
    const QString text = QString::fromUtf8(error.what());
    return text.contains(QLatin1String(docdb::CacheMiss::document)) ||
           text.contains(QLatin1String(docdb::CacheMiss::documents));
}

bool isFirestoreCacheMiss(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return isFirestoreCacheMiss(e);
    } catch (...) {
        return false;
    }
}

docdb::Source firestoreReadOptions(const WriteGuardService& guard) {
    return guard.isOnline() ? docdb::Source::Default : docdb::Source::Cache;
}

namespace {
// The embedded engine answers counts and sums from its own file, online or not.
bool answersLocally(const std::shared_ptr<docdb::Client>& client) { return client && client->answersAggregatesLocally(); }
}  // namespace

bool canUseFirestoreAggregates(const WriteGuardService& guard, const docdb::Database& db) {
    return guard.isOnline() || answersLocally(db.client());
}
bool canUseFirestoreSumAggregates(const docdb::Database& db) { return answersLocally(db.client()); }

QCoro::Task<std::optional<docdb::AggregateSnapshot>> getFirestoreAggregateOnline(
    const WriteGuardService& guard, docdb::Query query, std::vector<docdb::AggregateField> fields,
    bool requireSumSupport) {
    // Decided by the client the query runs on, which need not be the process database.
    const bool local = answersLocally(query.client());
    if (requireSumSupport && !local) co_return std::nullopt;
    if (!local && !guard.isOnline()) co_return std::nullopt;
    auto result = co_await attempt(query.aggregate(std::move(fields)));
    co_return result.value;  // absent after any failure
}
