#pragma once

#include <vector>

namespace docdb {
struct ChangedDocument;
}

namespace backend::access {

struct Rights;

// A validated payslip and a paid rent payment are settled: the shared server refuses their
// deletion, sends a payslip back to draft only for the owner with a reason kept on it, and
// cancels a paid payment only beside the refund record of the same batch naming it.
void checkSettledRecords(const Rights& rights, const std::vector<docdb::ChangedDocument>& changes);

}  // namespace backend::access
