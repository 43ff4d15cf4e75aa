#pragma once

#include "docdb/types.h"

#include <vector>

namespace docdb::aggregates {

// The alias a field is reported under: its own, else "count", "sum_<field>", "average_<field>".
QString aliasOf(const AggregateField& f);

// Count, sum and average over the documents. Sums stay integers while every summed value is
// one (falling back to a real on overflow); values that are not numbers are skipped; an
// average over no numbers is null.
Map compute(const std::vector<DocumentSnapshot>& docs, const std::vector<AggregateField>& fields);

}  // namespace docdb::aggregates
