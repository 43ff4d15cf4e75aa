/*
 * Answers count, sum and average requests from documents already read, walking the whole list once
 * for each summed or averaged field and filing each result under its alias.
 */
#include "docdb/aggregates.h"

namespace docdb::aggregates {

QString aliasOf(const AggregateField& f) {
    if (!f.alias.isEmpty()) return f.alias;
    switch (f.kind) {
    case AggregateField::Kind::Count: return QStringLiteral("count");
    case AggregateField::Kind::Sum: return QStringLiteral("sum_") + f.field;
    case AggregateField::Kind::Average: return QStringLiteral("average_") + f.field;
    }
    return {};
}

void Sum::add(const Value& v) {
    if (v.isInt()) addInt(v.toInt());
    else if (v.isNumber()) addReal(v.toDouble());
}

void Sum::addInt(qint64 v) {
    ++n_;
    real_ += double(v);
    // On overflow int_ is left with a wrapped value, but allInts_ stays false from then on and
    // sum() answers from real_, which has taken in each number since the first.
    if (allInts_ && __builtin_add_overflow(int_, v, &int_)) allInts_ = false;
}

void Sum::addReal(double v) {
    ++n_;
    real_ += v;
    allInts_ = false;
}

Map compute(const std::vector<DocumentSnapshot>& docs, const std::vector<AggregateField>& fields) {
    Map out;
    for (const auto& f : fields) {
        // A count takes in each document, whether or not it has a field to add.
        if (f.kind == AggregateField::Kind::Count) {
            out.insert(aliasOf(f), Value(qint64(docs.size())));
            continue;
        }
        Sum sum;
        for (const auto& d : docs)
            if (const Value* v = d.data().findPath(f.field)) sum.add(*v);
        out.insert(aliasOf(f), f.kind == AggregateField::Kind::Sum ? sum.sum() : sum.average());
    }
    return out;
}

}  // namespace docdb::aggregates
