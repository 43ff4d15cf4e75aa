#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "docdb/value.h"

namespace docdb {
struct ChangedDocument;
}

namespace backend::access {

struct Rights;

// A validated payslip and a paid rent payment are settled: the shared server refuses their
// deletion, sends a payslip back to draft only for the owner with a reason kept on it, and
// cancels a paid payment only beside the refund record of the same batch naming it. A sale past
// its shop's edit deadline is cancelled or restored only by a user who may cancel orders.
void checkSettledRecords(const Rights& rights, const std::vector<docdb::ChangedDocument>& changes,
                         const std::function<std::optional<docdb::Map>(const QString& path)>& read);

}  // namespace backend::access
