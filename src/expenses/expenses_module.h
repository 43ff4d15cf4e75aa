#pragma once

#include "module/module.h"

// Expenses and cash entries, the shop's expense types and the receipts' pictures.
Module expensesModule();
