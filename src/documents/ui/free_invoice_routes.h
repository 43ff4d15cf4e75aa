#pragma once

namespace platform {
class Clock;
}

// Registers the free-invoice editor under its route, where the cash-register flow sends a
// cargo shop and the selling screen's free-invoice button leads.
// Its pages run on the clock given.
void registerFreeInvoiceRoutes(platform::Clock& clock);
