#include "docdb/query_eval.h"

#include <cmath>

namespace docdb::eval {

namespace {

bool isRange(Filter::Op op) {
    return op == Filter::Op::Lt || op == Filter::Op::Le || op == Filter::Op::Gt || op == Filter::Op::Ge;
}
bool isLower(Filter::Op op) { return op == Filter::Op::Gt || op == Filter::Op::Ge; }
bool isStrict(Filter::Op op) { return op == Filter::Op::Gt || op == Filter::Op::Lt; }

// A bound some value lies beyond: null and NaN bound nothing, so no value passes them.
bool ordersValues(const Value& bound) {
    return !bound.isNull() && !(bound.isDouble() && std::isnan(bound.toDouble()));
}

// Two bounds on one side of a field, of one kind: the one a value passing it also passes the
// other, in place of both.
Filter tighter(const Filter& a, const Filter& b) {
    const int c = compare(b.value, a.value);
    if (c == 0) return isStrict(b.op) ? b : a;
    return (isLower(a.op) ? c > 0 : c < 0) ? b : a;
}

// Whether the bounds of one field leave no value: of two kinds (a range keeps to its bound's),
// or crossing.
bool crossing(const Filter& lo, const Filter& hi) {
    if (typeOrder(lo.value.type()) != typeOrder(hi.value.type())) return true;
    const int c = compare(lo.value, hi.value);
    return c > 0 || (c == 0 && (isStrict(lo.op) || isStrict(hi.op)));
}

}  // namespace

std::optional<QuerySpec> simplified(const QuerySpec& query) {
    // Equal operands by the order filters compare with: the same documents pass either.
    QuerySpec out = query;
    out.filters.clear();
    for (const Filter& f : query.filters) {
        bool kept = false;
        for (Filter& k : out.filters) {
            if (k.field != f.field) continue;
            if (k.op == f.op && compare(k.value, f.value) == 0) {
                kept = true;
                break;
            }
            // An id's operand decides how the id is read: its ranges are left as they are.
            if (f.field == kDocumentIdField || !isRange(f.op) || !isRange(k.op) || isLower(f.op) != isLower(k.op))
                continue;
            if (!ordersValues(f.value) || !ordersValues(k.value) ||
                typeOrder(f.value.type()) != typeOrder(k.value.type()))
                continue;
            k = tighter(k, f);
            kept = true;
            break;
        }
        if (!kept) out.filters.push_back(f);
    }

    std::vector<bool> implied(out.filters.size(), false);
    for (size_t i = 0; i < out.filters.size(); ++i) {
        const Filter& f = out.filters[i];
        if (f.field == kDocumentIdField) continue;
        if (isRange(f.op) && !ordersValues(f.value)) return std::nullopt;
        for (size_t j = 0; j < out.filters.size(); ++j) {
            const Filter& g = out.filters[j];
            if (j == i || g.field != f.field) continue;
            if (f.op == Filter::Op::Eq && g.op == Filter::Op::Eq) return std::nullopt;  // repeated ones are gone
            if (f.op == Filter::Op::Eq && isRange(g.op)) {
                // Every value equal to the operand passes a range as the operand does.
                if (!matchesValue(g, f.value)) return std::nullopt;
                implied[j] = !query.startAt && !query.endAt;
            }
            if (isRange(f.op) && isRange(g.op) && isLower(f.op) && !isLower(g.op) && crossing(f, g))
                return std::nullopt;
            if (isRange(f.op) && isRange(g.op) && isLower(f.op) == isLower(g.op)) return std::nullopt;  // of two kinds
        }
    }
    std::vector<Filter> rest;
    for (size_t i = 0; i < out.filters.size(); ++i)
        if (!implied[i]) rest.push_back(std::move(out.filters[i]));
    out.filters = std::move(rest);
    return out;
}

}  // namespace docdb::eval
