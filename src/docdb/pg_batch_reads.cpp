// On the shared server every read is a round trip, and a sale's batch reads half a dozen
// documents before writing them: they are read in one statement instead. A reader that wants
// several documents together reads them the same way.
#include "docdb/document_store.h"

#include "docdb/doc_path.h"
#include "docdb/sql_engine.h"

#include <QSet>

#include <algorithm>

namespace docdb::store {

void DocumentStore::prefetch(const std::vector<QString>& documentPaths) {
    if (engine_->kind() != SqlEngine::Kind::Postgres || !engine_->inTransaction()) return;
    std::vector<std::pair<qint64, QString>> wanted;
    QSet<std::pair<qint64, QString>> seen;
    for (const auto& path : documentPaths) {
        const auto p = paths::parseDocument(path);
        const qint64 coll = collectionKey(p.collection, false);
        if (coll < 0) continue;  // nothing stored there yet
        std::pair<qint64, QString> key{coll, p.id};
        if (prefetched_.contains(key) || seen.contains(key)) continue;
        seen.insert(key);
        wanted.push_back(std::move(key));
    }
    // The rows stay locked until the write ends: a writer of another change log, whom the
    // log's head does not hold back, waits for them instead of writing over what this one
    // read. In one order, so that two such writers never wait on each other. Chunked so that
    // only a few statement shapes get prepared.
    std::sort(wanted.begin(), wanted.end());
    constexpr size_t kChunk = 64;
    for (size_t at = 0; at < wanted.size(); at += kChunk) {
        const size_t n = std::min(kChunk, wanted.size() - at);
        auto s = prepare(readManySql(n, true));
        for (size_t i = 0; i < n; ++i) s.bind(int(2 * i + 1), wanted[at + i].first).bind(int(2 * i + 2), wanted[at + i].second);
        while (s.step()) prefetched_.insert({s.integer(0), s.text(1)}, Prefetched{true, s.blob(2), s.integer(3)});
        // Only a read that went through says what is absent.
        for (size_t i = 0; i < n; ++i)
            if (!prefetched_.contains(wanted[at + i])) prefetched_.insert(wanted[at + i], Prefetched{});
    }
}

const QString& DocumentStore::readManySql(size_t n, bool lock) {
    std::vector<QString>& shapes = lock ? lockManySql_ : readManySql_;
    if (shapes.size() <= n) shapes.resize(n + 1);
    QString& sql = shapes[n];
    if (sql.isEmpty()) {
        sql = QStringLiteral("SELECT coll, name, data, version FROM docs WHERE ");
        for (size_t i = 0; i < n; ++i) {
            if (i) sql += QStringLiteral(" OR ");
            sql += QStringLiteral("(coll=?%1 AND name=?%2)").arg(2 * i + 1).arg(2 * i + 2);
        }
        if (lock) sql += QStringLiteral(" ORDER BY coll, name FOR UPDATE");
    }
    return sql;
}

namespace {
// The same as readManySql's, for SQLite: its plan of that OR gathers a set of row ids first,
// several times the cost of one look-up of the key per document, which this asks for.
const QString& readEachSql(size_t n) {
    thread_local std::vector<QString> shapes;
    if (shapes.size() <= n) shapes.resize(n + 1);
    QString& sql = shapes[n];
    if (sql.isEmpty())
        for (size_t i = 0; i < n; ++i) {
            if (i) sql += QStringLiteral(" UNION ALL ");
            sql += QStringLiteral("SELECT coll, name, data, version FROM docs WHERE coll=?%1 AND name=?%2").arg(2 * i + 1).arg(2 * i + 2);
        }
    return sql;
}
}  // namespace

std::vector<std::optional<StoredDocument>> DocumentStore::getMany(const std::vector<std::pair<qint64, QString>>& keys) {
    QHash<std::pair<qint64, QString>, size_t> asked;  // key -> its place in wanted
    std::vector<std::pair<qint64, QString>> wanted;
    for (const auto& key : keys)
        if (key.first >= 0 && !asked.contains(key)) {
            asked.insert(key, wanted.size());
            wanted.push_back(key);
        }
    std::vector<std::optional<StoredDocument>> found(wanted.size());
    // Up to 64 documents a statement, each statement its own read transaction.
    constexpr size_t kChunk = 64;
    for (size_t at = 0; at < wanted.size(); at += kChunk) {
        const size_t n = std::min(kChunk, wanted.size() - at);
        auto s = prepare(engine_->kind() == SqlEngine::Kind::Sqlite ? readEachSql(n) : readManySql(n));
        for (size_t i = 0; i < n; ++i) s.bind(int(2 * i + 1), wanted[at + i].first).bind(int(2 * i + 2), wanted[at + i].second);
        while (s.step()) {
            const qint64 coll = s.integer(0);
            const QString id = s.text(1);
            if (auto it = asked.constFind({coll, id}); it != asked.constEnd())
                found[*it] = decodeGot(coll, id, s.blob(2), s.integer(3));
        }
    }
    std::vector<std::optional<StoredDocument>> out(keys.size());
    constexpr size_t kNone = size_t(-1);
    std::vector<size_t> firstAsker(wanted.size(), kNone);
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto it = asked.constFind(keys[i]);
        if (it == asked.constEnd()) continue;
        // The first asker takes the document; a key asked again gets a copy of it.
        if (firstAsker[*it] == kNone) {
            out[i] = std::move(found[*it]);
            firstAsker[*it] = i;
        } else {
            out[i] = out[firstAsker[*it]];
        }
    }
    return out;
}

std::optional<DocumentStore::Prefetched> DocumentStore::takePrefetched(qint64 coll, const QString& id) {
    if (prefetched_.isEmpty()) return std::nullopt;
    auto it = prefetched_.find({coll, id});
    if (it == prefetched_.end()) return std::nullopt;
    Prefetched out = std::move(*it);
    prefetched_.erase(it);
    return out;
}

}  // namespace docdb::store
