#include "docdb/composite_plan.h"

#include "docdb/aggregates.h"
#include "docdb/query_eval.h"
#include "docdb/sql_builder.h"
#include "docdb/utf8_order.h"
#include "docdb/value_codec.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <tuple>

namespace docdb::plan {

namespace {

using Mode = CompositeIndex::Mode;

struct Bound {
    QByteArray key;
    bool inclusive = true;
};

void tighten(std::optional<Bound>& b, const Bound& nb, bool lower) {
    if (!b) {
        b = nb;
        return;
    }
    const int c = nb.key.compare(b->key);
    if ((lower && c > 0) || (!lower && c < 0)) b = nb;
    else if (c == 0) b->inclusive = b->inclusive && nb.inclusive;
}

struct Fit {
    const store::DeclaredIndex* declared = nullptr;
    QByteArray prefix;
    bool ordered = false;  // the field after the held ones is the leading order
    bool streams = false;  // the scan comes in the query's order
    size_t held = 0;
    bool ranged = false;   // the field after the held ones is bounded by a range, the order is another's
    bool orderDescending() const { return ordered && keyDescending(); }
    bool keyDescending() const { return (ordered || ranged) && declared->index.fields[held].mode == Mode::Descending; }
    // The field whose range filters bound the scan past the prefix.
    const QString& boundField(const OrderBy& lead) const { return ranged ? declared->index.fields[held].path : lead.field; }
};

// Past this many rows in its range, a ranged scan is left for the stream in the query's order.
constexpr int kRangedCap = 2000;

// The fields the query holds to one key: equalities and array-contains.
struct Held {
    QHash<QString, QByteArray> equal, contains;
};

Held heldFields(const QuerySpec& q) {
    Held h;
    for (const auto& f : q.filters) {
        if (f.field == kDocumentIdField || !codec::hasKey(f.value)) continue;
        // A second equality on one field, and a value held by its prefix, are checked by eval
        // over the candidates.
        if (f.op == Filter::Op::Eq && !h.equal.contains(f.field)) h.equal.insert(f.field, codec::sortKey(f.value));
        if (f.op == Filter::Op::ArrayContains && !h.contains.contains(f.field))
            h.contains.insert(f.field, codec::sortKey(f.value));
    }
    return h;
}

// Whether every document the query returns holds the field: it is filtered or ordered on.
bool constrains(const QuerySpec& q, const QString& field) {
    for (const auto& f : q.filters)
        if (f.field == field) return true;
    for (const auto& o : q.orderBy)
        if (o.field == field) return true;
    return false;
}

bool hasRangeOn(const QuerySpec& q, const QString& field) {
    for (const auto& f : q.filters)
        if (f.field == field && codec::hasKey(f.value) &&
            (f.op == Filter::Op::Lt || f.op == Filter::Op::Le || f.op == Filter::Op::Gt || f.op == Filter::Op::Ge))
            return true;
    return false;
}

// A document missing a later field is not in the index: only fields every result holds.
bool laterFieldsHeld(const std::vector<CompositeIndex::Field>& fields, size_t from, const QuerySpec& q) {
    for (size_t i = from; i < fields.size(); ++i)
        if (fields[i].mode == Mode::ArrayContains || !constrains(q, fields[i].path)) return false;
    return true;
}

std::optional<Fit> fitOf(const store::DeclaredIndex& d, const Held& h, const QuerySpec& q, const OrderBy& lead,
                         bool ranged = false) {
    Fit fit{&d, {}, false, false, 0};
    const auto& fields = d.index.fields;
    for (const auto& f : fields) {
        if (!(f.mode == Mode::ArrayContains ? h.contains : h.equal).contains(f.path)) break;
        ++fit.held;
    }
    if (fit.held == fields.size()) {
        // Within one key the entries come by document id.
        fit.streams = lead.field == kDocumentIdField;
        return fit;
    }
    const auto& next = fields[fit.held];
    if (next.mode == Mode::ArrayContains || !laterFieldsHeld(fields, fit.held + 1, q)) return std::nullopt;
    if (ranged) {
        // The range on the next key bounds the scan; the documents are then put in the query's order.
        if (next.path == lead.field || !hasRangeOn(q, next.path)) return std::nullopt;
        fit.ranged = true;
        return fit;
    }
    if (next.path != lead.field) return std::nullopt;
    fit.ordered = true;
    fit.streams = true;
    return fit;
}

// The fit with the key prefix of the fields it holds: built for the fits a plan keeps, not for
// every index it weighs.
Fit withPrefix(Fit fit, const Held& h) {
    for (size_t i = 0; i < fit.held; ++i) {
        const auto& f = fit.declared->index.fields[i];
        const auto& keys = f.mode == Mode::ArrayContains ? h.contains : h.equal;
        fit.prefix += composite::component(keys.value(f.path), f.mode == Mode::Descending);
    }
    return fit;
}

std::optional<Fit> bestFit(const std::vector<const store::DeclaredIndex*>& indexes, const Held& held,
                           const QuerySpec& q, const OrderBy& lead) {
    // At a tie, the index whose key holds the array-contains member: elsewhere it is probed on
    // every row of the scan, where most rows lack the element.
    const auto holdsContains = [](const Fit& f) {
        const auto& fields = f.declared->index.fields;
        return std::any_of(fields.begin(), fields.begin() + qsizetype(f.held),
                           [](const CompositeIndex::Field& x) { return x.mode == Mode::ArrayContains; });
    };
    const auto rank = [&](const Fit& f) { return std::tuple(f.streams, f.held, holdsContains(f)); };
    std::optional<Fit> best;
    for (const auto* d : indexes) {
        auto fit = fitOf(*d, held, q, lead);
        if (fit && (!best || rank(*fit) > rank(*best))) best = fit;
    }
    if (best) best = withPrefix(*best, held);
    return best;
}

// Whether the lead order's field follows the ranged one in the index: the rows' keys then order them.
bool leadFollows(const Fit& fit, const OrderBy& lead) {
    const auto& fields = fit.declared->index.fields;
    return fit.ranged && fit.held + 1 < fields.size() && fields[fit.held + 1].path == lead.field;
}

// The ranged fit held furthest (whose keys order the results, at a tie), when the query bounds a
// field that follows an index's held prefix. A page (limited) prefers keys that order it: only
// its documents are then read, where more held equalities still read every row of the range.
std::optional<Fit> bestRangedFit(const std::vector<const store::DeclaredIndex*>& indexes, const Held& held,
                                 const QuerySpec& q, const OrderBy& lead, bool limited) {
    const auto rank = [&](const Fit& f) {
        const bool follows = leadFollows(f, lead);
        return limited ? std::pair(size_t(follows), f.held) : std::pair(f.held, size_t(follows));
    };
    std::optional<Fit> best;
    for (const auto* d : indexes) {
        auto fit = fitOf(*d, held, q, lead, true);
        if (fit && fit->ranged && (!best || rank(*fit) > rank(*best))) best = fit;
    }
    if (best) best = withPrefix(*best, held);
    return best;
}

// Where the key component starting at from ends, past its terminator (0x00 0x01, inverted when
// descending; an escaped 0x00 is followed by 0xFF).
qsizetype componentEnd(const QByteArray& key, qsizetype from, bool descending) {
    const char zero = descending ? char(0xFF) : char(0x00);
    const char end = descending ? char(0xFE) : char(0x01);
    for (qsizetype i = from; i + 1 < key.size(); ++i)
        if (key[i] == zero) {
            if (key[i + 1] == end) return i + 2;
            ++i;
        }
    return key.size();
}

// The scan's bounds on the index key: [lo, hi), hi empty when unbounded.
std::pair<QByteArray, QByteArray> keyBounds(const Fit& fit, const QuerySpec& q, const OrderBy& lead) {
    const QByteArray& p = fit.prefix;
    if (!fit.ordered && !fit.ranged) return {p, composite::successor(p)};
    const QString& field = fit.boundField(lead);
    std::optional<Bound> lo, hi;  // on the field's own sort keys
    for (const auto& f : q.filters) {
        if (f.field != field || !codec::hasKey(f.value)) continue;
        const bool lower = f.op == Filter::Op::Gt || f.op == Filter::Op::Ge;
        if (!lower && f.op != Filter::Op::Lt && f.op != Filter::Op::Le) continue;
        const QByteArray k = codec::sortKey(f.value);
        const bool incl = f.op == Filter::Op::Le || f.op == Filter::Op::Ge || codec::isPrefixKey(k);
        // A range never leaves the kind of its value.
        tighten(lo, lower ? Bound{k, incl} : Bound{codec::rankStart(f.value.type()), true}, true);
        tighten(hi, lower ? Bound{codec::rankEnd(f.value.type()), false} : Bound{k, incl}, false);
    }
    // The first cursor value bounds the scan (inclusively: the cursor itself decides).
    const auto cursorBound = [&](const std::optional<Cursor>& cur, bool isStart) {
        if (!cur || cur->values.empty() || !codec::hasKey(cur->values.front())) return;
        const bool lower = isStart != lead.descending;
        tighten(lower ? lo : hi, Bound{codec::sortKey(cur->values.front()), true}, lower);
    };
    if (fit.ordered && !q.orderBy.empty() && q.orderBy.front().field == lead.field) {
        cursorBound(q.startAt, true);
        cursorBound(q.endAt, false);
    }

    const bool desc = fit.keyDescending();
    // Descending keys are inverted: the field's upper bound becomes the key's lower one.
    const std::optional<Bound>& first = desc ? hi : lo;
    const std::optional<Bound>& second = desc ? lo : hi;
    QByteArray from = p, to = composite::successor(p);
    if (first) {
        const QByteArray at = p + composite::component(first->key, desc);
        from = first->inclusive ? at : composite::successor(at);
    }
    if (second) {
        const QByteArray at = p + composite::component(second->key, desc);
        to = second->inclusive ? composite::successor(at) : at;
    }
    return {from, to};
}

// The scan of the fitting index with probes of the other fully held indexes and of the
// single-field rows of the equalities the index does not hold: a candidate is only loaded
// when every probe finds its row.
// enforced, when given, gets the equalities ("=" + field) and array-contains ("[" + field)
// whose held key the SQL checks.
// The probes alone, on the rows named by nameColumn.
void addProbes(Sql& sql, store::DocumentStore& db, qint64 coll, const Fit& best, const QuerySpec& q,
               const OrderBy& lead, const Held& held, const QString& nameColumn, QSet<QString>* enforced = nullptr) {
    QString collParam;  // bound once, with the first probe
    const auto c = [&]() -> const QString& {
        if (collParam.isEmpty()) collParam = sql.p(coll);
        return collParam;
    };
    QSet<QString> covered;
    int probes = 0;
    const auto enforce = [&](const CompositeIndex::Field& f, size_t at, size_t heldCount) {
        covered.insert(f.path);
        if (enforced && at < heldCount)
            enforced->insert((f.mode == Mode::ArrayContains ? QStringLiteral("[") : QStringLiteral("=")) + f.path);
    };
    for (size_t i = 0; i < best.held; ++i) enforce(best.declared->index.fields[i], i, best.held);
    // What the scanned index holds in its prefix another needs not probe again.
    const auto heldByBest = [&](const CompositeIndex::Field& f) {
        const auto& mine = best.declared->index.fields;
        return std::any_of(mine.begin(), mine.begin() + qsizetype(best.held), [&](const CompositeIndex::Field& m) {
            return m.path == f.path && (m.mode == Mode::ArrayContains) == (f.mode == Mode::ArrayContains);
        });
    };
    for (const auto* d : db.compositeIndexesOf(coll)) {
        if (d == best.declared) continue;
        const auto other = fitOf(*d, held, q, lead);
        if (!other || other->held != d->index.fields.size()) continue;
        if (std::all_of(d->index.fields.begin(), d->index.fields.end(), heldByBest)) continue;
        if (probes++ >= kMaxIndexProbes) break;
        sql.text += QStringLiteral(" AND EXISTS(SELECT 1 FROM composite_index p WHERE p.idx=%1 AND p.coll=%2"
                                   " AND p.key=%3 AND p.name=%4)")
                        .arg(sql.p(d->id), c(), sql.p(withPrefix(*other, held).prefix), nameColumn);
        for (size_t i = 0; i < d->index.fields.size(); ++i) enforce(d->index.fields[i], i, other->held);
    }
    const store::IndexedFields* declared = db.declaredFields(coll);
    const auto probe = [&](const QHash<QString, QByteArray>& keys, const char* table) {
        for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
            if (covered.contains(it.key()) || (declared && !declared->has(it.key()))) continue;
            if (probes++ >= kMaxIndexProbes) return;
            if (enforced) enforced->insert(QLatin1String(table[0] == 'f' ? "=" : "[") + it.key());
            sql.text += QStringLiteral(" AND EXISTS(SELECT 1 FROM %1 WHERE coll=%2 AND field=%3 AND key=%4"
                                       " AND name=%5)")
                            .arg(QLatin1String(table), c(), sql.p(it.key()), sql.p(it.value()), nameColumn);
        }
    };
    probe(held.equal, "field_index");
    probe(held.contains, "element_index");
}

Sql scanSql(store::DocumentStore& db, qint64 coll, const Fit& best, const QuerySpec& q, const OrderBy& lead,
            const Held& held, const QString& columns, QSet<QString>* enforced = nullptr, bool probed = true) {
    const auto [from, to] = keyBounds(best, q, lead);
    Sql sql;
    sql.text = QStringLiteral("SELECT %1 FROM composite_index c WHERE c.idx=%2 AND c.coll=%3 AND c.key>=%4")
                   .arg(columns, sql.p(best.declared->id), sql.p(coll), sql.p(from));
    if (!to.isEmpty()) sql.text += QStringLiteral(" AND c.key<%1").arg(sql.p(to));
    if (probed) addProbes(sql, db, coll, best, q, lead, held, QStringLiteral("c.name"), enforced);
    return sql;
}

}  // namespace

bool compositeFits(const store::DocumentStore& db, const QString& collectionId, const QuerySpec& q) {
    const auto indexes = db.compositeIndexesOfGroup(collectionId);
    if (indexes.empty()) return false;
    return bestFit(indexes, heldFields(q), q, eval::effectiveOrder(q).front()).has_value();
}

namespace {

// Whether the rows of a range hold fewer than cap documents.
bool fewerRows(store::DocumentStore& db, qint64 coll, const Fit& fit, const QuerySpec& q, const OrderBy& lead, int cap) {
    const auto [from, to] = keyBounds(fit, q, lead);
    Sql sql;
    sql.text = QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM composite_index WHERE idx=%1 AND coll=%2 AND key>=%3")
                   .arg(sql.p(fit.declared->id), sql.p(coll), sql.p(from));
    if (!to.isEmpty()) sql.text += QStringLiteral(" AND key<%1").arg(sql.p(to));
    sql.text += QStringLiteral(" LIMIT %1) AS hits").arg(cap);
    store::Stmt s = sql.prepare(db);
    return s.step() && s.integer(0) < cap;
}

// Whether the scan's rows hold a filter exactly, so that no document needs testing against it:
// an equality or array-contains on a held key the SQL checks (the index's prefix or a probe,
// as enforced lists them), or a range on the ordered field that bounds the key range. A value
// cut to its key's prefix, or a second equality on one field, is left to eval.
bool decidedByScan(const Fit& fit, const Filter& f, const OrderBy& lead, const Held& held,
                   const QSet<QString>& enforced) {
    if (f.field == kDocumentIdField || !codec::hasExactKey(f.value)) return false;
    switch (f.op) {
    case Filter::Op::Eq:
    case Filter::Op::ArrayContains: {
        const bool eq = f.op == Filter::Op::Eq;
        return (eq ? held.equal : held.contains).value(f.field) == codec::sortKey(f.value) &&
               enforced.contains(QLatin1String(eq ? "=" : "[") + f.field);
    }
    case Filter::Op::Lt:
    case Filter::Op::Le:
    case Filter::Op::Gt:
    case Filter::Op::Ge: return fit.ordered && f.field == lead.field;
    default: return false;
    }
}

// The query less the filters its scan decides: what eval still tests on each document. Its
// order is not the query's, whose inequalities it may have lost.
QuerySpec undecided(const Fit& fit, const QuerySpec& q, const OrderBy& lead, const Held& held,
                    const QSet<QString>& enforced) {
    QuerySpec rest = q;
    rest.filters.clear();
    for (const auto& f : q.filters)
        if (!decidedByScan(fit, f, lead, held, enforced)) rest.filters.push_back(f);
    return rest;
}

}  // namespace

namespace {

// What runComposite decides before it reads a row. A list's query runs again after every
// commit: its plan is kept, dropped with the declarations it rests on.
struct Plan {
    Fit best;
    Held held;
    std::vector<OrderBy> order;
    OrderBy lead;
    bool limited = false, keyOrdered = false, streams = false, leadKeyed = false;
    bool fieldDesc = false, scanDesc = false, exact = false, testsRows = false;
    // The join reads each document by the row id its row names, null when the row names none.
    bool byRowid = false;
    // The filters the rows' totals decide: (the filter's place in the query, the total's).
    std::vector<std::pair<size_t, qsizetype>> rowTests;
    Sql scan;        // the rows in scan order (ranged rows put in order: their names and keys)
    QuerySpec rest;  // what eval still tests on each document
    bool kept = true;  // false: rows were counted to choose it, which the next run counts again
};

struct PlanCache {
    static constexpr qsizetype kPlans = 256;
    QHash<QByteArray, std::shared_ptr<const Plan>> plans;
};

// Everything of the query a plan depends on, values included (they bound the scan).
QByteArray planKey(qint64 coll, const QuerySpec& q) {
    QByteArray k;
    k.reserve(256);
    const auto num = [&](qint64 v) { k.append(reinterpret_cast<const char*>(&v), sizeof v); };
    const auto text = [&](const QString& t) {
        num(t.size());
        k.append(reinterpret_cast<const char*>(t.constData()), t.size() * qsizetype(sizeof(QChar)));
    };
    const auto value = [&](const Value& v) {
        const QByteArray b = codec::encodeWire(v);  // the form that takes any value a query may hold
        num(b.size());
        k.append(b);
    };
    num(coll);
    text(q.collectionPath);
    num(q.collectionGroup);
    num(qint64(q.filters.size()));
    for (const auto& f : q.filters) {
        text(f.field);
        num(qint64(f.op));
        value(f.value);
    }
    num(qint64(q.orderBy.size()));
    for (const auto& o : q.orderBy) {
        text(o.field);
        num(o.descending);
    }
    num(q.limit ? *q.limit : -1);
    num(q.limitToLast);
    for (const auto* cursor : {&q.startAt, &q.endAt}) {
        num(cursor->has_value() ? qint64((*cursor)->values.size()) : -1);
        if (!*cursor) continue;
        num((*cursor)->inclusive);
        for (const auto& v : (*cursor)->values) value(v);
    }
    return k;
}

std::optional<Plan> makePlan(store::DocumentStore& db, qint64 coll, const QuerySpec& q,
                             const std::vector<const store::DeclaredIndex*>& indexes) {
    Plan p;
    p.held = heldFields(q);
    p.order = eval::effectiveOrder(q);
    p.lead = p.order.front();
    const Held& held = p.held;
    const OrderBy& lead = p.lead;
    std::optional<Fit> best = bestFit(indexes, held, q, lead);
    if (!best) return std::nullopt;

    const bool limited = p.limited = q.limit && *q.limit > 0;
    // A range on another field than the order's (a day of orders listed newest first): its rows
    // are read rather than every newer row of the order's index, unless the range is so wide
    // that the stream in order meets its limit sooner.
    // A page whose ordered rows carry the ranged field tests the range on them: the stream reads
    // only the documents it keeps, without counting the range's rows first.
    const auto carried = [&](const Fit& f, const QString& field) {
        return !field.contains(QLatin1Char('.')) && f.declared->index.totals.contains(field);
    };
    if (best->ordered) {
        if (auto ranged = bestRangedFit(indexes, held, q, lead, limited);
            ranged && !(limited && carried(*best, ranged->declared->index.fields[ranged->held].path))) {
            p.kept = !limited;
            if (!limited || fewerRows(db, coll, *ranged, q, lead, kRangedCap)) best = ranged;
        }
    }
    // The ranged rows are put in order from the lead's key component, when it follows the range's:
    // only the documents up to the limit (and its ties) are read.
    p.keyOrdered = limited && leadFollows(*best, lead);
    p.streams = limited && (best->streams || p.keyOrdered);
    p.leadKeyed = best->ordered || p.keyOrdered;
    const bool desc = lead.descending != q.limitToLast;
    const auto& fields = best->declared->index.fields;
    p.fieldDesc = p.keyOrdered ? fields[best->held + 1].mode == Mode::Descending : best->orderDescending();
    p.scanDesc = desc != p.fieldDesc;
    // Past the limit only entries tied on the leading value can still rank earlier, unless the
    // index order already breaks ties by id in the query's direction.
    const bool lastField = best->held + 1 >= fields.size();
    const bool idTieBreak = p.order.size() == 2 && p.order[1].field == kDocumentIdField &&
                            p.order[1].descending == p.order[0].descending;
    p.exact = (!best->ordered && !p.keyOrdered) || (!p.fieldDesc && idTieBreak && (p.keyOrdered || lastField));

    // The filters a row decides from the totals it carries, before its document is read: on a
    // top-level field the index keeps as a number. A row without that number (the field missing
    // or of another kind) is read and left to eval.
    for (size_t i = 0; i < q.filters.size(); ++i) {
        const Filter& f = q.filters[i];
        const bool topLevel = f.field != kDocumentIdField && !f.field.contains(QLatin1Char('.'));
        const qsizetype at = topLevel ? best->declared->index.totals.indexOf(f.field) : -1;
        if (at >= 0) p.rowTests.emplace_back(i, at);
    }
    p.testsRows = !p.keyOrdered && !p.rowTests.empty();

    QSet<QString> enforced;  // what the scan's SQL decides: no document is tested against it
    const QString dir = p.scanDesc ? QStringLiteral(" DESC") : QString();
    if (p.keyOrdered) {
        // The probes wait for the rows a page reads: most of a day's rows are never read.
        p.scan = scanSql(db, coll, *best, q, lead, held, QStringLiteral("c.name, c.key"), nullptr, false);
    } else if (p.testsRows) {
        // The documents of the rows that pass are read a page at a time.
        p.scan = scanSql(db, coll, *best, q, lead, held, QStringLiteral("c.name, c.totals"), &enforced);
        if (p.streams) p.scan.text += QStringLiteral(" ORDER BY c.key%1, c.name%1").arg(dir);
    } else {
        p.scan = scanSql(db, coll, *best, q, lead, held, QStringLiteral("c.name, x.data, x.version"), &enforced);
        // A row naming a document's row id reads it there, one step, rather than through the
        // names' index; a row naming none, or another document (the row id given again), is
        // left with no data and its document looked up by name.
        p.byRowid = db.rowsNameDocs();
        p.scan.text.replace(QStringLiteral(" FROM composite_index c WHERE"),
                            p.byRowid ? QStringLiteral(" FROM composite_index c LEFT JOIN docs x ON x.rowid=c.doc"
                                                       " AND x.coll=c.coll AND x.name=c.name WHERE")
                                      : QStringLiteral(" FROM composite_index c JOIN docs x ON x.coll=c.coll AND x.name=c.name WHERE"));
        if (p.streams) p.scan.text += QStringLiteral(" ORDER BY c.key%1, c.name%1").arg(dir);
    }
    p.rest = undecided(*best, q, lead, held, enforced);
    if (!p.keyOrdered && !p.testsRows) {
        // A document has rows in an index only when it holds each of its fields, and the join
        // reads each document with its row: an order on one of them needs no test that it is held.
        std::erase_if(p.rest.orderBy, [&](const OrderBy& o) {
            return std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f.path == o.field; });
        });
    }
    p.best = *best;
    return p;
}

// The plan of the query, kept from an earlier run when there is one.
std::shared_ptr<const Plan> planOf(store::DocumentStore& db, qint64 coll, const QuerySpec& q,
                                   const std::vector<const store::DeclaredIndex*>& indexes) {
    std::shared_ptr<void>& slot = db.plannerCache();
    if (!slot) slot = std::make_shared<PlanCache>();
    PlanCache& cache = *static_cast<PlanCache*>(slot.get());
    QByteArray key = planKey(coll, q);
    if (const auto it = cache.plans.constFind(key); it != cache.plans.constEnd()) return *it;
    std::optional<Plan> made = makePlan(db, coll, q, indexes);
    if (!made) return nullptr;
    auto plan = std::make_shared<const Plan>(std::move(*made));
    if (plan->kept) {
        if (cache.plans.size() >= PlanCache::kPlans) cache.plans.clear();
        cache.plans.insert(std::move(key), plan);
    }
    return plan;
}

// One run of a plan: the scan's rows as (name, stored document), in scan order, each read
// once; the ranged rows are read whole first and put in the lead's order.
class CompositeRun {
public:
    CompositeRun(store::DocumentStore& db, qint64 coll, const QuerySpec& q, const Plan& plan)
        : db_(db), coll_(coll), q_(q), plan_(plan), best_(plan.best) {}

    void open() {
        if (!plan_.keyOrdered) {
            scan_.emplace(plan_.scan.prepare(db_));
            return;
        }
        store::Stmt s = plan_.scan.prepare(db_);
        const auto& fields = best_.declared->index.fields;
        const bool rangeDesc = fields[best_.held].mode == Mode::Descending;
        while (s.step()) {
            const QByteArray key = s.blob(1);
            const qsizetype from = componentEnd(key, best_.prefix.size(), rangeDesc);
            sorted_.emplace_back(key.mid(from, componentEnd(key, from, plan_.fieldDesc) - from), s.text(0));
        }
        std::sort(sorted_.begin(), sorted_.end(), [scanDesc = plan_.scanDesc](const auto& a, const auto& b) {
            int c = a.first.compare(b.first);
            if (c == 0) c = compareUtf8(a.second, b.second);
            return scanDesc ? c > 0 : c < 0;
        });
    }

    // The next row's document; false past the last.
    bool nextRow(QString& name, QByteArrayView& data, qint64& version) {
        if (scan_ && plan_.testsRows) return nextTested(name, data, version);
        if (scan_) return nextScanned(name, data, version);
        while (nextSorted_ < sorted_.size()) {
            if (nextSorted_ >= fetchedUpTo_) fetch();
            name = sorted_[nextSorted_++].second;
            const auto it = fetched_.constFind(name);
            if (it == fetched_.constEnd()) continue;  // gone meanwhile: its index rows go with it
            data = it->data;
            version = it->version;
            return true;
        }
        return false;
    }

    // The lead's key component of the next ranged row (none past them) and of the last one read.
    const QByteArray* nextComponent() const { return nextSorted_ < sorted_.size() ? &sorted_[nextSorted_].first : nullptr; }
    const QByteArray& lastComponent() const { return sorted_[nextSorted_ - 1].first; }

    std::vector<DocumentSnapshot> hits;

private:
    struct Fetched {
        QByteArray data;
        qint64 version;
    };

    bool rowFails(QByteArrayView totals) const {
        for (const auto& [f, at] : plan_.rowTests) {
            composite::Number n;
            if (!composite::totalAt(totals.constData(), totals.size(), at, &n)) continue;
            if (!eval::matchesValue(q_.filters[f], n.isInt ? Value(n.i) : Value(n.r))) return true;
        }
        return false;
    }

    // The ranged rows' documents are read a page at a time, as many as the limit still wants.
    size_t wanted() const {
        return size_t(std::min<qint64>(64, plan_.limited ? std::max<qint64>(1, *q_.limit - qint64(hits.size())) : 64));
    }

    template <typename NameAt>
    void read(const NameAt& nameAt, size_t n, bool probed) {
        Sql sql;
        sql.text = QStringLiteral("SELECT name, data, version FROM docs WHERE coll=%1 AND name IN (").arg(sql.p(coll_));
        for (size_t i = 0; i < n; ++i) sql.text += (i ? QStringLiteral(", ") : QString()) + sql.p(nameAt(i));
        sql.text += QLatin1Char(')');
        if (probed) addProbes(sql, db_, coll_, best_, q_, plan_.lead, plan_.held, QStringLiteral("docs.name"));
        fetched_.clear();
        store::Stmt s = sql.prepare(db_);
        while (s.step()) fetched_.insert(s.text(0), Fetched{s.blob(1), s.integer(2)});
    }

    void fetch() {
        const size_t n = std::min(wanted(), sorted_.size() - nextSorted_);
        read([&](size_t i) -> const QString& { return sorted_[nextSorted_ + i].second; }, n, true);
        fetchedUpTo_ = nextSorted_ + n;
    }

    // The scan's next rows that pass their totals' tests, their documents read in one statement.
    bool nextTested(QString& name, QByteArrayView& data, qint64& version) {
        while (true) {
            if (nextPassed_ == passed_.size()) {
                passed_.clear();
                nextPassed_ = 0;
                const size_t want = wanted();
                while (!scanEnded_ && passed_.size() < want) {
                    if (!scan_->step()) {
                        scanEnded_ = true;
                        break;
                    }
                    if (!rowFails(scan_->blobView(1))) passed_.push_back(scan_->text(0));
                }
                if (passed_.empty()) return false;
                read([&](size_t i) -> const QString& { return passed_[i]; }, passed_.size(), false);
            }
            name = passed_[nextPassed_++];
            const auto it = fetched_.constFind(name);
            if (it == fetched_.constEnd()) continue;  // gone meanwhile
            data = it->data;
            version = it->version;
            return true;
        }
    }

    // The scan's next row; the document of a row that names none is looked up by its name.
    bool nextScanned(QString& name, QByteArrayView& data, qint64& version) {
        while (true) {
            if (!scan_->step()) return false;
            name = scan_->text(0);
            if (!plan_.byRowid || !scan_->isNull(1)) {
                data = scan_->blobView(1);  // read before the next step
                version = scan_->integer(2);
                return true;
            }
            if (!byName_) byName_.emplace(db_.prepare(QStringLiteral("SELECT data, version FROM docs WHERE coll=?1 AND name=?2")));
            byName_->bind(1, coll_).bind(2, name);
            const bool found = byName_->step();
            if (found) foundByName_ = Fetched{byName_->blob(0), byName_->integer(1)};
            byName_->run();
            if (!found) continue;  // gone meanwhile
            data = foundByName_.data;
            version = foundByName_.version;
            return true;
        }
    }

    store::DocumentStore& db_;
    const qint64 coll_;
    const QuerySpec& q_;
    const Plan& plan_;
    const Fit& best_;
    std::optional<store::Stmt> scan_;
    std::vector<std::pair<QByteArray, QString>> sorted_;  // (lead's key component, name)
    size_t nextSorted_ = 0;
    QHash<QString, Fetched> fetched_;
    size_t fetchedUpTo_ = 0;
    std::optional<store::Stmt> byName_;
    Fetched foundByName_;
    std::vector<QString> passed_;
    size_t nextPassed_ = 0;
    bool scanEnded_ = false;  // a statement stepped past its end starts again
};

}  // namespace

std::optional<std::vector<DocumentSnapshot>> runComposite(store::DocumentStore& db, qint64 coll, const QString& collPath,
                                                          const QuerySpec& q, const SnapshotMetadata& meta) {
    const auto indexes = db.compositeIndexesOf(coll);
    if (indexes.empty()) return std::nullopt;
    const std::shared_ptr<const Plan> plan = planOf(db, coll, q, indexes);
    if (!plan) return std::nullopt;
    ++db.compositeScans;
    const std::vector<OrderBy>& order = plan->order;
    const OrderBy& lead = plan->lead;
    const bool keyOrdered = plan->keyOrdered, streams = plan->streams, leadKeyed = plan->leadKeyed, exact = plan->exact;
    CompositeRun run(db, coll, q, *plan);
    run.open();
    std::vector<DocumentSnapshot>& hits = run.hits;

    QByteArray lastLead, lastComponent;
    bool full = false, stopAtNext = false;
    const auto leadKey = [&](const DocumentSnapshot& doc) {
        Value scratch;
        const Value* v = doc.field(lead.field, scratch);
        return v ? codec::sortKey(*v) : QByteArray();
    };
    QString name;
    QByteArrayView data;
    qint64 version = 0;
    while (true) {
        if (full && stopAtNext) break;
        // Past the limit a ranged row whose lead key differs from the last hit's cannot tie with
        // it: the rest is left unread.
        if (full && keyOrdered && run.nextComponent() && *run.nextComponent() != lastComponent) break;
        if (!run.nextRow(name, data, version)) break;
        const QString path = collPath + QLatin1Char('/') + name;
        DocumentSnapshot doc(path, db.readStored(path, data, version), meta);  // damaged: missing
        if (!doc.exists()) continue;
        if (streams && full && (!leadKeyed || leadKey(doc) != lastLead)) break;
        if (!eval::matches(plan->rest, doc) || !eval::withinCursors(q, order, doc)) continue;
        hits.push_back(std::move(doc));
        if (streams && !full && qint64(hits.size()) >= *q.limit) {
            full = true;
            if (keyOrdered) lastComponent = run.lastComponent();
            if (leadKeyed) lastLead = leadKey(hits.back());
            // Arrays and maps share one key per kind: eval orders those, so read all of them.
            Value scratch;
            const Value* v = hits.back().field(lead.field, scratch);
            stopAtNext = exact && (lead.field == kDocumentIdField || (v && codec::hasExactKey(*v)));
        }
    }
    // The hits were tested as they came (against what the scan left undecided): they are only
    // put in the query's order, which its inequalities imply too, and cut to the limit.
    return eval::orderAndLimit(q, std::move(hits));
}

}  // namespace docdb::plan

namespace docdb::plan {

namespace {

// Whether the rows the scan selects are exactly the query's results: every filter is decided
// by the key range or a probe in SQL, and every order field is one every row holds.
bool selectsExactly(const Fit& fit, const QuerySpec& q, const OrderBy& lead, const Held& held,
                    const QSet<QString>& enforced) {
    for (const auto& f : q.filters)
        if (!decidedByScan(fit, f, lead, held, enforced)) return false;
    const auto& fields = fit.declared->index.fields;
    for (const auto& o : q.orderBy)
        if (o.field != kDocumentIdField &&
            std::none_of(fields.begin(), fields.end(), [&](const auto& f) { return f.path == o.field; }))
            return false;
    return true;
}

// The direction of the rows in the query's own order, so that a real sum adds its values as
// the documents come: "" or " DESC" for the key, then for the id; nullopt when the index
// order is not the query's.
std::optional<std::pair<QString, QString>> rowOrder(const Fit& fit, const std::vector<OrderBy>& order) {
    const auto dir = [](bool desc) { return desc ? QStringLiteral(" DESC") : QString(); };
    if (!fit.ordered) {
        // Every key of the scan is the same: the documents come by id.
        for (const auto& o : order)
            if (o.field == kDocumentIdField) return std::pair(dir(o.descending), dir(o.descending));
        return std::nullopt;
    }
    const bool lastField = fit.held + 1 == fit.declared->index.fields.size();
    if (!lastField || order.size() != 2 || order[1].field != kDocumentIdField) return std::nullopt;
    return std::pair(dir(order[0].descending != fit.orderDescending()), dir(order[1].descending));
}

}  // namespace

std::optional<Map> aggregateFromRows(store::DocumentStore& db, qint64 coll, const QuerySpec& q,
                                     const std::vector<AggregateField>& fields) {
    if (q.collectionGroup || q.startAt || q.endAt || q.limit) return std::nullopt;
    const Held held = heldFields(q);
    const std::vector<OrderBy> order = eval::effectiveOrder(q);
    const OrderBy lead = order.front();
    bool sums = false;
    for (const auto& f : fields) sums = sums || f.kind != AggregateField::Kind::Count;

    // The narrowest fitting index that selects exactly and carries every summed field.
    std::optional<Fit> best;
    std::optional<std::pair<QString, QString>> bestOrder;
    for (const auto* d : db.compositeIndexesOf(coll)) {
        auto fit = fitOf(*d, held, q, lead);
        if (!fit || (best && fit->held <= best->held)) continue;
        const bool carried = std::all_of(fields.begin(), fields.end(), [&](const AggregateField& f) {
            return f.kind == AggregateField::Kind::Count || d->index.totals.contains(f.field);
        });
        if (!carried) continue;
        const auto rows = rowOrder(*fit, order);
        if (sums && !rows) continue;
        fit = withPrefix(*fit, held);
        QSet<QString> enforced;
        scanSql(db, coll, *fit, q, lead, held, QString(), &enforced);
        if (!selectsExactly(*fit, q, lead, held, enforced)) continue;
        best = fit;
        bestOrder = rows;
    }
    if (!best) return std::nullopt;

    Sql sql = scanSql(db, coll, *best, q, lead, held, sums ? QStringLiteral("c.totals") : QStringLiteral("count(*)"));
    // A record found damaged keeps its index rows (its last good values) but is left out here,
    // as from count() and from every query (DocumentStore::markDamaged).
    if (db.hasDamaged(coll))
        sql.text += QStringLiteral(" AND NOT EXISTS(SELECT 1 FROM damaged g WHERE g.coll=c.coll AND g.name=c.name)");
    if (sums) sql.text += QStringLiteral(" ORDER BY c.key%1, c.name%2").arg(bestOrder->first, bestOrder->second);
    store::Stmt s = sql.prepare(db);
    ++db.aggregatesFromRows;

    qint64 n = 0;
    std::vector<aggregates::Sum> totals(fields.size());
    std::vector<qsizetype> at(fields.size(), -1);
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].kind != AggregateField::Kind::Count) at[i] = best->declared->index.totals.indexOf(fields[i].field);
    if (!sums) {
        n = s.step() ? s.integer(0) : 0;
    } else {
        while (s.step()) {
            ++n;
            const QByteArray row = s.blob(0);
            for (size_t i = 0; i < fields.size(); ++i) {
                composite::Number v;
                if (at[i] < 0 || !composite::totalAt(row.constData(), row.size(), at[i], &v)) continue;
                if (v.isInt) totals[i].addInt(v.i);
                else totals[i].addReal(v.r);
            }
        }
    }
    Map out;
    for (size_t i = 0; i < fields.size(); ++i) {
        const auto& f = fields[i];
        const QString alias = aggregates::aliasOf(f);
        if (f.kind == AggregateField::Kind::Count) out.insert(alias, Value(n));
        else out.insert(alias, f.kind == AggregateField::Kind::Sum ? totals[i].sum() : totals[i].average());
    }
    return out;
}

}  // namespace docdb::plan
