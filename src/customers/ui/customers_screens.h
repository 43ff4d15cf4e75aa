#pragma once

#include "customers/client_page_state.h"
#include "customers/ui/client_detail_ports.h"
#include "printing/tickets/print_sources.h"
#include "spreadsheet/excel_service.h"
#include "shell/screens_face.h"

struct CashDevice;
class ToastCenter;

// The customer list and account pages: the drawer's customers and their tab.
ScreensFace customersScreens(const CashDevice& till, PrintSources sources, ClientPageSources clients, ExcelService excel,
                             ToastCenter& toasts, ClientDetailPorts detail);
