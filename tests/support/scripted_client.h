/*
 * Keeps two sets of documents, so a test can choose what each read, commit and listener sees.
 * Reads go to one map or the other by their source, while aggregates always count the server's. A
 * commit changes the cache first and the server last; when held, its coroutine waits in between
 * until the test settles it. Listeners read the cache once, when their timer fires on the given
 * clock, so a test has to move that clock past the delay to get a snapshot.
 */
#pragma once

// A small in-memory database client for the offline-safe tests: a "server" and a "cache" map of
// documents, commits that can be held pending or refused, and listeners whose first snapshot
// comes after a delay on the clock it is given.

#include "clock/clock.h"
#include "docdb/client.h"
#include "docdb/query_eval.h"

#include <coroutine>
#include <map>
#include <optional>
#include <set>

class ScriptedClient : public docdb::Client {
public:
    // With apply a commit reaches both maps, with pending the cache alone until it is settled,
    // with refuse neither.
    enum class CommitMode { apply, pending, refuse };

    // The clock is kept by reference, so it must outlive the client.
    explicit ScriptedClient(platform::Clock& clock) : clock_(clock) {}

    std::map<QString, docdb::Map> server;  // what a server read sees
    std::map<QString, docdb::Map> cache;   // what a cache read sees
    std::set<QString> cachedCollections;   // collections whose query results are cached
    // While one of these errors is set, each read of its kind throws it; it stays until the test
    // resets it.
    std::optional<docdb::Error> serverReadError;
    std::optional<docdb::Error> cacheReadError;  // replaces the usual cache-miss error
    std::optional<docdb::Error> aggregateError;
    CommitMode commitMode = CommitMode::apply;
    docdb::Error refusal{docdb::Code::PermissionDenied, QStringLiteral("Missing or insufficient permissions.")};
    int listenerDelayMs = 10;
    int serverReads = 0, cacheReads = 0, listenersStarted = 0, listenersRemoved = 0;

    // Ends every pending commit: accepted (nullopt) or refused.
    void settlePending(std::optional<docdb::Error> error) {
        // The list is emptied before anything resumes: a resumed commit runs on inside resume(),
        // and whatever it wakes may commit again. Such a new commit joins the fresh list and waits
        // for the next call, without disturbing this loop.
        auto pending = std::move(pending_);
        pending_.clear();
        // The outcome must be stored before the resume, since the commit reads it as soon as it
        // wakes.
        for (auto& p : pending) {
            *p.error = error;
            p.handle.resume();
        }
    }
    int pendingCommits() const { return int(pending_.size()); }

    QCoro::Task<docdb::DocumentSnapshot> getDocument(QString path, docdb::Source source) override {
        if (source == docdb::Source::Cache) {
            // Counted before the errors are looked at, so failed reads count too.
            ++cacheReads;
            if (cacheReadError) throw *cacheReadError;
            auto it = cache.find(path);
            // A document the cache lacks is an error, whereas the server answers with a snapshot
            // holding no data.
            if (it == cache.end())
                throw docdb::Error(docdb::Code::Unavailable, QString::fromLatin1(docdb::CacheMiss::document) + QLatin1Char('.'));
            co_return docdb::DocumentSnapshot(path, it->second, {true, false});
        }
        ++serverReads;
        if (serverReadError) throw *serverReadError;
        auto it = server.find(path);
        co_return docdb::DocumentSnapshot(path, it == server.end() ? std::nullopt : std::optional(it->second), {});
    }

    QCoro::Task<docdb::QuerySnapshot> getQuery(docdb::QuerySpec q, docdb::Source source) override {
        if (source == docdb::Source::Cache) {
            ++cacheReads;
            if (cacheReadError) throw *cacheReadError;
            // Being listed decides, not what the cache holds: an unlisted collection misses even
            // with documents there, and a listed one without any gives an empty result.
            if (!cachedCollections.count(q.collectionPath))
                throw docdb::Error(docdb::Code::Unavailable, QString::fromLatin1(docdb::CacheMiss::documents) + QLatin1Char('.'));
            co_return docdb::QuerySnapshot(run(q, cache), {}, {true, false});
        }
        ++serverReads;
        if (serverReadError) throw *serverReadError;
        co_return docdb::QuerySnapshot(run(q, server), {}, {});
    }

    // Answers with the number of matching documents under "count", whatever fields are asked for,
    // and leaves serverReads as it was.
    QCoro::Task<docdb::AggregateSnapshot> aggregate(docdb::QuerySpec q, std::vector<docdb::AggregateField>) override {
        if (aggregateError) throw *aggregateError;
        co_return docdb::AggregateSnapshot(docdb::Map{{QStringLiteral("count"), qint64(run(q, server).size())}});
    }

    QCoro::Task<void> commit(std::vector<docdb::Write> writes, QString) override {
        if (commitMode == CommitMode::refuse) throw refusal;
        for (const auto& w : writes) apply(cache, w);  // the local cache sees every write at once
        if (commitMode == CommitMode::pending) {
            // Shared by this coroutine and its entry in the pending list, so that what
            // settlePending writes is seen here after the wait.
            auto error = std::make_shared<std::optional<docdb::Error>>();
            Pending pending{this, error};
            co_await pending;
            if (*error) throw **error;
        }
        for (const auto& w : writes) apply(server, w);
    }

    QCoro::Task<void> runTransaction(std::function<QCoro::Task<void>(docdb::Transaction&)>, int) override {
        throw docdb::Error(docdb::Code::Internal, QStringLiteral("not scripted"));
    }

    docdb::ListenerId listenDocument(QString path, docdb::MetadataChanges, docdb::DocumentCallback next,
                                     docdb::ErrorCallback) override {
        // The lookup happens when the timer fires, so a commit made during the delay shows in the
        // snapshot.
        const auto id = start([this, path, next] {
            auto it = cache.find(path);
            next(docdb::DocumentSnapshot(path, it == cache.end() ? std::nullopt : std::optional(it->second), {true, false}));
        });
        return id;
    }
    docdb::ListenerId listenQuery(docdb::QuerySpec q, docdb::MetadataChanges, docdb::QueryCallback next,
                                  docdb::ErrorCallback) override {
        return start([this, q, next] { next(docdb::QuerySnapshot(run(q, cache), {}, {true, false})); });
    }
    void removeListener(docdb::ListenerId id) override {
        // Counts each call, even for an id that is unknown or already removed.
        ++listenersRemoved;
        timers_.erase(id);
    }
    QCoro::Task<void> enableNetwork() override { co_return; }
    QCoro::Task<void> disableNetwork() override { co_return; }

private:
    struct PendingCommit {
        std::coroutine_handle<> handle;
        std::shared_ptr<std::optional<docdb::Error>> error;
    };
    // Awaiting this always suspends the commit and leaves its handle in pending_, for
    // settlePending to resume.
    struct Pending {
        ScriptedClient* c;
        std::shared_ptr<std::optional<docdb::Error>> error;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { c->pending_.push_back({h, error}); }
        void await_resume() const noexcept {}
    };

    // A plain Set or a Create replaces the whole document. Other kinds, and a merging Set, insert
    // field by field, making the document with the first field if it is absent.
    static void apply(std::map<QString, docdb::Map>& docs, const docdb::Write& w) {
        if (w.kind == docdb::Write::Kind::Delete) docs.erase(w.path);
        else if ((w.kind == docdb::Write::Kind::Set && !w.options.merge) || w.kind == docdb::Write::Kind::Create)
            docs[w.path] = w.data;
        else
            for (const auto& [k, v] : w.data) docs[w.path].insert(k, v);
    }
    // Matches on the path without its last segment: "shops/1/sales/9" belongs to "shops/1/sales"
    // and not to "shops". Nothing else in the query narrows or sorts the result, which comes in
    // the map's path order.
    static std::vector<docdb::DocumentSnapshot> run(const docdb::QuerySpec& q, const std::map<QString, docdb::Map>& docs) {
        std::vector<docdb::DocumentSnapshot> out;
        for (const auto& [path, data] : docs)
            if (path.section(QLatin1Char('/'), 0, -2) == q.collectionPath) out.emplace_back(path, data, docdb::SnapshotMetadata{});
        return out;
    }
    // Ids start at 1 and are not reused, so 0 is never a listener's.
    docdb::ListenerId start(std::function<void()> first) {
        const docdb::ListenerId id = ++nextId_;
        ++listenersStarted;
        timers_[id] = clock_.singleShot(listenerDelayMs, std::move(first));
        return id;
    }

    platform::Clock& clock_;
    std::vector<PendingCommit> pending_;
    std::map<docdb::ListenerId, std::unique_ptr<platform::Timer>> timers_;
    docdb::ListenerId nextId_ = 0;
};
