/*
 * Turns writes, queries, aggregates and documents into maps for the wire, and all but documents
 * back again. The from functions leave out most flags that are false and optionals that are unset,
 * and the to functions read an absent key as that default, so both sides must change together.
 * Reading rests on need, which finds a key or throws; text, array, map and enumOf add a check on
 * top of it, while flag and optionalText accept an absent or null key. Enums travel as their
 * integer values, so renumbering one changes what the other end reads.
 */
#include "docdb/wire.h"

#include "docdb/query_eval.h"

namespace docdb::wire {

namespace {

// Being noreturn, it lets the helpers below use a pointer or convert a value right after their
// check, with no else branch.
[[noreturn]] void malformed(const QString& what) {
    throw Error(Code::InvalidArgument, QStringLiteral("Malformed request: %1").arg(what));
}

// A key that is present but null passes here; refusing null is left to the caller's kind check.
// The reference points into m, which must outlive its use.
const Value& need(const Map& m, const QString& key) {
    const Value* v = m.find(key);
    if (!v) malformed(QStringLiteral("\"%1\" is missing").arg(key));
    return *v;
}

// Absent and null both read as false, but another kind is refused: a 1 does not count as true.
bool flag(const Map& m, const QString& key) {
    const Value* v = m.find(key);
    if (!v || v->isNull()) return false;
    if (!v->isBool()) malformed(QStringLiteral("\"%1\" must be true or false").arg(key));
    return v->toBool();
}

qint64 integer(const Value& v, const QString& key) {
    if (!v.isInt()) malformed(QStringLiteral("\"%1\" must be an integer").arg(key));
    return v.toInt();
}

// count is one past the highest value accepted: with 4, the numbers 0 to 3 pass while -1 and 4
// throw. The range is tested on the 64-bit number before the cast, so a huge one cannot be
// narrowed into a valid enumerator. Each call gives its count by hand, so a new enumerator needs
// it raised there.
template <typename E>
E enumOf(const Map& m, const QString& key, int count) {
    const qint64 n = integer(need(m, key), key);
    if (n < 0 || n >= count) malformed(QStringLiteral("\"%1\" is out of range").arg(key));
    return E(n);
}

Map fromCursor(const Cursor& c) {
    Map m;
    m.insert(QStringLiteral("values"), Value(Array(c.values.begin(), c.values.end())));
    m.insert(QStringLiteral("inclusive"), c.inclusive);
    return m;
}

// The list of values is required, though it may be empty; a missing "inclusive" reads as false.
Cursor toCursor(const Map& m) {
    Cursor c;
    for (const auto& v : array(m, QStringLiteral("values"))) c.values.push_back(v);
    c.inclusive = flag(m, QStringLiteral("inclusive"));
    return c;
}

}  // namespace

QString text(const Map& m, const QString& key) {
    const Value& v = need(m, key);
    if (!v.isString()) malformed(QStringLiteral("\"%1\" must be text").arg(key));
    return v.toString();
}

// Null is treated like an absent key, yet a value of another kind still throws instead of passing
// for absent.
std::optional<QString> optionalText(const Map& m, const QString& key) {
    const Value* v = m.find(key);
    if (!v || v->isNull()) return std::nullopt;
    if (!v->isString()) malformed(QStringLiteral("\"%1\" must be text").arg(key));
    return v->toString();
}

const Array& array(const Map& m, const QString& key) {
    const Value& v = need(m, key);
    if (!v.isArray()) malformed(QStringLiteral("\"%1\" must be a list").arg(key));
    return v.toArray();
}

const Map& map(const Map& m, const QString& key) {
    const Value& v = need(m, key);
    if (!v.isMap()) malformed(QStringLiteral("\"%1\" must be a map").arg(key));
    return v.toMap();
}

Map fromWrite(const Write& w) {
    Map m;
    m.insert(QStringLiteral("kind"), qint64(w.kind));
    m.insert(QStringLiteral("path"), w.path);
    // Written for a delete too, because toWrite requires a map here whatever the kind.
    m.insert(QStringLiteral("data"), Value(w.data));
    if (w.options.merge) m.insert(QStringLiteral("merge"), true);
    // An engaged but empty list is still sent. It differs from no list: applyWrite then keeps the
    // stored fields as they are, where a plain set would replace them.
    if (w.options.mergeFields) {
        Array fields;
        for (const auto& f : *w.options.mergeFields) fields.push_back(Value(f));
        m.insert(QStringLiteral("merge_fields"), Value(std::move(fields)));
    }
    return m;
}

// Checks the shape only; where transforms may stand and whether the paths hold up is left to
// apply::checkWrite.
Write toWrite(const Map& m) {
    Write w;
    w.kind = enumOf<Write::Kind>(m, QStringLiteral("kind"), 4);
    w.path = text(m, QStringLiteral("path"));
    w.data = map(m, QStringLiteral("data"));
    w.options.merge = flag(m, QStringLiteral("merge"));
    // Presence alone decides, so a null "merge_fields" reaches array() and is refused, unlike a
    // null flag.
    if (m.find(QStringLiteral("merge_fields"))) {
        QStringList fields;
        for (const auto& f : array(m, QStringLiteral("merge_fields"))) {
            if (!f.isString()) malformed(QStringLiteral("merge fields must be text"));
            fields << f.toString();
        }
        w.options.mergeFields = fields;
    }
    return w;
}

Map fromQuery(const QuerySpec& q) {
    Map m;
    m.insert(QStringLiteral("collection"), q.collectionPath);
    if (q.collectionGroup) m.insert(QStringLiteral("group"), true);
    Array filters;
    for (const auto& f : q.filters) {
        Map one;
        one.insert(QStringLiteral("field"), f.field);
        one.insert(QStringLiteral("op"), qint64(f.op));
        one.insert(QStringLiteral("value"), f.value);
        filters.push_back(Value(std::move(one)));
    }
    // Sent even when empty, as is "order" below: toQuery demands both lists.
    m.insert(QStringLiteral("filters"), Value(std::move(filters)));
    Array order;
    for (const auto& o : q.orderBy) {
        Map one;
        one.insert(QStringLiteral("field"), o.field);
        if (o.descending) one.insert(QStringLiteral("descending"), true);
        order.push_back(Value(std::move(one)));
    }
    m.insert(QStringLiteral("order"), Value(std::move(order)));
    if (q.limit) m.insert(QStringLiteral("limit"), *q.limit);
    if (q.limitToLast) m.insert(QStringLiteral("limit_to_last"), true);
    if (q.startAt) m.insert(QStringLiteral("start_at"), Value(fromCursor(*q.startAt)));
    if (q.endAt) m.insert(QStringLiteral("end_at"), Value(fromCursor(*q.endAt)));
    return m;
}

QuerySpec toQuery(const Map& m) {
    QuerySpec q;
    q.collectionPath = text(m, QStringLiteral("collection"));
    q.collectionGroup = flag(m, QStringLiteral("group"));
    for (const auto& f : array(m, QStringLiteral("filters"))) {
        if (!f.isMap()) malformed(QStringLiteral("a filter must be a map"));
        const Map& one = f.toMap();
        // The operator must be 0 to 9. The value has no kind check, so a filter may compare with
        // null.
        q.filters.push_back(Filter{text(one, QStringLiteral("field")), enumOf<Filter::Op>(one, QStringLiteral("op"), 10),
                                   need(one, QStringLiteral("value"))});
    }
    for (const auto& o : array(m, QStringLiteral("order"))) {
        if (!o.isMap()) malformed(QStringLiteral("an order must be a map"));
        q.orderBy.push_back(OrderBy{text(o.toMap(), QStringLiteral("field")), flag(o.toMap(), QStringLiteral("descending"))});
    }
    // A null limit means no limit, whereas a null "start_at" or "end_at" below is refused as not
    // being a map.
    if (const Value* limit = m.find(QStringLiteral("limit")); limit && !limit->isNull())
        q.limit = integer(*limit, QStringLiteral("limit"));
    q.limitToLast = flag(m, QStringLiteral("limit_to_last"));
    if (m.find(QStringLiteral("start_at"))) q.startAt = toCursor(map(m, QStringLiteral("start_at")));
    if (m.find(QStringLiteral("end_at"))) q.endAt = toCursor(map(m, QStringLiteral("end_at")));
    // Refused as it arrives: scoping a query reads documents for its values.
    eval::validate(q);
    return q;
}

Map fromAggregateField(const AggregateField& f) {
    Map m;
    m.insert(QStringLiteral("kind"), qint64(f.kind));
    m.insert(QStringLiteral("field"), f.field);
    m.insert(QStringLiteral("alias"), f.alias);
    return m;
}

AggregateField toAggregateField(const Map& m) {
    AggregateField f;
    f.kind = enumOf<AggregateField::Kind>(m, QStringLiteral("kind"), 3);
    f.field = optionalText(m, QStringLiteral("field")).value_or(QString());
    f.alias = optionalText(m, QStringLiteral("alias")).value_or(QString());
    return f;
}

Map fromDocument(const QString& path, const std::optional<Map>& data) {
    Map m;
    m.insert(QStringLiteral("path"), path);
    // Leaving the key out marks a missing document; one that exists without fields still carries
    // an empty map.
    if (data) m.insert(QStringLiteral("data"), Value(*data));
    return m;
}

}  // namespace docdb::wire
