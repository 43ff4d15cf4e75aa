#pragma once

#include "cash/currency_archive_support.h"

struct CashDevice;

// The expenses screen under the route "depenses" and the expense types page under
// "type_mouvement_cash" (its arguments: the shop), on the application's till; an archive's
// movements are read through archiveRows.
void registerExpensesRoutes(const CashDevice& till, CurrencyArchiveSupport::RowsLoader archiveRows = {});
