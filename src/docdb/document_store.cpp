/*
 * Keeps documents in a SQL engine: encoded bodies in docs, their sort keys in field_index and
 * element_index, and tables for damage, applied operations and the change log. put() and remove()
 * change the document row, then the index rows that changedIndex finds different. Stored records
 * read through readStored share bodies kept in two generations. Records that do not decode are
 * noted as they are met and marked later, outside any open transaction. prepare() reuses cached
 * statements, and rollback() drops the in-memory state that may describe undone rows.
 */
#include "docdb/document_store.h"

#include "docdb/document_body.h"

#include "docdb/doc_path.h"
#include "docdb/sql_engine.h"
#include "docdb/types.h"
#include "docdb/value_codec.h"

#include <algorithm>

namespace docdb::store {

namespace {

void walk(const Map& m, const QString& prefix, DocumentIndex& out);

// Records the field's own key and then looks inside it. The map {a: {b: 1}} gives scalar entries
// for "a" and "a.b"; the array {t: [1, 2]} gives a scalar entry for "t" and two element entries
// under "t". Maps inside arrays are not walked into.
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

// storeMinus needs sorted input. Removing repeats makes an array such as [1, 1] give one element
// entry, hence one row.
void sortUnique(IndexEntries& e) {
    std::sort(e.begin(), e.end());
    e.erase(std::unique(e.begin(), e.end()), e.end());
}

// The entries of a that b lacks. Both must be sorted, as sortUnique leaves them, or the difference
// comes out wrong.
IndexEntries storeMinus(const IndexEntries& a, const IndexEntries& b) {
    IndexEntries out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

}  // namespace

// Splits each declared path once here, so that indexing a document needs no parsing.
IndexedFields::IndexedFields(const QStringList& fieldPaths) {
    for (const auto& p : fieldPaths) paths.insert(p);
    // Sorted so that split has a fixed order, whatever order the set yields.
    QStringList sorted(paths.begin(), paths.end());
    sorted.sort();
    for (const auto& p : sorted) {
        QStringList segments;
        // A path that does not parse is kept as one key: "a..b" then looks up a top-level field of
        // that very name.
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

// With a declared list, only those paths that the document holds are indexed; with null, every
// field at every map depth is.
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

// Returns candidate entries of the old and the new document, leaving out what is plainly
// unchanged. A null before means a new document, a null after a deleted one. Entries common to
// both sides may remain, and writeIndex takes them out.
std::pair<DocumentIndex, DocumentIndex> changedIndex(const Map* before, const Map* after,
                                                     const IndexedFields* declared) {
    if (declared) {
        std::pair<DocumentIndex, DocumentIndex> out;
        for (const auto& [path, segments] : declared->split) {
            const Value* b = before ? before->findPath(segments) : nullptr;
            const Value* a = after ? after->findPath(segments) : nullptr;
            // Types are compared as well because 5 and 5.0 are equal as values; a change from one
            // to the other must not be skipped here.
            if (a && b && a->type() == b->type() && *a == *b) continue;
            // A field present on one side only gives entries on that side: added fields are only
            // inserted, removed ones only deleted.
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
    // Here both sides get their full entries, which costs more work but no extra rows, since
    // writeIndex still subtracts one from the other.
    if (!before || !after || hasDottedKey(before) || hasDottedKey(after)) {
        if (before) out.first = indexOf(*before);
        if (after) out.second = indexOf(*after);
        return out;
    }
    // Without dots in the top-level keys, every entry's path starts with its own top-level key:
    // a field whose value is unchanged gives the same entries on both sides, and nothing else
    // gives them.
    const auto same = [](const Value& a, const Value* b) { return b && a.type() == b->type() && a == *b; };
    // From {n: 1, t: "x"} to {n: 2, t: "x"}, only n gives entries: its old key in the first index
    // and its new key in the second.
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

Stmt::Stmt(CachedStmt* kept) : kept_(kept), s_(kept->s.get()) { kept->inUse = true; }

// A spare belongs to this Stmt alone and is destroyed with it; it does not enter the cache.
Stmt::Stmt(std::unique_ptr<EngineStmt> spare) : spare_(std::move(spare)), s_(spare_.get()) {}

// The source gives up its kept_ pointer, so its destructor neither resets the statement nor marks
// it free while the new holder is using it.
Stmt::Stmt(Stmt&& o) noexcept
    : kept_(std::exchange(o.kept_, nullptr)), spare_(std::move(o.spare_)), s_(std::exchange(o.s_, nullptr)) {}

// Hands a cached statement back: reset, its bindings cleared so that the next user inherits no
// values, and only then marked free. A spare needs none of this.
Stmt::~Stmt() {
    if (!kept_) return;
    s_->reset();
    s_->clearBindings();
    kept_->inUse = false;
}

Stmt& Stmt::bind(int i, qint64 v) {
    s_->bind(i, v);
    return *this;
}

Stmt& Stmt::bind(int i, const QString& v) {
    s_->bind(i, v);
    return *this;
}

Stmt& Stmt::bind(int i, const QByteArray& v) {
    s_->bindBlob(i, v);
    return *this;
}

bool Stmt::step() { return s_->step(); }

// Steps past any rows and resets, so that one Stmt can be bound and run again, as the delete loop
// in writeIndex does.
void Stmt::run() {
    while (s_->step()) {
    }
    s_->reset();
}

qint64 Stmt::integer(int col) const { return s_->integer(col); }
QString Stmt::text(int col) const { return s_->text(col); }
QByteArray Stmt::blob(int col) const { return s_->blob(col); }
QByteArrayView Stmt::blobView(int col) const { return s_->blobView(col); }
bool Stmt::isNull(int col) const { return s_->isNull(col); }

// ---- DocumentStore ----------------------------------------------------------------------------

DocumentStore::DocumentStore(const QString& file) : DocumentStore(openSqliteEngine(file)) {}

DocumentStore::DocumentStore(std::unique_ptr<SqlEngine> engine) : engine_(std::move(engine)) {
    // file_ is set for SQLite alone; with another kind of engine it keeps its initial value.
    if (engine_->kind() == SqlEngine::Kind::Sqlite) file_ = engine_->name();
    // The schema comes first: the check for an empty store and the upgrade both query its tables.
    engine_->createSchema();
    const auto upgrade = [this] {
        upgradeIndexKeys();
        nameRowsDocs();
    };
    // A new file has nothing to upgrade, only its format to note: one commit for both marks.
    const auto holdsNothing = [this] {
        // A collection row or a format mark is enough to show that the store was used before.
        auto collections = prepare(QStringLiteral("SELECT 1 FROM collections LIMIT 1"));
        if (collections.step()) return false;
        auto marks = prepare(QStringLiteral("SELECT 1 FROM store_format LIMIT 1"));
        return !marks.step();
    };
    if (holdsNothing()) declareTogether(upgrade);
    else upgrade();
}

DocumentStore::~DocumentStore() {
    cache_.clear();  // statements go before their engine
}

void DocumentStore::exec(const QString& sql) { engine_->exec(sql); }

bool DocumentStore::inTransaction() const { return engine_->inTransaction(); }

// Remembers whether this scope opened the read. Where beginRead() answers false, the destructor
// leaves the read alone, so an inner scope does not end one that it did not begin.
DocumentStore::ReadScope::ReadScope(DocumentStore& db) : db_(db), began_(db.engine_->beginRead()) {}
DocumentStore::ReadScope::~ReadScope() {
    if (began_) db_.engine_->endRead();
}

// Lets go of memory while the store is idle; inside a transaction it does nothing and drops
// onWake. Otherwise the callback is kept for the next prepare() made while quiet_ is off.
void DocumentStore::rest(std::function<void()> onWake) {
    if (engine_->inTransaction()) return;
    engine_->releaseMemory();
    // The bodies read lately too: held for speed, as the engine's pages are.
    forgetReadLately();
    used_ = false;
    onWake_ = std::move(onWake);
}

void DocumentStore::begin(const QStringList& logs) {
    // Prefetched answers are dropped at the start and at both ends of a transaction, so none is
    // used outside the one it was read in.
    prefetched_.clear();
    engine_->begin(logs);
}
void DocumentStore::commit() {
    prefetched_.clear();
    try {
        engine_->commit();
    } catch (...) {
        // Its writes' versions may be given again to other contents.
        forgetReadLately();
        // Does not roll back by itself. The caller has to, as markDamaged does in its catch block.
        throw;
    }
}
void DocumentStore::rollback() {
    prefetched_.clear();
    // Bodies read during the transaction may be its own writes, under versions that are now
    // undone.
    forgetReadLately();
    // A rolled-back collection key may be handed to another collection later; a later write of
    // the same transaction looked the key up and kept it.
    collections_.clear();
    compositesOf_.clear();
    plannerCache_.reset();
    groups_.clear();
    undeclaredDropped_ = false;  // the drop was part of what is undone
    // The engine comes last, so that the stale state above is gone even if this call throws.
    engine_->rollback();
}

Stmt DocumentStore::prepare(const QString& sql) {
    // The hook sees the text of each prepare() call, including those the cache then serves.
    if (preparing) preparing(sql);
    if (!quiet_) {
        used_ = true;
        // The callback is taken out of onWake_ before it runs. It therefore runs once, and a
        // prepare() made inside it does not call it again.
        if (onWake_) std::exchange(onWake_, {})();
    }
    auto it = cache_.find(sql);
    if (it == cache_.end()) it = cache_.emplace(sql, CachedStmt{engine_->prepare(sql), false}).first;
    // In use twice at once (nested scans): prepared again, the cache keeping one.
    if (it->second.inUse) return Stmt(engine_->prepare(sql));
    // The Stmt points into the cache entry, so cache_ must be a container whose entries stay in
    // place while others are added.
    return Stmt(&it->second);
}

// Gives -1 for an unknown collection when create is false. get(), version() and count() read a
// negative key as an empty collection, so callers may pass it on unchecked.
qint64 DocumentStore::collectionKey(const QString& path, bool create) {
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
    // Writers of two change logs may make the same collection at once: the second waits for
    // the first's row and takes its key.
    auto s = prepare(QStringLiteral("INSERT INTO collections(path, grp) VALUES(?1, ?2) ON CONFLICT(path) DO NOTHING RETURNING key"));
    // The group column holds the last segment: "shops/s1/items" is stored under "items", which is
    // how collectionsInGroup finds it.
    s.bind(1, path).bind(2, paths::collectionId(path));
    if (s.step()) {
        const qint64 key = s.integer(0);
        s.run();
        // Only cached once committed: a rolled-back batch must not leave a dangling key behind.
        return key;
    }
    // No row came back, so the path was already there by the time of the insert; its key is read
    // instead.
    auto made = prepare(QStringLiteral("SELECT key FROM collections WHERE path=?1"));
    made.bind(1, path);
    if (!made.step()) throw Error(Code::Internal, QStringLiteral("No key made for the collection %1").arg(path));
    return made.integer(0);
}

std::vector<Collection> DocumentStore::collectionsInGroup(const QString& collectionId) {
    std::vector<Collection> out;
    auto s = prepare(QStringLiteral("SELECT key, path FROM collections WHERE grp=?1 ORDER BY path"));
    s.bind(1, collectionId);
    while (s.step()) out.push_back(Collection{s.integer(0), s.text(1)});
    return out;
}

// There are three outcomes: nothing when there is no such document, a record flagged damaged when
// its bytes do not decode, or the decoded data with its version.
std::optional<StoredDocument> DocumentStore::get(qint64 coll, const QString& id) {
    if (coll < 0) return std::nullopt;
    if (auto known = takePrefetched(coll, id)) {
        // A prefetched "not there" is an answer too, and spares the query.
        if (!known->found) return std::nullopt;
        return decodeGot(coll, id, known->data, known->version);
    }
    auto s = prepare(QStringLiteral("SELECT data, version FROM docs WHERE coll=?1 AND name=?2"));
    s.bind(1, coll).bind(2, id);
    if (!s.step()) return std::nullopt;
    return decodeGot(coll, id, s.blob(0), s.integer(1));
}

StoredDocument DocumentStore::decodeGot(qint64 coll, const QString& id, const QByteArray& data, qint64 version) {
    StoredDocument out;
    // Set before decoding, so that a damaged record still reports the version it is stored at.
    out.version = version;
    try {
        out.data = codec::decodeDocument(data);
    } catch (const Error& e) {
        out.damaged = true;
        noteDamaged(collectionPathOf(coll) + QLatin1Char('/') + id, e);
    }
    return out;
}

std::optional<Map> DocumentStore::decodeStored(const QString& path, const QByteArray& blob) {
    try {
        return codec::decodeDocument(blob);
    } catch (const Error& e) {
        // Noted rather than thrown, so that one bad record does not end its caller's work on the
        // others.
        noteDamaged(path, e);
        return std::nullopt;
    }
}

// Looks among the recent bodies, then among the generation before them, and only then checks the
// bytes anew. Returns null for a damaged record, which is not cached and so is checked again at
// the next read.
std::shared_ptr<const detail::DocumentBody> DocumentStore::readStored(const QString& path, QByteArrayView blob,
                                                                     qint64 version) {
    // Kept at this version: the same record, its bytes left unread. Otherwise the same bytes are
    // the same document, however it came to be written again meanwhile.
    const auto same = [&](ReadLately& r) {
        // The cheap tests come first. A different size rules the entry out even at an equal
        // version, and bytes are compared only when the version does not settle it.
        if (!r.doc || r.size != blob.size()) return false;
        if (version != kUnknownVersion && r.version == version) return true;
        if (!r.doc->hasBytes(blob)) return false;
        // Noting the new version lets the next read match by number, without comparing bytes
        // again.
        if (version != kUnknownVersion) r.version = version;
        return true;
    };
    if (auto it = readLately_.find(path); it != readLately_.end() && same(*it)) return it->doc;
    ReadLately kept;
    if (auto it = readBefore_.find(path); it != readBefore_.end() && same(*it)) {
        // An entry still in use moves up to the recent generation, and so survives the next
        // turnover.
        kept = std::move(*it);
        readBefore_.erase(it);
    } else {
        try {
            // The bytes are copied because the body outlives the view it is read from.
            kept = ReadLately{std::make_shared<const detail::DocumentBody>(codec::checkDocument(blob.toByteArray())), version,
                              blob.size()};
        } catch (const Error& e) {
            noteDamaged(path, e);
            return nullptr;
        }
    }
    // When the recent generation is full by count or by bytes, it becomes the older one and the
    // previous older one is dropped. This bounds the cache at about two generations without
    // tracking the age of each entry.
    if (readLately_.size() >= kReadsKept || readLatelyBytes_ >= kReadBytesKept) {
        readBefore_ = std::move(readLately_);
        readLately_.clear();
        readLatelyBytes_ = 0;
    }
    // Taken before kept is moved into the hash below.
    std::shared_ptr<const detail::DocumentBody> doc = kept.doc;
    readLately_.insert(path, std::move(kept));
    // What the entry holds, not its stored bytes alone: a small document's field tables, body,
    // path and hash node come to about as much again.
    readLatelyBytes_ += doc->storedFootprint() + path.size() * qsizetype(sizeof(QChar)) + kReadEntryBytes;
    return doc;
}

void DocumentStore::forgetReadLately() {
    readLately_.clear();
    readBefore_.clear();
    // The tally covers readLately_ alone, so it goes back to zero with it.
    readLatelyBytes_ = 0;
}

// Feeds three lists: damageLogged_ limits the warning to one per path, damaged_ is handed out by
// takeDamaged(), and unmarked_ waits for markDamaged() to write it down.
void DocumentStore::noteDamaged(const QString& path, const Error& e) {
    if (!damageLogged_.contains(path)) {
        damageLogged_.insert(path);
        qWarning("docdb: the stored document %s is damaged (%s); it is left out of queries",
                 qPrintable(path), qPrintable(e.message()));
    }
    damaged_ << path;
    unmarked_ << path;
}

// Sees marks already written; damage noted but still waiting in unmarked_ does not show.
bool DocumentStore::hasDamaged(qint64 coll) {
    auto s = prepare(QStringLiteral("SELECT 1 FROM damaged WHERE coll=?1 LIMIT 1"));
    s.bind(1, coll);
    return s.step();
}

// Writes down the damage met by reads, in a transaction of its own. Called inside an open one it
// returns with the list untouched, so a later call can do the work.
void DocumentStore::markDamaged() {
    if (unmarked_.isEmpty() || engine_->inTransaction()) return;
    QStringList found;
    // The list is emptied before the work starts. If that work throws, these paths come back only
    // when a read meets them again.
    found.swap(unmarked_);
    found.removeDuplicates();
    // Known marks are sifted out first, so that no write transaction is opened when there is
    // nothing new to mark.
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
                // Decoded again inside the transaction: a record that now reads well was rewritten
                // since, and gets no mark.
                codec::decodeDocument(s.blob(0));
                continue;
            } catch (const Error&) {
            }
            prepare(QStringLiteral("INSERT INTO damaged(coll, name) VALUES(?1, ?2) ON CONFLICT DO NOTHING")).bind(1, coll).bind(2, name).run();
        }
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

// Empties the list as it hands it over, each path once, so a second call returns only what was met
// in between.
QStringList DocumentStore::takeDamaged() {
    QStringList out;
    out.swap(damaged_);
    out.removeDuplicates();
    return out;
}

// Builds the VALUES rows of an insert in which the leading parameters are shared. For n = 2
// without a third one the text is (?1,?2,?3,?4),(?1,?2,?5,?6). The reference holds until a call
// with a larger n makes the list grow and move.
const QString& DocumentStore::valuesOfRows(size_t n, bool third) {
    std::vector<QString>& built = valuesOfRows_[third ? 1 : 0];
    if (built.size() <= n) built.resize(n + 1);
    QString& sql = built[n];
    const size_t shared = third ? 3 : 2;
    if (sql.isEmpty())
        for (size_t i = 0; i < n; ++i) {
            if (i) sql += QLatin1Char(',');
            sql += (third ? QStringLiteral("(?1,?2,?3,?%1,?%2)") : QStringLiteral("(?1,?2,?%1,?%2)"))
                       .arg(shared + 1 + 2 * i)
                       .arg(shared + 2 + 2 * i);
        }
    return sql;
}

// Kept by head and row count, so that inserts of one shape have the same text and meet the same
// cached statement in prepare(). Returned by value, as the list may move when it grows.
QString DocumentStore::rowsSql(const QString& head, size_t n, bool third) {
    std::vector<QString>& built = rowsSql_[third ? 1 : 0][head];
    if (built.size() <= n) built.resize(n + 1);
    if (built[n].isEmpty()) built[n] = head + valuesOfRows(n, third) + QStringLiteral(" ON CONFLICT DO NOTHING");
    return built[n];
}

qint64 DocumentStore::changedRows() const { return engine_->changedRows(); }

// The reverse of collectionKey: a scan of the cached keys, then the table. An unknown key comes
// back as its number in text, so the result is not always a real path.
QString DocumentStore::collectionPathOf(qint64 coll) {
    for (auto it = collections_.constBegin(); it != collections_.constEnd(); ++it)
        if (*it == coll) return it.key();
    auto s = prepare(QStringLiteral("SELECT path FROM collections WHERE key=?1"));
    s.bind(1, coll);
    return s.step() ? s.text(0) : QString::number(coll);
}

// Deletes by collection and name alone, without the old data. That makes it work for a record
// whose body does not decode, where remove() could not tell which index rows to delete.
void DocumentStore::purge(qint64 coll, const QString& id) {
    takePrefetched(coll, id);
    // Counted so that knownLarge() can tell how far its remembered sizes have aged.
    ++writes_[coll];
    for (const char* sql : {"DELETE FROM docs WHERE coll=?1 AND name=?2",
                            "DELETE FROM field_index WHERE coll=?1 AND name=?2",
                            "DELETE FROM element_index WHERE coll=?1 AND name=?2",
                            "DELETE FROM composite_index WHERE coll=?1 AND name=?2",
                            "DELETE FROM damaged WHERE coll=?1 AND name=?2"}) {
        auto s = prepare(QString::fromLatin1(sql));
        s.bind(1, coll).bind(2, id).run();
    }
}

qint64 DocumentStore::version(qint64 coll, const QString& id) {
    // Zero stands for a document that is not there.
    if (coll < 0) return 0;
    // A batch read's answer stays for the write's own read of the document.
    if (const auto it = prefetched_.constFind({coll, id}); it != prefetched_.constEnd()) return it->found ? it->version : 0;
    auto s = prepare(QStringLiteral("SELECT version FROM docs WHERE coll=?1 AND name=?2"));
    s.bind(1, coll).bind(2, id);
    return s.step() ? s.integer(0) : 0;
}

// Only on SQLite does put() ask for the row id of the document; elsewhere the id passed on to the
// index stays empty.
bool DocumentStore::rowsNameDocs() const { return engine_->kind() == SqlEngine::Kind::Sqlite; }

// Writes the document row first, since its row id is needed for the composite index, and the index
// rows after it. oldData must be what is stored now, or null for a new document, because the index
// rows to delete are worked out from it.
void DocumentStore::put(qint64 coll, const QString& id, const Map* oldData, const Map& newData, qint64 version) {
    takePrefetched(coll, id);
    static const QString kPut = QStringLiteral(
        "INSERT INTO docs(coll, name, version, data) VALUES(?1, ?2, ?3, ?4)"
        " ON CONFLICT(coll, name) DO UPDATE SET version=excluded.version, data=excluded.data");
    // An update keeps the row and its id: the rows naming it stay true.
    static const QString kPutNamingRow = kPut + QStringLiteral(" RETURNING rowid");
    // A document read in this transaction is there still (the write lock is ours): rewritten
    // in place, without the insert that would fail on its key first.
    static const QString kRewrite =
        QStringLiteral("UPDATE docs SET version=?3, data=?4 WHERE coll=?1 AND name=?2 RETURNING rowid");
    std::optional<qint64> doc;
    const QByteArray data = codec::encodeDocument(newData);
    if (oldData && rowsNameDocs()) {
        auto up = prepare(kRewrite);
        up.bind(1, coll).bind(2, id).bind(3, version).bind(4, data);
        if (up.step()) doc = up.integer(0);
        up.run();
    }
    // Reached when there is no old data, when the engine is not SQLite, or when the UPDATE met no
    // row; the upsert covers all three.
    if (!doc) {
        auto s = prepare(rowsNameDocs() ? kPutNamingRow : kPut);
        s.bind(1, coll).bind(2, id).bind(3, version).bind(4, data);
        if (rowsNameDocs() && s.step()) doc = s.integer(0);
        s.run();
    }
    ++writes_[coll];
    writeIndex(coll, id, oldData, &newData, doc);
}

// oldData must match the stored document: index rows for fields it lacks would stay behind.
void DocumentStore::remove(qint64 coll, const QString& id, const Map& oldData) {
    takePrefetched(coll, id);
    ++writes_[coll];
    auto s = prepare(QStringLiteral("DELETE FROM docs WHERE coll=?1 AND name=?2"));
    s.bind(1, coll).bind(2, id).run();
    writeIndex(coll, id, &oldData, nullptr, std::nullopt);
}

void DocumentStore::writeIndex(qint64 coll, const QString& id, const Map* oldData, const Map* newData,
                               std::optional<qint64> doc) {
    static const QString kDelete[] = {
        QStringLiteral("DELETE FROM field_index WHERE coll=?1 AND field=?2 AND key=?3 AND name=?4"),
        QStringLiteral("DELETE FROM element_index WHERE coll=?1 AND field=?2 AND key=?3 AND name=?4")};
    static const QString kInsert[] = {
        QStringLiteral("INSERT INTO field_index(coll, name, field, key) VALUES"),
        QStringLiteral("INSERT INTO element_index(coll, name, field, key) VALUES")};
    // Only the entries that differ are touched: an increment rewrites one row, not sixty.
    const auto [before, after] = changedIndex(oldData, newData, declaredFields(coll));
    // Table 0 is field_index and table 1 is element_index, in the order of the statement arrays
    // above.
    const auto apply = [&](int table, const IndexEntries& b, const IndexEntries& a) {
        // The difference is taken both ways. Changing n from 1 to 2 deletes the row with the key
        // of 1 and inserts one with the key of 2, while entries on both sides are left alone.
        const IndexEntries gone = storeMinus(b, a);
        if (!gone.empty()) {
            auto del = prepare(kDelete[table]);
            for (const auto& [f, k] : gone) del.bind(1, coll).bind(2, f).bind(3, k).bind(4, id).run();
        }
        insertRows(kInsert[table], coll, id, storeMinus(a, b));
    };
    apply(0, before.scalars, after.scalars);
    apply(1, before.elements, after.elements);
    writeComposite(coll, id, oldData, newData, doc);
}

namespace {
// The zero bytes keep neighbouring parts apart, so that "ab" with "c" differs from "a" with "bc".
// The sort key goes last, where bytes of its own cannot be taken for a separator.
QByteArray pointKey(qint64 coll, const QString& table, const QString& field, const QByteArray& key) {
    return QByteArray::number(coll) + '\0' + table.toUtf8() + '\0' + field.toUtf8() + '\0' + key;
}
}  // namespace

// Answers whether a set counted earlier can still be taken to hold at least cap entries; the
// result is cap itself, not the size. It is an estimate: a set counted at 1000 is trusted for
// fewer than 250 writes to the collection, after which it is counted anew. Below a count of 4 the
// allowance is zero, so such sets are not remembered.
std::optional<qint64> DocumentStore::knownLarge(qint64 coll, const QString& table, const QString& field,
                                                const QByteArray& key, qint64 cap) const {
    const auto it = large_.constFind(pointKey(coll, table, field, key));
    if (it == large_.constEnd() || cap > it->n || writes_.value(coll) - it->writes >= it->n / 4) return std::nullopt;
    return cap;
}

void DocumentStore::noteCount(qint64 coll, const QString& table, const QString& field, const QByteArray& key,
                              qint64 n, qint64 cap) {
    const QByteArray at = pointKey(coll, table, field, key);
    // The count stopped short of the cap, so the set is small and cheap to count again; an older,
    // larger figure for it must go.
    if (n < cap) {
        large_.remove(at);
        return;
    }
    // A planner's sets are few (its queries' shops and terms); a store that met many starts over.
    if (large_.size() >= 4096) large_.clear();
    // The collection's write count is stored beside the size, as the point from which knownLarge()
    // measures age.
    large_.insert(at, Counted{n, writes_.value(coll)});
}

qint64 DocumentStore::count(qint64 coll) {
    if (coll < 0) return 0;
    // Records marked damaged are left out, as they are of the counts served from index rows.
    auto s = prepare(QStringLiteral(
        "SELECT (SELECT count(*) FROM docs WHERE coll=?1) - (SELECT count(*) FROM damaged WHERE coll=?1)"));
    s.bind(1, coll);
    return s.step() ? s.integer(0) : 0;
}

bool DocumentStore::operationApplied(const QString& opId) {
    auto s = prepare(QStringLiteral("SELECT 1 FROM applied_operations WHERE op_id=?1"));
    s.bind(1, opId);
    return s.step();
}

QSet<QString> DocumentStore::operationsApplied(const QStringList& opIds) {
    QSet<QString> out;
    // Chunked so that only a few statement shapes get prepared.
    constexpr qsizetype kChunk = 64;
    for (qsizetype at = 0; at < opIds.size(); at += kChunk) {
        // The last chunk may be shorter: 130 ids are asked for as 64, 64 and 2.
        const qsizetype n = std::min(kChunk, opIds.size() - at);
        QString sql = QStringLiteral("SELECT op_id FROM applied_operations WHERE op_id IN (");
        // Parameters count from 1, hence i + 1 both here and in the binding below.
        for (qsizetype i = 0; i < n; ++i) sql += (i ? QStringLiteral(",?%1") : QStringLiteral("?%1")).arg(i + 1);
        sql += QLatin1Char(')');
        auto s = prepare(sql);
        for (qsizetype i = 0; i < n; ++i) s.bind(int(i + 1), opIds[at + i]);
        while (s.step()) out.insert(s.text(0));
    }
    return out;
}

void DocumentStore::recordOperation(const QString& opId, qint64 atMicros) {
    auto s = prepare(QStringLiteral("INSERT INTO applied_operations(op_id, applied_at) VALUES(?1, ?2)"));
    s.bind(1, opId).bind(2, atMicros).run();
}

// Passes the entry on to the engine. gone, when given, goes along in encoded form; otherwise the
// bytes are empty.
qint64 DocumentStore::appendChange(const QString& log, const QString& opId, const QString& path, const char* kind,
                                   qint64 atMicros, const Map* gone, qint64 laterThan) {
    return engine_->appendChange(log, opId, path, QString::fromLatin1(kind), atMicros,
                                 gone ? codec::encodeDocument(*gone) : QByteArray(), laterThan);
}

// The condition that keeps a query to one log, with the name as parameter n. It is empty for an
// engine with a single log, and callers must then bind no name.
QString DocumentStore::logFilter(int n) const {
    return engine_->separateLogs() ? QStringLiteral("ent=?%1").arg(n) : QString();
}

QStringList DocumentStore::logs() {
    // An engine that keeps one log has it without a name, so no query is needed.
    if (!engine_->separateLogs()) return {QString()};
    QStringList out;
    auto s = prepare(QStringLiteral("SELECT ent FROM log_heads ORDER BY ent"));
    while (s.step()) out << s.text(0);
    return out;
}

qint64 DocumentStore::lastSequence(const QString& log) {
    const QString filter = logFilter(1);
    auto s = prepare(filter.isEmpty() ? QStringLiteral("SELECT max(seq) FROM changes")
                                      : QStringLiteral("SELECT max(seq) FROM changes WHERE ") + filter);
    if (!filter.isEmpty()) s.bind(1, log);
    // max() over no rows still gives one row, holding null; the test turns that into 0 for an
    // empty log.
    return s.step() && !s.isNull(0) ? s.integer(0) : 0;
}

// Nothing means that there is no such log. The unnamed log counts as present with base 0 even
// before it has a row in log_heads.
std::optional<qint64> DocumentStore::logBase(const QString& log) {
    if (!engine_->separateLogs()) return log.isEmpty() ? std::optional<qint64>(0) : std::nullopt;
    auto s = prepare(QStringLiteral("SELECT base FROM log_heads WHERE ent=?1"));
    s.bind(1, log);
    if (s.step()) return s.integer(0);
    return log.isEmpty() ? std::optional<qint64>(0) : std::nullopt;
}

}  // namespace docdb::store
