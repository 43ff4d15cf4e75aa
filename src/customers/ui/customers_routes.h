#pragma once

#include "customers/client_page_state.h"
#include "printing/tickets/print_sources.h"

struct CashDevice;

// The customer list (route "clients", replacing the shell's placeholder) over the application's
// database, store and session, and the customer account page (ClientCompteArgs, pushed with
// Navigator::pushPage) on the application's till, printing its receipts through the print sources.
void registerCustomersRoutes(const CashDevice& till, PrintSources sources, ClientPageSources clients);
