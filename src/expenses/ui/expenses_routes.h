#pragma once

struct CashDevice;

// The expense types page under the route "type_mouvement_cash" (its arguments: the shop), on
// the application's till.
void registerExpensesRoutes(const CashDevice& till);
