#pragma once

// Registers the free-invoice editor under its route, where the cash-register flow sends a
// cargo shop and the selling screen's free-invoice button leads.
void registerFreeInvoiceRoutes();
