#pragma once

#include "printing/tickets/print_sources.h"

#include <memory>

struct AppContext;

class PrintingServices;
class ToastCenter;

// The selling screen's printing: the A4 invoice, the receipt and kitchen entry points and the
// auto-print rules.
std::shared_ptr<PrintingServices> appPrintingServices(const PrintSources& sources, ToastCenter& toasts);
// The print entry points' sources from the application's pieces and the deployment's product address.
PrintSources appPrintSources(const AppContext& ctx);
