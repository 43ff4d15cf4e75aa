#pragma once

#include "printing/tickets/print_sources.h"

struct CashDevice;

// The customer account page (ClientCompteArgs, pushed with Navigator::pushPage), on the
// application's till, printing its receipts through the print sources.
void registerCustomersRoutes(const CashDevice& till, PrintSources sources);
