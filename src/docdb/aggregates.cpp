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

Map compute(const std::vector<DocumentSnapshot>& docs, const std::vector<AggregateField>& fields) {
    Map out;
    for (const auto& f : fields) {
        if (f.kind == AggregateField::Kind::Count) {
            out.insert(aliasOf(f), Value(qint64(docs.size())));
            continue;
        }
        bool allInts = true;
        qint64 intSum = 0;
        double realSum = 0;
        qint64 n = 0;
        for (const auto& d : docs) {
            const Value* v = d.data().findPath(f.field);
            if (!v || !v->isNumber()) continue;
            ++n;
            realSum += v->toDouble();
            if (allInts && v->isInt()) {
                if (__builtin_add_overflow(intSum, v->toInt(), &intSum)) allInts = false;
            } else {
                allInts = false;
            }
        }
        if (f.kind == AggregateField::Kind::Sum) out.insert(aliasOf(f), allInts ? Value(intSum) : Value(realSum));
        else out.insert(aliasOf(f), n == 0 ? Value() : Value(realSum / double(n)));
    }
    return out;
}

}  // namespace docdb::aggregates
