#pragma once

#include "backend/access_rights.h"

// Time entries on the shared server: a manager's (gererPointages) are any entry of the
// enterprise; a self clock-in's (pointerSelf alone) only his own file's entries, as his user
// record's "employer_id" names it, never validated, their times the server's.
namespace backend::access {

void checkPointage(const Rights& rights, const docdb::Write& write, const std::optional<docdb::Map>& before,
                   const std::optional<docdb::Map>& after);

}  // namespace backend::access
