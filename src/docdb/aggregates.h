#pragma once

#include "docdb/types.h"

#include <vector>

namespace docdb::aggregates {

// The alias a field is reported under: its own, else "count", "sum_<field>", "average_<field>".
QString aliasOf(const AggregateField& f);

// The running sum of one field, in the order the values come. It stays an integer while every
// value is one, and becomes the real sum once a value is real or the integer sum overflows.
class Sum {
public:
    void add(const Value& v);  // values that are not numbers are skipped
    void addInt(qint64 v);
    void addReal(double v);
    Value sum() const { return allInts_ ? Value(int_) : Value(real_); }
    Value average() const { return n_ == 0 ? Value() : Value(real_ / double(n_)); }

private:
    bool allInts_ = true;
    qint64 int_ = 0;
    double real_ = 0;
    qint64 n_ = 0;
};

// Count, sum and average over the documents (in their order); an average over no numbers is
// null.
Map compute(const std::vector<DocumentSnapshot>& docs, const std::vector<AggregateField>& fields);

}  // namespace docdb::aggregates
