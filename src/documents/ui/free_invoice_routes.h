#pragma once

#include "sale/sale_write.h"

// Registers the free-invoice editor under its route, where the cash-register flow sends a
// cargo shop and the selling screen's free-invoice button leads. Its pages save through the
// writer given and run on its clock.
void registerFreeInvoiceRoutes(SaleWrite writer);
