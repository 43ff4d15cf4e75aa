/*
 * Keeps documents in an SQLite database as encoded blobs, together with index rows derived from
 * their fields, so that queries can read sorted keys instead of decoding documents. A write stores
 * the blob, works out which index entries differ between the old and new contents, and changes
 * just those rows; the caller therefore has to supply the contents that are stored now. Statements
 * are borrowed from a cache keyed by their SQL text and go back to it when the Stmt ends, so a
 * Stmt must not outlive its store. Records that fail to decode are noted in memory while reading
 * and written to a table later, outside any transaction. The write methods open no transaction
 * themselves: the caller puts begin and commit around them, with rollback on failure.
 */
#include "docdb/sqlite_store.h"

#include "docdb/doc_path.h"
#include "docdb/types.h"
#include "docdb/value_codec.h"

#include <sqlite3.h>

#include <algorithm>

namespace docdb::store {

namespace {

// The message is read from the connection, which remembers just its latest error, so call this
// before any other SQLite call on the same handle.
[[noreturn]] void failWith(sqlite3* db, const QString& what) {
    throw Error(Code::Internal, QStringLiteral("Local database: %1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(db))));
}

void walk(const Map& m, const QString& prefix, DocumentIndex& out);

// A map gets an entry for itself and then entries for its sub-fields; an array gets one for itself
// and one per element, but maps inside an array are not descended into. For example {a: {b: [1,
// 2]}} gives scalars a and a.b, and two elements under a.b.
void walkField(const QString& field, const Value& v, DocumentIndex& out) {
    out.scalars.emplace_back(field, codec::sortKey(v));
    if (v.isMap()) {
        walk(v.toMap(), field, out);
    } else if (v.isArray()) {
        for (const auto& e : v.toArray()) out.elements.emplace_back(field, codec::sortKey(e));
    }
}

void walk(const Map& m, const QString& prefix, DocumentIndex& out) {
    // Index rows name fields as queries do, so that a key holding a dot has rows of its own.
    for (const auto& [k, v] : m) {
        const QString key = paths::quoteSegment(k);
        walkField(prefix.isEmpty() ? key : prefix + QLatin1Char('.') + key, v, out);
    }
}

// Sorting is what lets minus compare two lists, and dropping duplicates means that an array such
// as [1, 1] yields a single element entry.
void sortUnique(IndexEntries& e) {
    std::sort(e.begin(), e.end());
    e.erase(std::unique(e.begin(), e.end()), e.end());
}

// Entries of a that are not in b. Both lists must already be sorted, as sortUnique leaves them, or
// set_difference gives wrong results.
IndexEntries minus(const IndexEntries& a, const IndexEntries& b) {
    IndexEntries out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

// Another process opening the same file at the same moment (a second instance, the stand-alone
// back end) can hold it for the few statements of its own open: wait and try again, a bounded
// number of times, where SQLite gives up at once (a journal-mode change, a lock upgrade).
template <typename F>
void retryWhileBusy(sqlite3* db, F&& step) {
    // The step may run many times, so it has to be repeatable from its start. With attempts
    // counted from 0 and a limit of 100, it runs at most 101 times with 100 pauses of 20 ms, about
    // 2 seconds on top of SQLite's own waiting.
    for (int attempt = 0;; ++attempt) {
        try {
            step();
            return;
        } catch (const Error&) {
            // The low byte of an extended code is the primary code, so variants such as
            // SQLITE_BUSY_SNAPSHOT count as busy too. The code comes from the connection rather
            // than from the exception.
            const int rc = sqlite3_extended_errcode(db) & 0xff;
            if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || attempt >= 100) throw;
            sqlite3_sleep(20);
        }
    }
}

}  // namespace

// Keeps the paths twice: as a set, which removes duplicates, and as a sorted list with each path
// already split, so that indexing a document does not parse the paths again.
IndexedFields::IndexedFields(const QStringList& fieldPaths) {
    for (const auto& p : fieldPaths) paths.insert(p);
    QStringList sorted(paths.begin(), paths.end());
    sorted.sort();
    for (const auto& p : sorted) {
        QStringList segments;
        // A path that does not parse becomes a single segment, so it is looked up as one literal
        // key.
        if (!paths::parseField(p, &segments)) segments = QStringList{p};
        split.emplace_back(p, segments);
    }
}

namespace {

// A declared path's entries: its value and, for an array, its elements; never its sub-fields.
void declaredEntry(const QString& path, const Value& v, DocumentIndex& out) {
    out.scalars.emplace_back(path, codec::sortKey(v));
    if (v.isArray())
        for (const auto& e : v.toArray()) out.elements.emplace_back(path, codec::sortKey(e));
}

}  // namespace

// With no declared fields every field is indexed; with them, just those paths. A declared path
// that the document lacks gives no entry at all, so an absent field has no index row, and an empty
// declaration gives an empty index.
DocumentIndex indexOf(const Map& data, const IndexedFields* declared) {
    DocumentIndex idx;
    if (declared) {
        for (const auto& [path, segments] : declared->split)
            if (const Value* v = data.findPath(segments)) declaredEntry(path, *v, idx);
    } else {
        walk(data, QString(), idx);
    }
    sortUnique(idx.scalars);
    sortUnique(idx.elements);
    return idx;
}

// Returns the entries of the old side first and of the new side second, leaving out fields that
// did not change. A null before stands for a new document, a null after for a deleted one. The two
// sides can still share entries: changing {a: {x: 1, y: 2}} to {a: {x: 1, y: 3}} lists a.x on
// both, and writeIndex cancels these with minus.
std::pair<DocumentIndex, DocumentIndex> changedIndex(const Map* before, const Map* after,
                                                     const IndexedFields* declared) {
    if (declared) {
        std::pair<DocumentIndex, DocumentIndex> out;
        for (const auto& [path, segments] : declared->split) {
            const Value* b = before ? before->findPath(segments) : nullptr;
            const Value* a = after ? after->findPath(segments) : nullptr;
            // The type is compared as well as the value, so two values that compare equal but
            // differ in type still count as a change and get new rows.
            if (a && b && a->type() == b->type() && *a == *b) continue;
            if (b) declaredEntry(path, *b, out.first);
            if (a) declaredEntry(path, *a, out.second);
        }
        for (DocumentIndex* idx : {&out.first, &out.second}) {
            sortUnique(idx->scalars);
            sortUnique(idx->elements);
        }
        return out;
    }
    const auto hasDottedKey = [](const Map* m) {
        return m && std::any_of(m->begin(), m->end(), [](const Map::Entry& e) { return e.first.contains(QLatin1Char('.')); });
    };
    std::pair<DocumentIndex, DocumentIndex> out;
    // When one side is missing or a top-level key holds a dot, both sides are indexed in full;
    // this costs more rows to compare but needs no assumption about which key an entry came from.
    if (!before || !after || hasDottedKey(before) || hasDottedKey(after)) {
        if (before) out.first = indexOf(*before);
        if (after) out.second = indexOf(*after);
        return out;
    }
    // Without dots in the top-level keys, every entry's path starts with its own top-level key:
    // a field whose value is unchanged gives the same entries on both sides, and nothing else
    // gives them.
    const auto same = [](const Value& a, const Value* b) { return b && a.type() == b->type() && a == *b; };
    for (const auto& [k, v] : *before)
        if (!same(v, after->find(k))) walkField(paths::quoteSegment(k), v, out.first);
    for (const auto& [k, v] : *after)
        if (!same(v, before->find(k))) walkField(paths::quoteSegment(k), v, out.second);
    for (DocumentIndex* idx : {&out.first, &out.second}) {
        sortUnique(idx->scalars);
        sortUnique(idx->elements);
    }
    return out;
}

// ---- Stmt -------------------------------------------------------------------------------------

Stmt::~Stmt() {
    // The statement is handed back for reuse instead of being finalized.
    if (s_) store_->release(sql_, s_);
}

void Stmt::fail() const { failWith(sqlite3_db_handle(s_), sql_.left(60)); }

// Parameters are numbered from 1. SQLite refuses a bind on a statement that has been stepped and
// not reset, so between uses go through run, which resets it.
Stmt& Stmt::bind(int i, qint64 v) {
    if (sqlite3_bind_int64(s_, i, v) != SQLITE_OK) fail();
    return *this;
}

Stmt& Stmt::bind(int i, const QString& v) {
    const QByteArray u = v.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because u is gone when this
    // returns.
    if (sqlite3_bind_text(s_, i, u.constData(), int(u.size()), SQLITE_TRANSIENT) != SQLITE_OK) fail();
    return *this;
}

Stmt& Stmt::bind(int i, const QByteArray& v) {
    // A null pointer would bind SQL NULL rather than an empty blob.
    if (v.isEmpty()) {
        if (sqlite3_bind_zeroblob(s_, i, 0) != SQLITE_OK) fail();
        return *this;
    }
    if (sqlite3_bind_blob(s_, i, v.constData(), int(v.size()), SQLITE_TRANSIENT) != SQLITE_OK) fail();
    return *this;
}

// True means that a row is ready for the column readers; false means that the statement has
// finished. Every other result, a lock timeout included, throws.
bool Stmt::step() {
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail();
}

// Discards any rows and resets the statement, so that the same Stmt can be bound and run again in
// a loop. Bindings survive the reset until they are overwritten.
void Stmt::run() {
    while (step()) {
    }
    sqlite3_reset(s_);
}

qint64 Stmt::integer(int col) const { return sqlite3_column_int64(s_, col); }

// The text is fetched before its length because sqlite3_column_text may convert the value, and the
// byte count must be that of the UTF-8 form. SQL NULL gives a null pointer with length 0, hence an
// empty string.
QString Stmt::text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
    return QString::fromUtf8(p, sqlite3_column_bytes(s_, col));
}

// The bytes are copied, since SQLite's pointer stops being valid at the next step or reset. An
// empty blob comes as a null pointer with length 0 and gives an empty array.
QByteArray Stmt::blob(int col) const {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s_, col));
    return QByteArray(p, sqlite3_column_bytes(s_, col));
}

bool Stmt::isNull(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }

// ---- SqliteStore ------------------------------------------------------------------------------

SqliteStore::SqliteStore(const QString& file) : file_(file) {
    // An empty file name gives a private in-memory database that vanishes with this connection,
    // which is why the journal and memory-map settings below are skipped for it.
    const QByteArray name = file.isEmpty() ? QByteArray(":memory:") : file.toUtf8();
    // NOMUTEX turns off SQLite's per-connection locking, so two threads must not use this store at
    // the same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(name.constData(), &db_, flags, nullptr) != SQLITE_OK) {
        const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        // A failed open usually still returns a handle, which has to be closed; closing a null one
        // does nothing. The message is copied before this because it belongs to the handle.
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error(Code::Unavailable, QStringLiteral("Cannot open the local database %1: %2").arg(file, msg));
    }
    // Lets a statement wait up to 5 seconds for another connection's lock before it reports busy.
    sqlite3_busy_timeout(db_, 5000);
    try {
        // WAL with a sync on every commit: a committed batch survives a killed process and a
        // power cut.
        if (!file.isEmpty()) retryWhileBusy(db_, [this] { exec("PRAGMA journal_mode=WAL"); });
        exec("PRAGMA synchronous=FULL");
        // The index tables hold a row per field of every document: keep their hot pages in memory.
        exec("PRAGMA cache_size=-65536");
        exec("PRAGMA temp_store=MEMORY");
        // The size is in bytes: up to 256 MiB of the file is read through a memory map.
        if (!file.isEmpty()) exec("PRAGMA mmap_size=268435456");
        exec("PRAGMA foreign_keys=OFF");
        // The schema is made in one write transaction, so two processes opening the same file
        // cannot both find the totals column absent and both add it. Each retry starts again from
        // begin.
        retryWhileBusy(db_, [this] {
            begin();
            try {
                createSchema();
                commit();
            } catch (...) {
                rollback();
                throw;
            }
        });
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteStore::~SqliteStore() {
    // Cached statements go first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    for (auto* s : std::as_const(cache_)) sqlite3_finalize(s);
    sqlite3_close(db_);
}

// Runs SQL that may hold several statements separated by semicolons, as createSchema passes;
// prepare would compile just the first of them. The error text is allocated by SQLite, so it is
// copied and then freed before the throw.
void SqliteStore::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "?");
        sqlite3_free(err);
        throw Error(Code::Internal, QStringLiteral("Local database: %1").arg(msg));
    }
}

// Runs at every open, so each statement must be harmless when its table exists. In the index
// tables the primary key is the table itself: rows of one collection and field lie in order of key
// bytes, then name, so a range of values is one contiguous read.
void SqliteStore::createSchema() {
    exec("CREATE TABLE IF NOT EXISTS collections(key INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE,"
         " grp TEXT NOT NULL);"
         "CREATE INDEX IF NOT EXISTS collections_grp ON collections(grp);"
         "CREATE TABLE IF NOT EXISTS docs(coll INTEGER NOT NULL, name TEXT NOT NULL,"
         " version INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(coll, name));"
         "CREATE TABLE IF NOT EXISTS field_index(coll INTEGER NOT NULL, field TEXT NOT NULL,"
         " key BLOB NOT NULL, name TEXT NOT NULL, PRIMARY KEY(coll, field, key, name)) WITHOUT ROWID;"
         "CREATE TABLE IF NOT EXISTS element_index(coll INTEGER NOT NULL, field TEXT NOT NULL,"
         " key BLOB NOT NULL, name TEXT NOT NULL, PRIMARY KEY(coll, field, key, name)) WITHOUT ROWID;"
         "CREATE TABLE IF NOT EXISTS applied_operations(op_id TEXT PRIMARY KEY,"
         " applied_at INTEGER NOT NULL) WITHOUT ROWID;"
         // A plain rowid sequence: AUTOINCREMENT costs a sqlite_sequence update on every write.
         // Sequence numbers never go back as long as the newest change stays in the log.
         "CREATE TABLE IF NOT EXISTS changes(seq INTEGER PRIMARY KEY, op_id TEXT NOT NULL,"
         " path TEXT NOT NULL, kind TEXT NOT NULL, at INTEGER NOT NULL);"
         // A row per built composite index; its entries are keyed by the row's id.
         "CREATE TABLE IF NOT EXISTS composite_indexes(id INTEGER PRIMARY KEY, def TEXT NOT NULL UNIQUE);"
         // Collection ids whose documents index only the fields listed (one per line).
         "CREATE TABLE IF NOT EXISTS indexed_fields(grp TEXT PRIMARY KEY, fields TEXT NOT NULL);"
         // totals: the numbers of the index's totals fields (composite::totalsOf), or null.
         "CREATE TABLE IF NOT EXISTS composite_index(idx INTEGER NOT NULL, coll INTEGER NOT NULL,"
         " key BLOB NOT NULL, name TEXT NOT NULL, totals BLOB, PRIMARY KEY(idx, coll, key, name)) WITHOUT ROWID;"
         // Records found undecodable (see markDamaged).
         "CREATE TABLE IF NOT EXISTS damaged(coll INTEGER NOT NULL, name TEXT NOT NULL,"
         " PRIMARY KEY(coll, name)) WITHOUT ROWID;");
    // Files made before index rows carried totals.
    auto has = prepare(QStringLiteral("SELECT 1 FROM pragma_table_info('composite_index') WHERE name='totals'"));
    // IF NOT EXISTS leaves an existing table as it is, so the column is added separately. Rows
    // already there get null totals.
    if (!has.step()) exec("ALTER TABLE composite_index ADD COLUMN totals BLOB");
}

// IMMEDIATE takes the write lock at the start, so a clash with another writer shows up here and
// not halfway through a batch. SQLite transactions do not nest, so none may be open already.
void SqliteStore::begin() { prepare(QStringLiteral("BEGIN IMMEDIATE")).run(); }
void SqliteStore::commit() { prepare(QStringLiteral("COMMIT")).run(); }
void SqliteStore::rollback() {
    // A rolled-back collection key may be handed to another collection later.
    compositesOf_.clear();
    groups_.clear();
    undeclaredDropped_ = false;  // the drop was part of what is undone
    // SQLite ends the transaction by itself on some errors, such as a full disk; autocommit is
    // then on again and a ROLLBACK would fail. The result is ignored so that the caller can
    // rethrow the error that led here.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

Stmt SqliteStore::prepare(const QString& sql) {
    // take removes the statement from the cache, so a nested use of the same SQL compiles a second
    // one instead of disturbing the first. Values belong in bindings: text built into the SQL
    // would add a cache entry for each variant.
    if (sqlite3_stmt* s = cache_.take(sql)) return Stmt(this, sql, s);
    const QByteArray u = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
        failWith(db_, sql.left(60));
    return Stmt(this, sql, s);
}

void SqliteStore::release(const QString& sql, sqlite3_stmt* s) {
    // Resetting ends the statement's read, which could otherwise hold a lock or snapshot; clearing
    // the bindings keeps old values from leaking into the next use.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    // A statement in use twice at once (nested scans) is prepared twice; keep one.
    if (cache_.contains(sql)) sqlite3_finalize(s);
    else cache_.insert(sql, s);
}

// Gives the integer that stands for a collection path in the other tables. Without create an
// unknown path gives -1, which get, version and count accept and treat as an empty collection.
qint64 SqliteStore::collectionKey(const QString& path, bool create) {
    auto it = collections_.constFind(path);
    if (it != collections_.constEnd()) return *it;
    {
        auto s = prepare(QStringLiteral("SELECT key FROM collections WHERE path=?1"));
        s.bind(1, path);
        if (s.step()) {
            const qint64 key = s.integer(0);
            collections_.insert(path, key);
            return key;
        }
    }
    if (!create) return -1;
    auto s = prepare(QStringLiteral("INSERT INTO collections(path, grp) VALUES(?1, ?2)"));
    s.bind(1, path).bind(2, paths::collectionId(path)).run();
    // The key column is an INTEGER PRIMARY KEY, an alias of the rowid, so the last inserted rowid
    // is the new key. Read it before another insert replaces it.
    const qint64 key = sqlite3_last_insert_rowid(db_);
    // Only cached once committed: a rolled-back batch must not leave a dangling key behind.
    return key;
}

std::vector<Collection> SqliteStore::collectionsInGroup(const QString& collectionId) {
    std::vector<Collection> out;
    auto s = prepare(QStringLiteral("SELECT key, path FROM collections WHERE grp=?1 ORDER BY path"));
    s.bind(1, collectionId);
    while (s.step()) out.push_back(Collection{s.integer(0), s.text(1)});
    return out;
}

// Nothing is returned when the document does not exist. One that exists but cannot be decoded is
// returned with damaged set, its version filled in and its data left as default, so callers must
// check the flag before using the data.
std::optional<StoredDocument> SqliteStore::get(qint64 coll, const QString& id) {
    if (coll < 0) return std::nullopt;
    auto s = prepare(QStringLiteral("SELECT data, version FROM docs WHERE coll=?1 AND name=?2"));
    s.bind(1, coll).bind(2, id);
    if (!s.step()) return std::nullopt;
    StoredDocument out;
    out.version = s.integer(1);
    try {
        out.data = codec::decodeDocument(s.blob(0));
    } catch (const Error& e) {
        out.damaged = true;
        noteDamaged(collectionPathOf(coll) + QLatin1Char('/') + id, e);
    }
    return out;
}

std::optional<Map> SqliteStore::decodeStored(const QString& path, const QByteArray& blob) {
    try {
        return codec::decodeDocument(blob);
    } catch (const Error& e) {
        noteDamaged(path, e);
        return std::nullopt;
    }
}

// Serves three purposes: damageLogged_ limits the warning to one per path, damaged_ is the list
// takeDamaged hands out, and unmarked_ waits for markDamaged. Nothing is written to the database
// here, because this runs in the middle of reads.
void SqliteStore::noteDamaged(const QString& path, const Error& e) {
    if (!damageLogged_.contains(path)) {
        damageLogged_.insert(path);
        qWarning("docdb: the stored document %s is damaged (%s); it is left out of queries",
                 qPrintable(path), qPrintable(e.message()));
    }
    damaged_ << path;
    unmarked_ << path;
}

// Sees just the records already written to the table, not those still waiting in unmarked_.
bool SqliteStore::hasDamaged(qint64 coll) {
    auto s = prepare(QStringLiteral("SELECT 1 FROM damaged WHERE coll=?1 LIMIT 1"));
    s.bind(1, coll);
    return s.step();
}

// Opens its own transaction, so inside another one it returns at once and leaves the list for a
// later call.
void SqliteStore::markDamaged() {
    if (unmarked_.isEmpty() || !sqlite3_get_autocommit(db_)) return;
    QStringList found;
    found.swap(unmarked_);
    found.removeDuplicates();
    // Records already marked are filtered out with plain reads first, so that the write lock is
    // taken just when there is something new to store.
    std::vector<std::pair<qint64, QString>> fresh;
    for (const auto& path : std::as_const(found)) {
        const auto p = paths::parseDocument(path);
        const qint64 coll = collectionKey(p.collection, false);
        if (coll < 0) continue;
        auto known = prepare(QStringLiteral("SELECT 1 FROM damaged WHERE coll=?1 AND name=?2"));
        known.bind(1, coll).bind(2, p.id);
        if (!known.step()) fresh.emplace_back(coll, p.id);
    }
    if (fresh.empty()) return;
    begin();
    try {
        for (const auto& [coll, name] : fresh) {
            // Replaced or deleted meanwhile (by this process or another): nothing to mark.
            auto s = prepare(QStringLiteral("SELECT data FROM docs WHERE coll=?1 AND name=?2"));
            s.bind(1, coll).bind(2, name);
            if (!s.step()) continue;
            try {
                // Decoding again under the write lock settles it: if it succeeds, the record was
                // replaced since it was noted and is not marked.
                codec::decodeDocument(s.blob(0));
                continue;
            } catch (const Error&) {
            }
            // Another process may have marked the same record between the check above and begin,
            // so a duplicate is ignored.
            prepare(QStringLiteral("INSERT OR IGNORE INTO damaged(coll, name) VALUES(?1, ?2)")).bind(1, coll).bind(2, name).run();
        }
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

// Hands over the list and empties it, so each report is given once. The marks still to be written
// are kept apart and are not affected.
QStringList SqliteStore::takeDamaged() {
    QStringList out;
    out.swap(damaged_);
    out.removeDuplicates();
    return out;
}

// Builds the value list for an insert of n rows and keeps it by n. For n = 2 it is
// (?1,?2,?3,?4),(?1,?2,?5,?6): collection and name are shared, and each row adds its field and
// key, 2 + 2n parameters in all. The reference may dangle after a call with a larger n, which can
// move the stored strings.
const QString& SqliteStore::valuesOfRows(size_t n) {
    if (valuesOfRows_.size() <= n) valuesOfRows_.resize(n + 1);
    QString& sql = valuesOfRows_[n];
    if (sql.isEmpty())
        for (size_t i = 0; i < n; ++i) {
            if (i) sql += QLatin1Char(',');
            sql += QStringLiteral("(?1,?2,?%1,?%2)").arg(3 + 2 * i).arg(4 + 2 * i);
        }
    return sql;
}

// Counts the rows of the latest completed INSERT, UPDATE or DELETE on this connection, so read it
// before running another.
qint64 SqliteStore::changedRows() const { return sqlite3_changes64(db_); }

// Searches the cached paths by value, then the table. An unknown key comes back as its number in
// text, so a message has something to show.
QString SqliteStore::collectionPathOf(qint64 coll) {
    for (auto it = collections_.constBegin(); it != collections_.constEnd(); ++it)
        if (*it == coll) return it.key();
    auto s = prepare(QStringLiteral("SELECT path FROM collections WHERE key=?1"));
    s.bind(1, coll);
    return s.step() ? s.text(0) : QString::number(coll);
}

// Deletes by name alone and so works without the document's contents, which remove needs to find
// the index rows. The index keys do not start with collection and name, so this has to search
// through rows where remove goes straight to them.
void SqliteStore::purge(qint64 coll, const QString& id) {
    for (const char* sql : {"DELETE FROM docs WHERE coll=?1 AND name=?2",
                            "DELETE FROM field_index WHERE coll=?1 AND name=?2",
                            "DELETE FROM element_index WHERE coll=?1 AND name=?2",
                            "DELETE FROM composite_index WHERE coll=?1 AND name=?2",
                            "DELETE FROM damaged WHERE coll=?1 AND name=?2"}) {
        auto s = prepare(QString::fromLatin1(sql));
        s.bind(1, coll).bind(2, id).run();
    }
}

// 0 means that there is no such document.
qint64 SqliteStore::version(qint64 coll, const QString& id) {
    if (coll < 0) return 0;
    auto s = prepare(QStringLiteral("SELECT version FROM docs WHERE coll=?1 AND name=?2"));
    s.bind(1, coll).bind(2, id);
    return s.step() ? s.integer(0) : 0;
}

// oldData must be exactly what is stored now, or null for a new document: index rows are deleted
// by the keys computed from it, so a wrong value leaves stale rows behind. The document and its
// index rows are separate statements and stay consistent after a failure just if the caller has a
// transaction open.
void SqliteStore::put(qint64 coll, const QString& id, const Map* oldData, const Map& newData, qint64 version) {
    auto s = prepare(QStringLiteral("INSERT INTO docs(coll, name, version, data) VALUES(?1, ?2, ?3, ?4)"
                                    " ON CONFLICT(coll, name) DO UPDATE SET version=excluded.version, data=excluded.data"));
    s.bind(1, coll).bind(2, id).bind(3, version).bind(4, codec::encodeDocument(newData)).run();
    writeIndex(coll, id, oldData, &newData);
}

// The old contents are required because the index rows to delete are computed from them.
void SqliteStore::remove(qint64 coll, const QString& id, const Map& oldData) {
    auto s = prepare(QStringLiteral("DELETE FROM docs WHERE coll=?1 AND name=?2"));
    s.bind(1, coll).bind(2, id).run();
    writeIndex(coll, id, &oldData, nullptr);
}

void SqliteStore::writeIndex(qint64 coll, const QString& id, const Map* oldData, const Map* newData) {
    // Entry 0 is for whole values and entry 1 for array elements, matching the table argument of
    // apply. The inserts name their columns in the order that valuesOfRows numbers its parameters.
    static const QString kDelete[] = {
        QStringLiteral("DELETE FROM field_index WHERE coll=?1 AND field=?2 AND key=?3 AND name=?4"),
        QStringLiteral("DELETE FROM element_index WHERE coll=?1 AND field=?2 AND key=?3 AND name=?4")};
    static const QString kInsert[] = {
        QStringLiteral("INSERT OR IGNORE INTO field_index(coll, name, field, key) VALUES"),
        QStringLiteral("INSERT OR IGNORE INTO element_index(coll, name, field, key) VALUES")};
    // Only the entries that differ are touched: an increment rewrites one row, not sixty.
    const auto [before, after] = changedIndex(oldData, newData, declaredFields(coll));
    // Subtracts in both directions and leaves shared entries alone. When tags goes from [a, b] to
    // [b, c], the row for the whole array is replaced, element a is deleted, c is inserted and b
    // is not touched.
    const auto apply = [&](int table, const IndexEntries& b, const IndexEntries& a) {
        const IndexEntries gone = minus(b, a);
        if (!gone.empty()) {
            auto del = prepare(kDelete[table]);
            for (const auto& [f, k] : gone) del.bind(1, coll).bind(2, f).bind(3, k).bind(4, id).run();
        }
        insertRows(kInsert[table], coll, id, minus(a, b));
    };
    apply(0, before.scalars, after.scalars);
    apply(1, before.elements, after.elements);
    writeComposite(coll, id, oldData, newData);
}

qint64 SqliteStore::count(qint64 coll) {
    if (coll < 0) return 0;
    // Records marked damaged are left out, as they are of the counts served from index rows.
    auto s = prepare(QStringLiteral(
        "SELECT (SELECT count(*) FROM docs WHERE coll=?1) - (SELECT count(*) FROM damaged WHERE coll=?1)"));
    s.bind(1, coll);
    return s.step() ? s.integer(0) : 0;
}

bool SqliteStore::operationApplied(const QString& opId) {
    auto s = prepare(QStringLiteral("SELECT 1 FROM applied_operations WHERE op_id=?1"));
    s.bind(1, opId);
    return s.step();
}

// The id is the primary key, so recording it twice throws; ask operationApplied first. Recorded in
// the same transaction as the operation's writes, the id and the writes are kept or lost together.
void SqliteStore::recordOperation(const QString& opId, qint64 atMicros) {
    auto s = prepare(QStringLiteral("INSERT INTO applied_operations(op_id, applied_at) VALUES(?1, ?2)"));
    s.bind(1, opId).bind(2, atMicros).run();
}

// Returns the sequence number of the new change, which SQLite picks as one above the highest
// present: after 41 comes 42.
qint64 SqliteStore::appendChange(const QString& opId, const QString& path, const char* kind, qint64 atMicros) {
    auto s = prepare(QStringLiteral("INSERT INTO changes(op_id, path, kind, at) VALUES(?1, ?2, ?3, ?4)"));
    s.bind(1, opId).bind(2, path).bind(3, QString::fromLatin1(kind)).bind(4, atMicros).run();
    return sqlite3_last_insert_rowid(db_);
}

qint64 SqliteStore::lastSequence() {
    auto s = prepare(QStringLiteral("SELECT max(seq) FROM changes"));
    // max over an empty table still yields one row, holding NULL, so the null check is what turns
    // an empty log into 0.
    return s.step() && !s.isNull(0) ? s.integer(0) : 0;
}

}  // namespace docdb::store
