#include "docdb/store_upkeep.h"

#include "docdb/doc_path.h"
#include "docdb/document_store.h"
#include "docdb/sql_engine.h"
#include "docdb/value_codec.h"

#include <algorithm>

namespace docdb::upkeep {

namespace {
constexpr int kMaxPage = 1000;

// The number a log's sequences start after.
qint64 logBase(store::DocumentStore& db, const QString& log) { return db.logBase(log).value_or(0); }
}  // namespace

IntegrityReport quickCheck(store::DocumentStore& db) {
    IntegrityReport r;
    r.checked = true;
    try {
        r.problems = db.engine().quickCheck(kMaxProblems);
    } catch (const Error& e) {
        // A file damaged enough that the check itself cannot run has failed it.
        r.problems << e.message();
    }
    r.ok = r.problems.isEmpty();
    return r;
}

PruneResult prune(store::DocumentStore& db, const Retention& retention, const Timestamp& now) {
    const qint64 nowMicros = now.toMicros();
    const qint64 opsBefore = nowMicros - qint64(retention.replayGuardWindow.count()) * 1000000;
    const qint64 changesBefore = nowMicros - qint64(retention.changeLogWindow.count()) * 1000000;
    PruneResult out;
    db.begin();
    try {
        {
            auto s = db.prepare(QStringLiteral("DELETE FROM applied_operations WHERE applied_at < ?1"));
            s.bind(1, opsBefore).run();
            out.operationIds = db.changedRows();
        }
        const QString filter = db.logFilter(3);
        const QString in = filter.isEmpty() ? QString() : QStringLiteral(" AND ") + filter;
        // Each log keeps its own window; a pass walks each a bounded step.
        for (const QString& log : db.logs()) {
            qint64 oldest = 0, newest = 0;
            {
                auto s = db.prepare(filter.isEmpty()
                                        ? QStringLiteral("SELECT (SELECT min(seq) FROM changes), (SELECT max(seq) FROM changes)")
                                        : QStringLiteral("SELECT (SELECT min(seq) FROM changes WHERE ent=?1),"
                                                         " (SELECT max(seq) FROM changes WHERE ent=?1)"));
                if (!filter.isEmpty()) s.bind(1, log);
                if (s.step() && !s.isNull(0)) {
                    oldest = s.integer(0);
                    newest = s.integer(1);
                }
            }
            if (newest <= 0) continue;
            // Walks up from the oldest entry and stops at the first young one, or at the pass's
            // bound; the newest entry always stays.
            const qint64 bound = std::min(newest, oldest + std::max(1, retention.changesPerPrune));
            qint64 cut = bound;
            {
                auto s = db.prepare(QStringLiteral("SELECT seq FROM changes WHERE seq < ?1 AND at >= ?2%1 ORDER BY seq LIMIT 1").arg(in));
                s.bind(1, bound).bind(2, changesBefore);
                if (!filter.isEmpty()) s.bind(3, log);
                if (s.step()) cut = s.integer(0);
            }
            auto s = db.prepare(QStringLiteral("DELETE FROM changes WHERE seq < ?1%1").arg(
                filter.isEmpty() ? QString() : QStringLiteral(" AND ") + db.logFilter(2)));
            s.bind(1, cut);
            if (!filter.isEmpty()) s.bind(2, log);
            s.run();
            out.changes += db.changedRows();
            out.more = out.more || (cut == bound && bound < newest);
        }
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
    return out;
}

ChangeLogPage readChanges(store::DocumentStore& db, const ChangeLogQuery& query) {
    if (!query.collectionPath.isEmpty()) paths::checkCollection(query.collectionPath);
    if (query.limit <= 0) throw Error(Code::InvalidArgument, QStringLiteral("A change-log read needs a positive limit"));
    const int limit = std::min(query.limit, kMaxPage);

    ChangeLogPage page;
    qint64 oldest = 0;
    const bool logs = !db.logFilter(1).isEmpty();
    {
        // Each end by its own look-up: both aggregates in one select scan the whole log.
        auto s = db.prepare(logs ? QStringLiteral("SELECT (SELECT min(seq) FROM changes WHERE ent=?1),"
                                                  " (SELECT max(seq) FROM changes WHERE ent=?1)")
                                 : QStringLiteral("SELECT (SELECT min(seq) FROM changes), (SELECT max(seq) FROM changes)"));
        if (logs) s.bind(1, query.log);
        if (s.step() && !s.isNull(0)) {
            oldest = s.integer(0);
            page.lastSequence = s.integer(1);
        }
    }
    // A log's sequences start past its base (0 for the shared one; a log begun later, the
    // number the shared one had then) and only pruning removes entries: a gap before the
    // oldest one that the reader has not seen is lost to it.
    if (oldest > std::max(logs ? logBase(db, query.log) : 0, query.afterSequence) + 1)
        throw Error(Code::OutOfRange,
                    QStringLiteral("Changes up to %1 were pruned; read again from the collections, then from %2")
                        .arg(oldest - 1)
                        .arg(page.lastSequence));

    QString sql = QStringLiteral("SELECT seq, op_id, path, kind, at, gone FROM changes WHERE seq > ?1");
    if (logs) sql += QStringLiteral(" AND ent=?2");
    const QString prefix = query.collectionPath + QLatin1Char('/');
    // The documents directly in the collection: its path and one more segment (substr counts
    // characters, not bytes).
    if (!query.collectionPath.isEmpty())
        sql += QStringLiteral(" AND substr(path, 1, ?3) = ?4 AND %1 = 0")
                   .arg(db.engine().positionSql(QStringLiteral("substr(path, ?3 + 1)"), QStringLiteral("'/'")));
    sql += QStringLiteral(" ORDER BY seq LIMIT %1").arg(limit);
    auto s = db.prepare(sql);
    s.bind(1, query.afterSequence);
    if (logs) s.bind(2, query.log);
    if (!query.collectionPath.isEmpty()) s.bind(3, qint64(prefix.toUcs4().size())).bind(4, prefix);
    while (s.step()) {
        ChangeLogEntry e;
        e.sequence = s.integer(0);
        e.operationId = s.text(1);
        e.path = s.text(2);
        e.kind = s.text(3);
        e.at = Timestamp::fromMicros(s.integer(4));
        if (!s.isNull(5)) {
            const QByteArray gone = s.blob(5);
            try {
                if (!gone.isEmpty()) e.gone = codec::decodeDocument(gone);
            } catch (const Error&) {
                // A damaged copy tells no owner: the entry is kept as one without.
            }
        }
        page.entries.push_back(std::move(e));
    }
    return page;
}

}  // namespace docdb::upkeep
