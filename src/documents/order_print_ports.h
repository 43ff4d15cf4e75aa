#pragma once

#include "documents/print_sheet_state.h"
#include "orders/commande.h"
#include "printing/printer_io.h"
#include "printing/tickets/print_sources.h"

#include <QCoro/QCoroTask>

#include <memory>

class ApiFeedback;

// An order's print choices over the application's print sources: its A4 invoice through the
// PDF kit, its sale receipt through the print entry points.
namespace OrderPrintPorts {

// Printed, or saved and shared with download; wait, when given, shows while the page is built.
QCoro::Task<void> invoice(PrintSources sources, Commande commande, bool download, std::shared_ptr<ApiFeedback> wait);
// The entry point tells nothing of the printer: a receipt built and handed on counts as sent.
QCoro::Task<PrintOutcome> miniReceipt(PrintSources sources, Commande commande);
// The print sheet's jobs bound to the order.
PrintSheetPorts forOrder(PrintSources sources, Commande commande, std::shared_ptr<ApiFeedback> wait = {});

}  // namespace OrderPrintPorts
