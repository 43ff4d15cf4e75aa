#include "docdb/composite_plan.h"

#include "docdb/query_eval.h"
#include "docdb/value_codec.h"

#include <QHash>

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
    bool lastIsOrder = false;  // the last field is the leading order, not held by an equality
    bool streams = false;      // the scan comes in the query's order
    size_t held = 0;
};

// The fields the query holds to one key: equalities and array-contains.
struct Held {
    QHash<QString, QByteArray> equal, contains;
};

Held heldFields(const QuerySpec& q) {
    Held h;
    for (const auto& f : q.filters) {
        if (f.field == kDocumentIdField || !codec::hasExactKey(f.value)) continue;
        // A second equality on one field is checked by eval over the candidates.
        if (f.op == Filter::Op::Eq && !h.equal.contains(f.field)) h.equal.insert(f.field, codec::sortKey(f.value));
        if (f.op == Filter::Op::ArrayContains && !h.contains.contains(f.field))
            h.contains.insert(f.field, codec::sortKey(f.value));
    }
    return h;
}

std::optional<Fit> fitOf(const store::DeclaredIndex& d, const Held& h, const OrderBy& lead) {
    Fit fit{&d, {}, false, false, 0};
    const auto& fields = d.index.fields;
    for (const auto& f : fields) {
        const auto& keys = f.mode == Mode::ArrayContains ? h.contains : h.equal;
        auto it = keys.constFind(f.path);
        if (it == keys.constEnd()) break;
        fit.prefix += composite::component(*it, f.mode == Mode::Descending);
        ++fit.held;
    }
    if (fit.held == fields.size()) {
        // Within one key the entries come by document id.
        fit.streams = lead.field == kDocumentIdField;
        return fit;
    }
    const auto& last = fields.back();
    if (fit.held + 1 == fields.size() && last.mode != Mode::ArrayContains && last.path == lead.field) {
        fit.lastIsOrder = true;
        fit.streams = true;
        return fit;
    }
    return std::nullopt;
}

// The scan's bounds on the index key: [lo, hi), hi empty when unbounded.
std::pair<QByteArray, QByteArray> keyBounds(const Fit& fit, const QuerySpec& q, const OrderBy& lead) {
    const QByteArray& p = fit.prefix;
    if (!fit.lastIsOrder) return {p, composite::successor(p)};
    std::optional<Bound> lo, hi;  // on the field's own sort keys
    for (const auto& f : q.filters) {
        if (f.field != lead.field || !codec::hasExactKey(f.value)) continue;
        const bool lower = f.op == Filter::Op::Gt || f.op == Filter::Op::Ge;
        if (!lower && f.op != Filter::Op::Lt && f.op != Filter::Op::Le) continue;
        const QByteArray k = codec::sortKey(f.value);
        const bool incl = f.op == Filter::Op::Le || f.op == Filter::Op::Ge;
        // A range never leaves the kind of its value.
        tighten(lo, lower ? Bound{k, incl} : Bound{codec::rankStart(f.value.type()), true}, true);
        tighten(hi, lower ? Bound{codec::rankEnd(f.value.type()), false} : Bound{k, incl}, false);
    }
    // The first cursor value bounds the scan (inclusively: the cursor itself decides).
    const auto cursorBound = [&](const std::optional<Cursor>& cur, bool isStart) {
        if (!cur || cur->values.empty() || !codec::hasExactKey(cur->values.front())) return;
        const bool lower = isStart != lead.descending;
        tighten(lower ? lo : hi, Bound{codec::sortKey(cur->values.front()), true}, lower);
    };
    cursorBound(q.startAt, true);
    cursorBound(q.endAt, false);

    const bool desc = fit.declared->index.fields.back().mode == Mode::Descending;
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

}  // namespace

std::optional<std::vector<DocumentSnapshot>> runComposite(store::SqliteStore& db, qint64 coll, const QString& collPath,
                                                          const QuerySpec& q, const SnapshotMetadata& meta) {
    const auto indexes = db.compositeIndexesOf(coll);
    if (indexes.empty()) return std::nullopt;
    const Held held = heldFields(q);
    const std::vector<OrderBy> order = eval::effectiveOrder(q);
    const OrderBy lead = order.front();
    std::optional<Fit> best;
    for (const auto* d : indexes) {
        auto fit = fitOf(*d, held, lead);
        if (fit && (!best || std::pair(fit->streams, fit->held) > std::pair(best->streams, best->held))) best = fit;
    }
    if (!best) return std::nullopt;
    ++db.compositeScans;

    const bool limited = q.limit && *q.limit > 0;
    const bool streams = limited && best->streams;
    const bool desc = lead.descending != q.limitToLast;
    const bool fieldDesc = best->lastIsOrder && best->declared->index.fields.back().mode == Mode::Descending;
    const bool scanDesc = desc != fieldDesc;
    // Past the limit only entries tied on the key can still rank earlier, unless the index
    // order already breaks ties by id in the query's direction.
    const bool exact = !best->lastIsOrder ||
                       (!fieldDesc && order.size() == 2 && order[1].field == kDocumentIdField &&
                        order[1].descending == order[0].descending);

    const auto [from, to] = keyBounds(*best, q, lead);
    const QString dir = scanDesc ? QStringLiteral(" DESC") : QString();
    QString sql = QStringLiteral("SELECT c.name, x.data, c.key FROM composite_index c JOIN docs x ON x.coll=c.coll"
                                 " AND x.name=c.name WHERE c.idx=?1 AND c.coll=?2 AND c.key>=?3");
    if (!to.isEmpty()) sql += QStringLiteral(" AND c.key<?4");
    if (streams) sql += QStringLiteral(" ORDER BY c.key%1, c.name%1").arg(dir);
    store::Stmt s = db.prepare(sql);
    s.bind(1, best->declared->id).bind(2, coll).bind(3, from);
    if (!to.isEmpty()) s.bind(4, to);

    std::vector<DocumentSnapshot> hits;
    QByteArray lastKey;
    bool full = false, stopAtNext = false;
    while (s.step()) {
        if (full && (stopAtNext || s.blob(2) != lastKey)) break;
        const QString path = collPath + QLatin1Char('/') + s.text(0);
        DocumentSnapshot doc(path, db.decodeStored(path, s.blob(1)), meta);  // damaged: missing
        if (!doc.exists()) continue;
        if (!streams) {
            hits.push_back(std::move(doc));
            continue;
        }
        if (!eval::matches(q, doc.path(), doc.data()) || !eval::withinCursors(q, order, doc)) continue;
        hits.push_back(std::move(doc));
        if (!full && qint64(hits.size()) >= *q.limit) {
            full = true;
            lastKey = s.blob(2);
            // Arrays and maps share one key per kind: eval orders those, so read all of them.
            const Value* v = hits.back().data().findPath(lead.field);
            stopAtNext = exact && (lead.field == kDocumentIdField || (v && codec::hasExactKey(*v)));
        }
    }
    return eval::run(q, std::move(hits));
}

}  // namespace docdb::plan
