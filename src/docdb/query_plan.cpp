#include "docdb/query_plan.h"

#include "docdb/aggregates.h"
#include "docdb/composite_plan.h"
#include "docdb/doc_path.h"
#include "docdb/query_eval.h"
#include "docdb/sql_builder.h"
#include "docdb/value_codec.h"

#include <QSet>

#include <algorithm>

#include <variant>

namespace docdb::plan {

namespace {

using store::DocumentStore;
using store::Stmt;

constexpr int kCountCap = 2000;   // counting stops here: past it a set is simply "large"
constexpr int kSmallSet = 150;    // a point filter this small is loaded whole rather than streamed
constexpr int kDriverCap = 500;   // choosing a driver for a stream only needs to tell small from large

const QString kFieldTable = QStringLiteral("field_index");
const QString kElementTable = QStringLiteral("element_index");

// One index lookup with a single key: an equality or array-contains. A prefix key finds
// candidates, which eval then holds to the whole value, as it does every candidate.
struct Point {
    QString table;
    QString field;
    QByteArray key;
    size_t filter = 0;  // its place in the query
};

// Several keys of one filter ("in", "array-contains-any"): usable to drive, not to probe.
struct MultiPoint {
    QString table;
    QString field;
    std::vector<QByteArray> keys;
};

struct Bound {
    QByteArray key;
    bool inclusive = true;
};

struct Range {
    QString field;
    std::optional<Bound> lo, hi;
};

bool allKeyed(const Value& arrayValue) {
    if (!arrayValue.isArray() || arrayValue.toArray().empty()) return false;
    for (const auto& e : arrayValue.toArray())
        if (!codec::hasKey(e)) return false;
    return true;
}

void tighten(std::optional<Bound>& b, Bound nb, bool lower) {
    if (!b) {
        b = nb;
        return;
    }
    const int c = nb.key.compare(b->key);
    if ((lower && c > 0) || (!lower && c < 0)) b = nb;
    else if (c == 0) b->inclusive = b->inclusive && nb.inclusive;
}

// At most kMaxIndexProbes lookups (the points and multi-key filters): a statement joins each but
// its driver beside its scan, and the filters past them are tested on the documents.
struct Analysis {
    std::vector<Point> points;
    std::vector<MultiPoint> multis;
    std::vector<Range> ranges;  // at most one per field

    Range& rangeOf(const QString& field) {
        for (auto& r : ranges)
            if (r.field == field) return r;
        ranges.push_back(Range{field, {}, {}});
        return ranges.back();
    }
};

Analysis analyse(const QuerySpec& q) {
    Analysis a;
    for (size_t i = 0; i < q.filters.size(); ++i) {
        const Filter& f = q.filters[i];
        if (f.field == kDocumentIdField) continue;  // checked over the candidates
        const bool room = a.points.size() + a.multis.size() < size_t(kMaxIndexProbes);
        switch (f.op) {
        case Filter::Op::Eq:
            if (room && codec::hasKey(f.value)) a.points.push_back(Point{kFieldTable, f.field, codec::sortKey(f.value), i});
            break;
        case Filter::Op::ArrayContains:
            if (room && codec::hasKey(f.value))
                a.points.push_back(Point{kElementTable, f.field, codec::sortKey(f.value), i});
            break;
        case Filter::Op::In:
        case Filter::Op::ArrayContainsAny:
            if (room && allKeyed(f.value)) {
                MultiPoint m{f.op == Filter::Op::In ? kFieldTable : kElementTable, f.field, {}};
                for (const auto& e : f.value.toArray()) m.keys.push_back(codec::sortKey(e));
                a.multis.push_back(std::move(m));
            }
            break;
        case Filter::Op::Lt:
        case Filter::Op::Le:
        case Filter::Op::Gt:
        case Filter::Op::Ge: {
            if (!codec::hasKey(f.value)) break;
            // A range never leaves the kind of its value.
            Range& r = a.rangeOf(f.field);
            const QByteArray k = codec::sortKey(f.value);
            const bool lower = f.op == Filter::Op::Gt || f.op == Filter::Op::Ge;
            // Values past a prefix bound may share its key.
            const bool incl = f.op == Filter::Op::Le || f.op == Filter::Op::Ge || codec::isPrefixKey(k);
            tighten(r.lo, lower ? Bound{k, incl} : Bound{codec::rankStart(f.value.type()), true}, true);
            tighten(r.hi, lower ? Bound{codec::rankEnd(f.value.type()), false} : Bound{k, incl}, false);
            break;
        }
        default: break;
        }
    }
    return a;
}

// The query less the point filters the SQL holds exactly (every point is the driver or a probe):
// eval then checks only what the keys did not decide.
QuerySpec withoutDecidedPoints(const QuerySpec& q, const Analysis& a) {
    std::vector<bool> decided(q.filters.size(), false);
    for (const auto& pt : a.points) decided[pt.filter] = codec::hasExactKey(q.filters[pt.filter].value);
    QuerySpec rest = q;
    rest.filters.clear();
    for (size_t i = 0; i < q.filters.size(); ++i)
        if (!decided[i]) rest.filters.push_back(q.filters[i]);
    return rest;
}

qint64 boundedCount(DocumentStore& db, qint64 coll, const QString& table, const QString& field, const QByteArray& key,
                    int cap = kCountCap) {
    // A shop's products or a short search term: counted to the cap once, not at every query.
    if (const auto large = db.knownLarge(coll, table, field, key, cap)) return *large;
    Sql sql;
    sql.text = QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE coll=%2 AND field=%3 AND key=%4 LIMIT %5) AS hits")
                   .arg(table, sql.p(coll), sql.p(field), sql.p(key))
                   .arg(cap);
    Stmt s = sql.prepare(db);
    const qint64 n = s.step() ? s.integer(0) : 0;
    db.noteCount(coll, table, field, key, n, cap);
    return n;
}

// The rows of a multi-key filter, counted to the cap in one statement: a look-up's few keys
// (a code's written forms) cost one index walk, not one each.
qint64 boundedCount(DocumentStore& db, qint64 coll, const MultiPoint& m, int cap = kCountCap) {
    if (m.keys.size() == 1) return boundedCount(db, coll, m.table, m.field, m.keys.front(), cap);
    for (const auto& k : m.keys)
        if (db.knownLarge(coll, m.table, m.field, k, cap)) return cap;
    Sql sql;
    QString keys;
    for (const auto& k : m.keys) keys += (keys.isEmpty() ? QString() : QStringLiteral(",")) + sql.p(k);
    sql.text = QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE coll=%2 AND field=%3 AND key IN (%4) LIMIT %5) AS hits")
                   .arg(m.table, sql.p(coll), sql.p(m.field), keys)
                   .arg(cap);
    Stmt s = sql.prepare(db);
    return s.step() ? s.integer(0) : 0;
}

// Adds "AND EXISTS(...)" probes for every point filter except the driving one.
void addProbes(Sql& sql, const QString& coll, const QString& nameColumn, const std::vector<Point>& points,
               const Point* except) {
    for (const auto& pt : points) {
        if (&pt == except) continue;
        sql.text += QStringLiteral(" AND EXISTS(SELECT 1 FROM %1 WHERE coll=%2 AND field=%3 AND key=%4 AND name=%5)")
                        .arg(pt.table, coll, sql.p(pt.field), sql.p(pt.key), nameColumn);
    }
}

void addRange(Sql& sql, const QString& column, const Range& r) {
    if (r.lo) sql.text += QStringLiteral(" AND %1 %2 %3").arg(column, r.lo->inclusive ? ">=" : ">", sql.p(r.lo->key));
    if (r.hi) sql.text += QStringLiteral(" AND %1 %2 %3").arg(column, r.hi->inclusive ? "<=" : "<", sql.p(r.hi->key));
}

struct Scan {
    DocumentStore& db;
    qint64 coll;
    QString collPath;
    const SnapshotMetadata& meta;

    // The row of a statement selecting (name, data, version): the data's bytes copied only for
    // a document not read lately.
    DocumentSnapshot snapshot(const Stmt& s, const QString& name) const {
        // A damaged record reads as a missing document, which the query leaves out.
        const QString path = collPath + QLatin1Char('/') + name;
        return DocumentSnapshot(path, db.readStored(path, s.blobView(1), s.integer(2)), meta);
    }
    DocumentSnapshot snapshot(const Stmt& s) const { return snapshot(s, s.text(0)); }

    // Every candidate of a query without streaming: the smallest point set, else a range,
    // else the whole collection. True when the SQL held every point filter.
    bool candidates(const Analysis& a, std::vector<DocumentSnapshot>& out) {
        // A multi-key filter is usually the few keys of a look-up: counted first, it bounds the
        // counts of the point filters (a shop's products) to what could still beat it.
        const Point* driver = nullptr;
        const MultiPoint* multi = nullptr;
        qint64 best = -1;
        const auto capNow = [&best] { return best < 0 ? kCountCap : int(std::min<qint64>(kCountCap, best + 1)); };
        for (const auto& m : a.multis) {
            const qint64 n = boundedCount(db, coll, m, capNow());
            // Every filter must hold: a multi-key filter no row holds leaves nothing to read
            // (a code no product holds).
            if (n == 0) return true;
            if (best < 0 || n < best) {
                best = n;
                multi = &m;
            }
        }
        // A lone point drives uncounted: there is nothing to choose.
        if (a.points.size() == 1 && a.multis.empty()) driver = &a.points.front();
        else
            for (const auto& pt : a.points) {
                const qint64 n = boundedCount(db, coll, pt.table, pt.field, pt.key, capNow());
                if (best < 0 || n < best) {
                    best = n;
                    driver = &pt;
                    multi = nullptr;
                }
            }
        Sql sql;
        const QString c = sql.p(coll);
        if (multi) {
            QSet<QString> seen;
            for (const auto& k : multi->keys) {
                Sql one;
                const QString c1 = one.p(coll);
                one.text = QStringLiteral("SELECT d.name, x.data, x.version FROM %1 d JOIN docs x ON x.coll=d.coll AND x.name=d.name"
                                          " WHERE d.coll=%2 AND d.field=%3 AND d.key=%4")
                               .arg(multi->table, c1, one.p(multi->field), one.p(k));
                addProbes(one, c1, QStringLiteral("d.name"), a.points, nullptr);
                Stmt s = one.prepare(db);
                while (s.step()) {
                    const QString name = s.text(0);
                    if (seen.contains(name)) continue;
                    seen.insert(name);
                    out.push_back(snapshot(s, name));
                }
            }
            return true;
        }
        if (driver) {
            sql.text = QStringLiteral("SELECT d.name, x.data, x.version FROM %1 d JOIN docs x ON x.coll=d.coll AND x.name=d.name"
                                      " WHERE d.coll=%2 AND d.field=%3 AND d.key=%4")
                           .arg(driver->table, c, sql.p(driver->field), sql.p(driver->key));
            addProbes(sql, c, QStringLiteral("d.name"), a.points, driver);
        } else if (!a.ranges.empty()) {
            const Range& r = a.ranges.front();
            sql.text = QStringLiteral("SELECT d.name, x.data, x.version FROM field_index d JOIN docs x ON x.coll=d.coll AND x.name=d.name"
                                      " WHERE d.coll=%1 AND d.field=%2")
                           .arg(c, sql.p(r.field));
            addRange(sql, QStringLiteral("d.key"), r);
        } else {
            sql.text = QStringLiteral("SELECT name, data, version FROM docs WHERE coll=%1").arg(c);
        }
        Stmt s = sql.prepare(db);
        while (s.step()) out.push_back(snapshot(s));
        return driver || a.points.empty();
    }

    // Streams documents in the query's leading order and stops once the limit is met.
    std::vector<DocumentSnapshot> streamed(const QuerySpec& q, const Analysis& a) {
        const std::vector<OrderBy> order = eval::effectiveOrder(q);
        const OrderBy lead = order.front();
        const bool desc = lead.descending != q.limitToLast;
        const QString dir = desc ? QStringLiteral(" DESC") : QString();
        const qint64 limit = *q.limit;

        // A multi-key filter is usually the few keys of a look-up, which no stream can drive:
        // when they hold a small set it is loaded whole, as without a limit, rather than the
        // query streaming a shop's products in order and probing each for a key.
        for (const auto& m : a.multis) {
            const qint64 n = boundedCount(db, coll, m, kSmallSet);
            if (n == 0) return {};
            if (n < kSmallSet) {
                std::vector<DocumentSnapshot> all;
                const bool decided = candidates(a, all);
                return eval::run(decided ? withoutDecidedPoints(q, a) : q, std::move(all));
            }
        }

        // Ordered by id the driver is streamed: its size matters. Ordered by a field the scan
        // follows that field's index and the points only decide whether a small set is loaded.
        const bool byId = lead.field == kDocumentIdField;
        const int cap = byId ? kDriverCap : kSmallSet;
        const Point* driver = nullptr;
        qint64 best = -1;
        // Array elements are counted first: an equality wins a tie at the cap, so once every
        // element reached it a lone equality drives uncounted, as does a lone point by id.
        std::vector<const Point*> toCount;
        for (const auto& pt : a.points)
            if (pt.table != kFieldTable) toCount.push_back(&pt);
        for (const auto& pt : a.points)
            if (pt.table == kFieldTable) toCount.push_back(&pt);
        for (size_t i = 0; i < toCount.size(); ++i) {
            const Point* pt = toCount[i];
            const bool loneEquality = i + 1 == toCount.size() && pt->table == kFieldTable &&
                                      (i == 0 || toCount[i - 1]->table != kFieldTable);
            if (byId && (toCount.size() == 1 || (loneEquality && best >= cap))) {
                driver = pt;
                best = cap;
                break;
            }
            // Past best + 1 a set can no longer win.
            const int capNow = best < 0 ? cap : int(std::min<qint64>(cap, best + 1));
            const qint64 n = boundedCount(db, coll, pt->table, pt->field, pt->key, capNow);
            // Both at the cap: an equality (a shop's products) rather than an array element (a
            // search term of a letter or two, which a large share of the documents hold).
            const bool tieToEquality = n == best && best >= cap && pt->table == kFieldTable && driver->table != kFieldTable;
            if (best < 0 || n < best || tieToEquality) {
                best = n;
                driver = pt;
            }
        }

        Sql sql;
        const QString c = sql.p(coll);
        bool exact = false;
        bool keyed = false;
        if (lead.field == kDocumentIdField) {
            exact = true;  // ids are unique within a collection: nothing ties
            const QString col = driver ? QStringLiteral("d.name") : QStringLiteral("name");
            if (driver) {
                sql.text = QStringLiteral("SELECT d.name, x.data, x.version FROM %1 d JOIN docs x ON x.coll=d.coll AND x.name=d.name"
                                          " WHERE d.coll=%2 AND d.field=%3 AND d.key=%4")
                               .arg(driver->table, c, sql.p(driver->field), sql.p(driver->key));
                addProbes(sql, c, QStringLiteral("d.name"), a.points, driver);
            } else {
                sql.text = QStringLiteral("SELECT name, data, version FROM docs x WHERE coll=%1").arg(c);
            }
            // Id cursors bound the scan, so that a later page does not read the earlier ones.
            const auto idBound = [&](const std::optional<Cursor>& cur, bool isStart) {
                if (!cur || cur->values.size() != 1) return;
                const Value& v = cur->values.front();
                if (!v.isString() && !v.isReference()) return;
                const bool bare = v.isString() && !v.toString().contains(QLatin1Char('/'));
                if (!bare && v.toString().section(QLatin1Char('/'), 0, -2) != collPath) return;
                const QString id = v.toString().section(QLatin1Char('/'), -1);
                const bool lower = isStart != lead.descending;
                sql.text += QStringLiteral(" AND %1 %2 %3").arg(col, lower ? ">=" : "<=", sql.p(id));
            };
            idBound(q.startAt, true);
            idBound(q.endAt, false);
            sql.text += QStringLiteral(" ORDER BY %1%2").arg(col, dir);
        } else {
            if (driver && best < kSmallSet) {
                std::vector<DocumentSnapshot> all;
                const bool decided = candidates(a, all);
                return eval::run(decided ? withoutDecidedPoints(q, a) : q, std::move(all));
            }
            keyed = true;
            exact = order.size() == 2 && order[1].field == kDocumentIdField &&
                    order[1].descending == order[0].descending;
            Range r{lead.field, {}, {}};
            for (const auto& have : a.ranges)
                if (have.field == lead.field) r = have;
            for (const auto& pt : a.points)
                if (pt.table == kFieldTable && pt.field == lead.field) {
                    tighten(r.lo, Bound{pt.key, true}, true);
                    tighten(r.hi, Bound{pt.key, true}, false);
                }
            // The first cursor value bounds the scan (inclusively: the cursor itself decides).
            const auto cursorBound = [&](const std::optional<Cursor>& cur, bool isStart) {
                if (!cur || cur->values.empty() || !codec::hasKey(cur->values.front())) return;
                const Bound b{codec::sortKey(cur->values.front()), true};
                const bool lower = isStart != lead.descending;
                tighten(lower ? r.lo : r.hi, b, lower);
            };
            cursorBound(q.startAt, true);
            cursorBound(q.endAt, false);
            sql.text = QStringLiteral("SELECT d.name, x.data, x.version, d.key FROM field_index d JOIN docs x ON x.coll=d.coll"
                                      " AND x.name=d.name WHERE d.coll=%1 AND d.field=%2")
                           .arg(c, sql.p(lead.field));
            addRange(sql, QStringLiteral("d.key"), r);
            addProbes(sql, c, QStringLiteral("d.name"), a.points, nullptr);
            sql.text += QStringLiteral(" ORDER BY d.key%1, d.name%1").arg(dir);
        }

        // Every point is the driver or a probe.
        const QuerySpec rest = withoutDecidedPoints(q, a);
        std::vector<DocumentSnapshot> hits;
        QByteArray lastKey;
        bool full = false;
        Stmt s = sql.prepare(db);
        while (s.step()) {
            QByteArray key;
            if (keyed) {
                key = s.blob(3);
                // Past the limit only documents tied on the leading key can still rank earlier;
                // values cut to one prefix tie whatever their ids.
                if (full && ((exact && !codec::isPrefixKey(lastKey)) || key != lastKey)) break;
            } else if (full) {
                break;
            }
            DocumentSnapshot doc = snapshot(s);
            if (!doc.exists() || !eval::matches(rest, doc) || !eval::withinCursors(q, order, doc))
                continue;
            hits.push_back(std::move(doc));
            if (qint64(hits.size()) >= limit && !full) {
                full = true;
                lastKey = key;
                if (!keyed) break;
            }
        }
        return eval::run(rest, std::move(hits));
    }
};

bool declaresAll(DocumentStore& db, const QString& collectionId, const QuerySpec& q) {
    const store::IndexedFields* declared = db.declaredFieldsOfGroup(collectionId);
    if (!declared) return true;
    for (const auto& f : q.filters)
        if (f.field != kDocumentIdField && !declared->has(f.field)) return false;
    for (const auto& o : q.orderBy)
        if (o.field != kDocumentIdField && !declared->has(o.field)) return false;
    return true;
}

// In a collection with declared fields, a query that no composite index answers needs the
// single-field rows of every field it filters or orders on: without them it would scan.
void requireDeclared(DocumentStore& db, const QString& collectionId, const QuerySpec& q) {
    const store::IndexedFields* declared = db.declaredFieldsOfGroup(collectionId);
    if (!declared) return;
    QStringList missing;
    const auto need = [&](const QString& field) {
        const QString quoted = QLatin1Char('\'') + field + QLatin1Char('\'');
        if (field != kDocumentIdField && !declared->has(field) && !missing.contains(quoted)) missing << quoted;
    };
    for (const auto& f : q.filters) need(f.field);
    for (const auto& o : q.orderBy) need(o.field);
    if (missing.isEmpty()) return;
    throw Error(Code::FailedPrecondition,
                QStringLiteral("The query on '%1' needs an index on %2: declare the field%3 for the collection '%4'"
                               " or a composite index that fits")
                    .arg(q.collectionPath, missing.join(QStringLiteral(", ")),
                         missing.size() > 1 ? QStringLiteral("s") : QString(), collectionId));
}

// Inequalities on several fields, or an order led by another field than the inequality's,
// can only be served in order from a composite index.
QString needsComposite(const QuerySpec& q) {
    const QStringList fields = eval::inequalityFields(q);
    const auto quoted = [](QStringList l) {
        for (auto& f : l) f = QLatin1Char('\'') + f + QLatin1Char('\'');
        return l.join(QStringLiteral(", "));
    };
    if (fields.size() > 1) return QStringLiteral("inequalities on %1").arg(quoted(fields));
    if (fields.size() == 1 && !q.orderBy.empty() && q.orderBy.front().field != fields.front())
        return QStringLiteral("an order on '%1' before its inequality field '%2'").arg(q.orderBy.front().field, fields.front());
    return QString();
}

}  // namespace

void checkPlannable(DocumentStore& db, const QuerySpec& q) {
    const QString collectionId = q.collectionGroup ? q.collectionPath : paths::collectionId(q.collectionPath);
    const QString form = needsComposite(q);
    // What the single-field rows serve needs no look at the composites.
    if (form.isEmpty() && declaresAll(db, collectionId, q)) return;
    if (!q.collectionGroup && compositeFits(db, collectionId, q)) return;
    if (!form.isEmpty())
        throw Error(Code::FailedPrecondition,
                    QStringLiteral("The query on '%1' (%2) needs a composite index on the collection '%3' that"
                                   " holds its equalities, then its first order")
                        .arg(q.collectionPath, form, collectionId));
    requireDeclared(db, collectionId, q);
}

namespace {

// The query as it is planned: without the filters that cannot change its result (a client may
// send the same one a hundred times, each another join), or nullopt when nothing can match.
// Plannable as the query is: a form that drops inequalities is taken only when it still is.
std::optional<QuerySpec> planned(DocumentStore& db, const QuerySpec& q) {
    checkPlannable(db, q);
    std::optional<QuerySpec> simple = eval::simplified(q);
    if (!simple) return std::nullopt;
    // Repeated and looser filters gone, the same fields, equalities and inequalities remain.
    if (eval::inequalityFields(*simple) == eval::inequalityFields(q)) return simple;
    try {
        checkPlannable(db, *simple);
    } catch (const Error&) {
        return q;
    }
    return simple;
}

}  // namespace

std::vector<DocumentSnapshot> run(DocumentStore& db, const QuerySpec& query, const SnapshotMetadata& meta) {
    const DocumentStore::ReadScope reading(db);
    const std::optional<QuerySpec> simple = planned(db, query);
    if (!simple) return {};
    const QuerySpec& q = *simple;
    const Analysis a = analyse(q);
    if (q.collectionGroup) {
        std::vector<DocumentSnapshot> all;
        bool decided = true;
        for (const auto& c : db.collectionsInGroup(q.collectionPath)) {
            Scan scan{db, c.key, c.path, meta};
            decided = scan.candidates(a, all) && decided;
        }
        return eval::run(decided ? withoutDecidedPoints(q, a) : q, std::move(all));
    }
    const qint64 coll = db.collectionKey(q.collectionPath, false);
    if (coll < 0) return {};
    if (auto fromIndex = runComposite(db, coll, q.collectionPath, q, meta)) return std::move(*fromIndex);
    Scan scan{db, coll, q.collectionPath, meta};
    if (q.limit && *q.limit > 0) return scan.streamed(q, a);
    std::vector<DocumentSnapshot> all;
    const bool decided = scan.candidates(a, all);
    return eval::run(decided ? withoutDecidedPoints(q, a) : q, std::move(all));
}

std::optional<Map> aggregate(DocumentStore& db, const QuerySpec& query, const std::vector<AggregateField>& fields) {
    const DocumentStore::ReadScope reading(db);
    const std::optional<QuerySpec> simple = planned(db, query);
    if (!simple) return aggregates::compute({}, fields);
    const QuerySpec& q = *simple;
    if (q.collectionGroup) return std::nullopt;
    const qint64 coll = db.collectionKey(q.collectionPath, false);
    if (coll < 0) return aggregates::compute({}, fields);
    return aggregateFromRows(db, coll, q, fields);
}

qint64 count(DocumentStore& db, const QuerySpec& query) {
    const DocumentStore::ReadScope reading(db);
    const std::optional<QuerySpec> simple = planned(db, query);
    if (!simple) return 0;
    const QuerySpec& q = *simple;
    if (!q.collectionGroup && q.filters.empty() && q.orderBy.empty() && !q.limit && !q.startAt && !q.endAt)
        return db.count(db.collectionKey(q.collectionPath, false));
    return qint64(run(db, q, SnapshotMetadata{}).size());
}

}  // namespace docdb::plan
