#pragma once

#include "sale/sale_write.h"

// The writer over the process's database, local store, clock, session and write guard, for the
// screens whose routes are not yet handed the application's context: the one place on the sale
// path that looks those up.
SaleWrite processSaleWrite(SaleWrite::Committer commit = {});
