#pragma once

#include "customers/client_page_state.h"
#include "customers/ui/client_detail_ports.h"
#include "printing/tickets/print_sources.h"
#include "spreadsheet/excel_service.h"

struct CashDevice;
class ToastCenter;

// The customer list (route "clients", ClientPageArgs; on a
// currency archive given its id) over the application's database, store and session, and the customer account page (ClientCompteArgs, pushed with
// Navigator::pushPage) on the application's till, printing its receipts through the print sources;
// the list imports customers through excel, and its detail pays and prints through detail.
void registerCustomersRoutes(const CashDevice& till, PrintSources sources, ClientPageSources clients, ExcelService excel,
                             ToastCenter& toasts, ClientDetailPorts detail = {});
