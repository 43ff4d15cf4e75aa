#include "docdb/query_eval.h"

#include "docdb/doc_path.h"
#include "docdb/utf8_order.h"

#include <algorithm>
#include <cmath>

namespace docdb::eval {

namespace {

// As the cloud database counts them: the values of "in", "not-in" and "array-contains-any"
// multiply into the disjunction's terms. Each filter costs the engine a probe of its own.
constexpr int kMaxDisjunction = 30;
constexpr int kMaxFilters = 100;

bool isInequality(Filter::Op op) {
    switch (op) {
    case Filter::Op::Ne:
    case Filter::Op::Lt:
    case Filter::Op::Le:
    case Filter::Op::Gt:
    case Filter::Op::Ge:
    case Filter::Op::NotIn: return true;
    default: return false;
    }
}

bool takesArray(Filter::Op op) {
    return op == Filter::Op::ArrayContainsAny || op == Filter::Op::In || op == Filter::Op::NotIn;
}

[[noreturn]] void refuse(const QString& message) { throw Error(Code::InvalidArgument, message); }

QString lastSegment(const QString& path) { return path.section(QLatin1Char('/'), -1); }

QString parentCollection(const QString& documentPath) {
    const qsizetype slash = documentPath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : documentPath.left(slash);
}

// The document id as seen by an operand: a reference or a text holding a slash names the full
// path (what a collection-group query needs); a bare text names the last segment.
Value nameFor(const QString& documentPath, const Value& operand) {
    if (operand.isReference()) return Value::reference(documentPath);
    if (operand.isString() && operand.toString().contains(QLatin1Char('/'))) return Value(documentPath);
    return Value(lastSegment(documentPath));
}

// The document's value for a field, or nothing when it lacks it.
const Value* fieldOf(const QString& field, const Map& data) { return data.findPath(field); }

bool isNaN(const Value& v) { return v.isDouble() && std::isnan(v.toDouble()); }

// Equality as filters see it: by the one total order, so 0 equals 0.0 and NaN equals NaN.
bool equalForFilter(const Value& a, const Value& b) { return compare(a, b) == 0; }

// A "not-in" list holding null excludes everything, as the cloud database answers it.
bool listHoldsNull(const Value& list) {
    const Array& a = list.toArray();
    return std::any_of(a.begin(), a.end(), [](const Value& c) { return c.isNull(); });
}

bool anyEqual(const Value& v, const Array& candidates) {
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](const Value& c) { return equalForFilter(v, c); });
}

// A range only compares values of the same kind; null and NaN have no order to range over.
bool rangeHolds(Filter::Op op, const Value& v, const Value& bound) {
    if (typeOrder(v.type()) != typeOrder(bound.type())) return false;
    if (v.isNull() || isNaN(v) || isNaN(bound)) return false;
    const int c = compare(v, bound);
    switch (op) {
    case Filter::Op::Lt: return c < 0;
    case Filter::Op::Le: return c <= 0;
    case Filter::Op::Gt: return c > 0;
    case Filter::Op::Ge: return c >= 0;
    default: return false;
    }
}

bool matchesName(const Filter& f, const QString& path) {
    switch (f.op) {
    case Filter::Op::Eq: return equalForFilter(nameFor(path, f.value), f.value);
    case Filter::Op::Ne: return !equalForFilter(nameFor(path, f.value), f.value);
    case Filter::Op::Lt:
    case Filter::Op::Le:
    case Filter::Op::Gt:
    case Filter::Op::Ge: return rangeHolds(f.op, nameFor(path, f.value), f.value);
    case Filter::Op::In:
    case Filter::Op::NotIn: {
        if (f.op == Filter::Op::NotIn && listHoldsNull(f.value)) return false;
        bool found = false;
        for (const Value& c : f.value.toArray())
            if (equalForFilter(nameFor(path, c), c)) found = true;
        return f.op == Filter::Op::In ? found : !found;
    }
    case Filter::Op::ArrayContains:
    case Filter::Op::ArrayContainsAny: return false;  // an id is never an array
    }
    return false;
}

// The value a document contributes to one order field; null when it lacks the field.
Value orderValue(const QString& field, const DocumentSnapshot& doc) {
    if (field == kDocumentIdField) return Value(doc.path());
    return doc.get(field);
}

// A filter on a field against what find(field) gives: the value, or null when missing.
template <typename Find>
bool matchesFilterWith(const Filter& f, const QString& documentPath, Find&& find) {
    if (f.field == kDocumentIdField) return matchesName(f, documentPath);
    const Value* v = find(f.field);
    return v && matchesValue(f, *v);  // no operator matches a missing field
}

template <typename Find>
bool matchesWith(const QuerySpec& query, const QString& documentPath, Find&& find) {
    for (const Filter& f : query.filters)
        if (!matchesFilterWith(f, documentPath, find)) return false;
    for (const OrderBy& o : query.orderBy)
        if (o.field != kDocumentIdField && !find(o.field)) return false;
    return true;
}

// Negative, zero or positive as the document's order tuple sorts before, with or after the
// cursor's values, over the cursor's prefix only.
int compareToCursor(const std::vector<OrderBy>& order, const DocumentSnapshot& doc, const Cursor& cursor) {
    const size_t n = std::min(order.size(), cursor.values.size());
    for (size_t i = 0; i < n; ++i) {
        const Value& bound = cursor.values[i];
        const Value mine = order[i].field == kDocumentIdField ? nameFor(doc.path(), bound)
                                                              : orderValue(order[i].field, doc);
        int c = compare(mine, bound);
        if (order[i].descending) c = -c;
        if (c) return c;
    }
    return 0;
}

}  // namespace

void validate(const QuerySpec& query) {
    if (query.filters.size() > size_t(kMaxFilters))
        refuse(QStringLiteral("A query holds at most %1 filters, this one %2").arg(kMaxFilters).arg(query.filters.size()));
    int arrayContains = 0;
    qint64 terms = 1;
    bool hasNe = false, hasNotIn = false, hasIn = false;
    const auto checkField = [](const QString& field) {
        QStringList segments;
        if (field != kDocumentIdField && !paths::parseField(field, &segments))
            refuse(QStringLiteral("invalid field path '%1'").arg(field));
    };
    for (const OrderBy& o : query.orderBy) checkField(o.field);
    for (const Filter& f : query.filters) {
        checkField(f.field);
        if (takesArray(f.op)) {
            if (!f.value.isArray()) refuse(QStringLiteral("'%1' needs an array of values").arg(f.field));
            if (f.value.toArray().size() > size_t(kMaxDisjunction))
                refuse(QStringLiteral("'%1' allows at most %2 values").arg(f.field).arg(kMaxDisjunction));
            terms *= std::max<qint64>(1, qint64(f.value.toArray().size()));
            if (terms > kMaxDisjunction)
                refuse(QStringLiteral("A query's lists of values multiply into at most %1 terms, this one's into %2 or more")
                           .arg(kMaxDisjunction)
                           .arg(terms));
        }
        if (f.op == Filter::Op::ArrayContains || f.op == Filter::Op::ArrayContainsAny) ++arrayContains;
        hasNe = hasNe || f.op == Filter::Op::Ne;
        hasNotIn = hasNotIn || f.op == Filter::Op::NotIn;
        hasIn = hasIn || f.op == Filter::Op::In;
    }
    if (hasNe && hasNotIn) refuse(QStringLiteral("'not-in' cannot be combined with '!='"));
    if (hasIn && hasNotIn) refuse(QStringLiteral("'not-in' cannot be combined with 'in'"));
    if (arrayContains > 1) refuse(QStringLiteral("at most one 'array-contains' or 'array-contains-any' filter"));
    if (query.limit && *query.limit < 0) refuse(QStringLiteral("a limit cannot be negative"));
    if (query.limitToLast && query.orderBy.empty())
        refuse(QStringLiteral("limit-to-last needs at least one order-by"));
    const std::vector<OrderBy> order = effectiveOrder(query);
    for (const auto* cursor : {&query.startAt, &query.endAt}) {
        if (!*cursor) continue;
        if ((*cursor)->values.size() > order.size())
            refuse(QStringLiteral("a cursor holds more values than the query has order fields"));
        // A group's results are ordered by full path, which a bare id cannot place.
        for (size_t i = 0; query.collectionGroup && i < (*cursor)->values.size(); ++i) {
            const Value& v = (*cursor)->values[i];
            if (order[i].field == kDocumentIdField && !v.isReference() &&
                !(v.isString() && v.toString().contains(QLatin1Char('/'))))
                refuse(QStringLiteral("a collection group's cursor names a document by its full path, not \"%1\"")
                           .arg(v.toString()));
        }
    }
}

QStringList inequalityFields(const QuerySpec& query) {
    QStringList fields;
    for (const Filter& f : query.filters)
        if (isInequality(f.op) && !fields.contains(f.field)) fields << f.field;
    fields.sort();
    return fields;
}

bool inCollection(const QuerySpec& query, const QString& documentPath) {
    const QString parent = parentCollection(documentPath);
    if (query.collectionGroup) return !parent.isEmpty() && lastSegment(parent) == query.collectionPath;
    return parent == query.collectionPath;
}

bool matchesFilter(const Filter& f, const QString& documentPath, const Map& data) {
    return matchesFilterWith(f, documentPath, [&](const QString& field) { return fieldOf(field, data); });
}

bool matchesValue(const Filter& f, const Value& value) {
    const Value* v = &value;
    switch (f.op) {
    case Filter::Op::Eq: return equalForFilter(*v, f.value);
    case Filter::Op::Ne: return !v->isNull() && !equalForFilter(*v, f.value);
    case Filter::Op::Lt:
    case Filter::Op::Le:
    case Filter::Op::Gt:
    case Filter::Op::Ge: return rangeHolds(f.op, *v, f.value);
    case Filter::Op::ArrayContains: return v->isArray() && anyEqual(f.value, v->toArray());
    case Filter::Op::ArrayContainsAny: {
        if (!v->isArray()) return false;
        for (const Value& wanted : f.value.toArray())
            if (anyEqual(wanted, v->toArray())) return true;
        return false;
    }
    case Filter::Op::In: return anyEqual(*v, f.value.toArray());
    case Filter::Op::NotIn:
        return !v->isNull() && !listHoldsNull(f.value) && !anyEqual(*v, f.value.toArray());
    }
    return false;
}

bool matches(const QuerySpec& query, const QString& documentPath, const Map& data) {
    return matchesWith(query, documentPath, [&](const QString& field) { return fieldOf(field, data); });
}

bool matches(const QuerySpec& query, const DocumentSnapshot& doc) {
    Value scratch;
    return matchesWith(query, doc.path(), [&](const QString& field) { return doc.field(field, scratch); });
}

std::vector<OrderBy> effectiveOrder(const QuerySpec& query) {
    std::vector<OrderBy> order = query.orderBy;
    auto ordered = [&](const QString& field) {
        return std::any_of(order.begin(), order.end(), [&](const OrderBy& o) { return o.field == field; });
    };
    // Implicit orders (inequality fields by name, then the id) run in the last explicit
    // direction, as the cloud database's do: a paged list's ties come in the same order on both.
    const bool descending = query.orderBy.empty() ? false : query.orderBy.back().descending;
    for (const QString& field : inequalityFields(query))
        if (!ordered(field)) order.push_back(OrderBy{field, descending});
    if (!ordered(kDocumentIdField)) order.push_back(OrderBy{kDocumentIdField, descending});
    return order;
}

namespace {

// Two documents by the order, valueA(j) and valueB(j) giving each one's value for order[j].
template <typename ValueA, typename ValueB>
int compareInOrder(const std::vector<OrderBy>& order, const DocumentSnapshot& a, const DocumentSnapshot& b,
                   ValueA&& valueA, ValueB&& valueB) {
    for (size_t j = 0; j < order.size(); ++j) {
        // Ids compare by the full path, byte-wise, which within one collection is the id order.
        int c = order[j].field == kDocumentIdField ? compareUtf8(a.path(), b.path()) : compare(valueA(j), valueB(j));
        if (order[j].descending) c = -c;
        if (c) return c;
    }
    return 0;
}

}  // namespace

int compareDocuments(const std::vector<OrderBy>& order, const DocumentSnapshot& a, const DocumentSnapshot& b) {
    static const Value missing;
    Value scratchA, scratchB;
    const auto valueA = [&](size_t j) -> const Value& {
        const Value* v = a.field(order[j].field, scratchA);
        return v ? *v : missing;
    };
    const auto valueB = [&](size_t j) -> const Value& {
        const Value* v = b.field(order[j].field, scratchB);
        return v ? *v : missing;
    };
    return compareInOrder(order, a, b, valueA, valueB);
}

bool withinCursors(const QuerySpec& query, const std::vector<OrderBy>& order, const DocumentSnapshot& doc) {
    // A cursor without values bounds nothing.
    if (query.startAt && !query.startAt->values.empty()) {
        const int c = compareToCursor(order, doc, *query.startAt);
        if (query.startAt->inclusive ? c < 0 : c <= 0) return false;
    }
    if (query.endAt && !query.endAt->values.empty()) {
        const int c = compareToCursor(order, doc, *query.endAt);
        if (query.endAt->inclusive ? c > 0 : c >= 0) return false;
    }
    return true;
}

std::vector<DocumentSnapshot> run(const QuerySpec& query, std::vector<DocumentSnapshot> candidates) {
    const std::vector<OrderBy> order = effectiveOrder(query);
    std::vector<DocumentSnapshot> out;
    out.reserve(candidates.size());
    for (auto& doc : candidates) {
        if (!doc.exists() || !inCollection(query, doc.path()) || !matches(query, doc))
            continue;
        if (!withinCursors(query, order, doc)) continue;
        out.push_back(std::move(doc));
    }
    return orderAndLimit(query, std::move(out));
}

std::vector<DocumentSnapshot> orderAndLimit(const QuerySpec& query, std::vector<DocumentSnapshot> tested) {
    const std::vector<OrderBy> order = effectiveOrder(query);
    // Each document's order values read once, as compareDocuments reads them (a missing field
    // is null): a stored document's fields are read from its bytes, not kept.
    const size_t n = tested.size(), k = order.size();
    std::vector<Value> keys(n * k);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < k; ++j) {
            if (order[j].field == kDocumentIdField) continue;
            Value scratch;
            const Value* v = tested[i].field(order[j].field, scratch);
            if (v) keys[i * k + j] = v == &scratch ? std::move(scratch) : *v;
        }
    }
    const auto before = [&](size_t a, size_t b) {
        return compareInOrder(order, tested[a], tested[b], [&](size_t j) -> const Value& { return keys[a * k + j]; },
                              [&](size_t j) -> const Value& { return keys[b * k + j]; }) < 0;
    };
    // A sort of documents already in order would leave them as they are: a scan in the index's
    // order hands them over so.
    bool sorted = true;
    for (size_t i = 1; i < n && sorted; ++i) sorted = !before(i, i - 1);
    if (!sorted) {
        std::vector<size_t> at(n);
        for (size_t i = 0; i < n; ++i) at[i] = i;
        std::stable_sort(at.begin(), at.end(), before);
        std::vector<DocumentSnapshot> inOrder;
        inOrder.reserve(n);
        for (size_t i : at) inOrder.push_back(std::move(tested[i]));
        tested = std::move(inOrder);
    }
    if (query.limit) {
        const size_t limit = size_t(std::max<qint64>(0, *query.limit));
        if (tested.size() > limit) {
            if (query.limitToLast) tested.erase(tested.begin(), tested.end() - qsizetype(limit));
            else tested.resize(limit);
        }
    }
    return tested;
}

}  // namespace docdb::eval
