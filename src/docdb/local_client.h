#pragma once

#include "clock/clock.h"
#include "docdb/client.h"
#include "docdb/composite_index.h"
#include "docdb/store_upkeep.h"

#include <coroutine>
#include <map>
#include <memory>
#include <set>

class QObject;
class QSocketNotifier;
class QTimer;

namespace docdb {

namespace store {
class DocumentStore;
struct StoredDocument;
struct PgSettings;
class PgWakeups;
}
class ListenerHub;
class IntegrityCheck;
struct ChangedDocument;
struct CommitRelay;

// One change-log entry of a commit, with its document as the whole commit left it (nullopt:
// deleted), so that whoever follows the log need not read either back.
struct CommittedChange {
    ChangeLogEntry entry;
    std::optional<Map> document;
};

// What a commit observer is told. After a commit of this process: its entries, in sequence
// order (one commit's are consecutive). After the change log was read: none, and the log is
// followed up to through.
struct CommitNews {
    std::shared_ptr<const std::vector<CommittedChange>> changes;
    qint64 through = 0;
    QString log;  // the change log the sequences are of ("" the shared one)
};

// The document database engine: on a device, one SQLite file that is both the store and the
// "server"; on the shared server, a PostgreSQL database that several server processes may
// share (commits by the others reach this one's listeners through the change feed).
// Everything runs synchronously on the calling thread inside the returned tasks; listeners
// are called from the Qt event loop.
class LocalClient : public Client, public std::enable_shared_from_this<LocalClient> {
public:
    // Opens (or creates) the database file; throws Error("unavailable") when it cannot, a
    // file that is not a database included. Every open starts the file's quick integrity
    // check on a thread of its own: reads go ahead meanwhile, a write waits for its verdict
    // (queued, see verdictKnown(), or held on its thread for the synchronous ones). A
    // file that fails it is kept for reading only, its writes failing "data-loss", and
    // integrity() says why. beforeCheck, when set, runs on the check's thread before it reads
    // (tests hold the check there). clock (the writes' server time, the pruning's age) outlives
    // the client.
    static std::shared_ptr<LocalClient> open(const QString& databaseFile, platform::Clock& clock,
                                             std::function<void()> beforeCheck = {});
    // The file beside the database that says it is open: written at open, removed by a clean
    // close of a file that did not fail its check (one left behind tells of an unclean stop).
    static QString openMarkerPath(const QString& databaseFile);
    // Ends a file's run as a clean stop would, for a process that exits without destroying its
    // client: the log folded into the file and the marker removed, once the open's check has
    // passed (a check still running or failed leaves both for the next run). A write after it
    // marks the file open again.
    void closeForExit();
    static std::shared_ptr<LocalClient> openInMemory(platform::Clock& clock);
    // Opens the store in a PostgreSQL database (creating its tables); throws "unavailable"
    // when the server cannot be reached, "invalid-argument" for a bad schema name. A store
    // that follows the others' commits tells its listeners and observers of them (it needs the
    // event loop of its thread); one that does not serves reads and commits only, from any one
    // thread at a time (a worker of the server's requests).
    enum class OthersCommits { Followed, Ignored };
    static std::shared_ptr<LocalClient> openShared(const store::PgSettings& settings, platform::Clock& clock,
                                                   OthersCommits others = OthersCommits::Followed);
    ~LocalClient() override;

    QCoro::Task<DocumentSnapshot> getDocument(QString path, Source source) override;
    QCoro::Task<std::vector<DocumentSnapshot>> getDocuments(std::vector<QString> paths, Source source) override;
    QCoro::Task<QuerySnapshot> getQuery(QuerySpec query, Source source) override;
    QCoro::Task<AggregateSnapshot> aggregate(QuerySpec query, std::vector<AggregateField> fields) override;
    QCoro::Task<void> commit(std::vector<Write> writes, QString operationId) override;
    QCoro::Task<void> runTransaction(std::function<QCoro::Task<void>(Transaction&)> body, int maxAttempts) override;
    ListenerId listenDocument(QString path, MetadataChanges changes, DocumentCallback onNext,
                              ErrorCallback onError) override;
    ListenerId listenQuery(QuerySpec query, MetadataChanges changes, QueryCallback onNext,
                           ErrorCallback onError) override;
    ListenerId listenQueryChanges(QuerySpec query, QueryCallback onChanges, ErrorCallback onError) override;
    void removeListener(ListenerId id) override;
    bool answersAggregatesLocally() const override { return true; }
    QCoro::Task<void> enableNetwork() override;
    QCoro::Task<void> disableNetwork() override;
    QCoro::Task<ChangeLogPage> readChanges(ChangeLogQuery query) override;
    ChangeLogPage readChangesNow(const ChangeLogQuery& query);

    // Runs the quick integrity check now, in place of the open's if that still runs; a failure
    // stops every later write of this process.
    upkeep::IntegrityReport checkIntegrity();
    // The verdict of the open's check (waiting for it) or of the last checkIntegrity().
    const upkeep::IntegrityReport& integrity();
    // Callers waiting for the open's check now (held on their thread or queued), for tests.
    int waitingForIntegrity() const;
    // co_await: until the open's check has given its verdict, so that a write that follows
    // goes or fails at once. On the store's thread the coroutine is queued (the thread goes on
    // with its event loop; queued ones resume in the order they came, ahead of any later);
    // on another thread, which may have no event loop, it waits there. commit(),
    // commitGuarded() and runTransaction() do this themselves; the synchronous writes wait.
    struct VerdictWait {
        LocalClient* client;
        std::shared_ptr<LocalClient> keep;  // alive while queued
        bool await_ready();
        void await_suspend(std::coroutine_handle<> waiter);
        void await_resume() const noexcept {}
    };
    VerdictWait verdictKnown() { return VerdictWait{this, nullptr}; }

    // What the change log and the replay guard keep; pruning runs on the first commit and
    // then every kPruneEvery commits, or when prune() is called.
    void setRetention(const upkeep::Retention& retention) { retention_ = retention; }
    const upkeep::Retention& retention() const { return retention_; }
    // The time its commits are stamped with and its retention counts from, from now on (the
    // clock outlives this client).
    void setClock(platform::Clock& clock) { clock_ = &clock; }
    platform::Clock& clock() const { return *clock_; }
    upkeep::PruneResult prune();
    static constexpr int kPruneEvery = 1000;

    // A file's store gives back the memory the engine holds for speed (its cache of pages, its
    // mapping of the file) once no statement has run for kRestAfterMs to kRestAfterMs * 2: a
    // quiet till holds little more than a fresh one. The next statement starts the watch again.
    static constexpr int kRestAfterMs = 30000;
    qint64 engineCacheBytes() const;

    // The file, or the shared database by name and host (never its connection string).
    QString storeName() const;
    // The change log's last sequence number: a change feed catches up from here.
    qint64 lastSequence(const QString& log = QString());
    // The number a log's sequences start after (0 for the shared one), nullopt for an
    // enterprise's log that has had no entry yet; and the logs there are.
    std::optional<qint64> logBase(const QString& log);
    QCoro::Task<QStringList> changeLogs() override;
    QStringList changeLogsNow();
    int listenerCount() const;
    // Query listeners brought up to date by running their query again (not from the changed
    // documents alone), for tests.
    qint64 listenerReruns() const;

    // Declares a composite index (see CompositeIndex); queries whose equality filters cover
    // its leading fields and whose order or range is on its last field are answered from it.
    // The first declaration in a file back-fills it; declare indexes right after opening,
    // since the first write drops the stored indexes this process has not declared.
    void addCompositeIndex(CompositeIndex index);
    // Declares the fields of the collections with this id that get single-field rows (a path
    // indexes its value and, for an array, its elements); collections without a declaration
    // index every field. In a declared collection, a query that needs another field and fits
    // no composite index fails with "failed-precondition". Declare right after opening, like
    // composite indexes: a changed declaration back-fills or drops its rows once.
    void declareIndexedFields(const QString& collectionId, const QStringList& fieldPaths);
    // The declarations made inside it commit together (one sync for a new file's whole set).
    void declareTogether(const std::function<void()>& declarations);
    // Queries answered from a composite index so far, for tests.
    qint64 compositeScanCount() const;
    // Counts and sums read from composite index rows without loading documents, for tests.
    qint64 aggregatesFromIndexRows() const;

    static constexpr int kMaxWrites = 500;

    // A check of each write against the stored document before it and the document it makes
    // (nullopt when absent), run inside the commit's own transaction, so that nothing can
    // change between the check and the write. read gives other stored documents in the same
    // view. Throwing from it fails the whole commit and writes nothing.
    using Reader = std::function<std::optional<Map>(const QString& path)>;
    using WriteGuard = std::function<void(const Write& write, const std::optional<Map>& before,
                                          const std::optional<Map>& after, const Reader& read)>;
    // A check of one batch as a whole once its writes are applied, inside the same transaction:
    // each document it wrote as the batch found it and as it leaves it, for rules that hold
    // between documents (a total and the entries that explain it). Throwing fails the commit.
    using BatchGuard = std::function<void(const std::vector<ChangedDocument>& changes, const Reader& read)>;
    // Batches sent together, applied in order in one transaction, each under its own
    // operation id (a replayed id is acknowledged without the guard) and each write checked by
    // the guard as in commitGuarded. Any failure fails them all and writes nothing: the caller
    // learns which batch it was by committing them one by one. Returns the documents the
    // applied batches wrote, as they now stand (version 0 when absent). Observers and a relay
    // hear the applied batches as one commit.
    struct GuardedBatch {
        std::vector<Write> writes;
        QString operationId;
    };
    struct Written {
        QString path;
        std::optional<Map> data;
        qint64 version = 0;
    };
    // log: the change log their entries go in ("" the shared one; see commitGuarded).
    std::vector<Written> commitGuardedInOne(const std::vector<GuardedBatch>& batches, const WriteGuard& guard,
                                            const BatchGuard& batchGuard = {}, const QString& log = QString());
    // Which change log a written document's entry goes in ("" the shared one), from the
    // document as the write leaves it (as it stood, for a deletion); read gives other documents
    // as the commit sees them. With it set, on a store that keeps several logs, every commit's
    // entries go each in its own document's log, whatever log the commit names (which then
    // only says which log to expect: a commit that finds others is begun again, holding them).
    using LogOf = std::function<QString(const QString& path, const std::optional<Map>& document, const Reader& read)>;
    void setLogOf(LogOf logOf) { logOf_ = std::move(logOf); }
    // A stored document read at once, for checks that cannot wait (nullopt when absent).
    std::optional<Map> readNow(const QString& path) { return read(path); }
    // The same with the document's version (0 when absent), which a guarded commit can expect.
    std::optional<Map> readNow(const QString& path, qint64* version);
    // commit() with a guard; a replayed operation id is acknowledged without the guard, since
    // the guard passed when it was applied. With expected versions (path -> version, 0 for
    // absent), a document changed since fails the commit with "aborted" and nothing is written.
    // written (when given) gets what the commit wrote; nothing for a replayed operation id.
    // log: the change log its entries go in. On the shared server each enterprise has its
    // own, so that its commits queue only behind its own; "" is the shared log. With a LogOf
    // set, each entry goes in its document's log and this names the one expected. A file keeps
    // one log whatever the name.
    QCoro::Task<void> commitGuarded(std::vector<Write> writes, QString operationId, WriteGuard guard,
                                    std::map<QString, qint64> expected = {}, CommitNews* written = nullptr,
                                    BatchGuard batchGuard = {}, QString log = QString());

    // A query answered at once from the stored documents (a device cache's bookkeeping).
    std::vector<DocumentSnapshot> queryNow(const QuerySpec& query);
    // A device cache's own commit: the writes in one durable transaction, with no cap on
    // their number (the cache adds its bookkeeping to a full batch); throws as commit() does.
    void commitNowUncapped(const std::vector<Write>& writes, QString operationId);

    // Called after every commit of this process and after the change feed brought others' in,
    // for services that follow the change log (the server's device feed).
    void onCommitted(std::function<void(const CommitNews&)> observer) { commitObservers_.push_back(std::move(observer)); }

    // On a store that serves this server process's requests beside follower (a request
    // worker's, which ignores others' commits): each of its commits reaches follower's listeners
    // and observers as written, on follower's thread, instead of after the wake-up and a read of
    // the change log; commits of other server processes still come through the log. Call on
    // follower's thread, before this store commits; this store may then commit on any thread.
    void relayCommitsTo(LocalClient& follower);

private:
    LocalClient(std::unique_ptr<store::DocumentStore> db, platform::Clock& clock);

    using ReadVersions = std::map<QString, qint64>;
    // Applies the writes in one SQLite transaction; with expected versions, returns false
    // without writing when a document read by a transaction has changed since.
    bool commitNow(const std::vector<Write>& writes, QString operationId, const ReadVersions* expected,
                   const WriteGuard* guard = nullptr, bool capped = true, CommitNews* written = nullptr,
                   const BatchGuard* batchGuard = nullptr, const QString& log = QString());
    struct Applying;
    LogOf logOf_;
    void checkWritable(const std::vector<Write>& writes, bool capped) const;
    // One batch's writes inside the open transaction.
    void applyWrites(const std::vector<Write>& writes, const QString& operationId, const WriteGuard* guard, Applying& a,
                     const BatchGuard* batchGuard = nullptr);
    // Listeners, observers, the relay and pruning once a transaction of this many commits is
    // in; returns what it wrote (nothing unless someone follows it).
    CommitNews afterCommit(Applying& a, int commits);
    void tellObservers(const CommitNews& news);
    std::vector<std::function<void(const CommitNews&)>> commitObservers_;
    // A relayed commit of a request worker, on this store's thread.
    void takeRelayed(const CommitNews& news);
    std::shared_ptr<CommitRelay> relayIn_;   // as a follower: where the workers post
    std::unique_ptr<QObject> relayHome_;     // their posts run on this object's thread
    std::shared_ptr<CommitRelay> relayOut_;  // as a worker: the follower's
    QCoro::Task<DocumentSnapshot> transactionRead(QString path, std::shared_ptr<ReadVersions> reads);
    SnapshotMetadata metadata() const;
    std::optional<Map> read(const QString& path);
    void checkSource(Source source) const;

    // Reads a document for a reader that cannot skip it: a damaged record fails "data-loss".
    // *version is 0 when the document is absent.
    std::optional<Map> readStored(qint64 coll, const QString& path, const QString& id, qint64* version = nullptr);
    std::optional<Map> dataOf(std::optional<store::StoredDocument> doc, const QString& path);
    // The records the last reads found damaged, marked in the file (DocumentStore::markDamaged).
    QStringList takeDamaged();

    // The change feed of a shared store: commits of other server processes, read from the
    // change log after each wake-up, reach this one's listeners.
    void startFeed(const store::PgSettings& settings);
    void watchWakeups();
    // Makes the wake-up connection again and reads what it missed; on failure tries again
    // later, with a doubling wait up to a cap, for as long as it takes.
    void reconnectFeed();
    void catchUp(const QString& log);
    void catchUpEveryLog();
    void stopRelayWaitIfDone();
    // This process's position in a log's feed; a log first heard of is read from its base.
    qint64& feedAt(const QString& log);
    // Commits of this process need no read of the log: this store's own are told already, a
    // worker's come relayed; the log is read for the others', or when a relay fails to come.
    void heardWakeups();
    std::map<QString, qint64> awaited_;  // by log: the newest sequence a relay is to bring
    std::unique_ptr<QTimer> relayWait_;
    std::unique_ptr<store::PgWakeups> wakeups_;
    std::unique_ptr<QSocketNotifier> wakeupNotifier_;
    std::unique_ptr<QTimer> feedRetry_;
    int feedRetryMs_ = 0;
    std::map<QString, qint64> feedSequences_;  // by log
    // By log: this process's commits, already told to its listeners.
    std::map<QString, std::set<qint64>> ownSequences_;
    void skipOwn(const QString& log);

    std::unique_ptr<store::DocumentStore> db_;
    QString openMarker_;  // empty for a store with no file
    // The open's check, until its verdict is taken into integrity_ (by whoever first needs it,
    // a write's check among them). These, like the queue, are only touched on the store's
    // thread; the check's own thread posts its end to verdictHome_ and touches nothing here.
    mutable upkeep::IntegrityReport integrity_;
    mutable std::unique_ptr<IntegrityCheck> openCheck_;
    // Takes the open's check's verdict once it has ended (wait: waits for it).
    void takeVerdict(bool wait) const;
    // Coroutines queued for the verdict, resumed in order once the check's end is posted.
    std::vector<std::coroutine_handle<>> verdictQueue_;
    std::unique_ptr<QObject> verdictHome_;  // on the store's thread
    void verdictPosted();
    upkeep::Retention retention_;
    platform::Clock* clock_;
    int commitsSincePrune_ = kPruneEvery;
    std::unique_ptr<platform::Timer> restTimer_;
    bool markerGone_ = false;  // closeForExit() removed it
    void markOpenAgain();
    void watchForRest();
    std::unique_ptr<ListenerHub> listeners_;
    bool online_ = true;
};

}  // namespace docdb
