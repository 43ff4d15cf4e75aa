#pragma once

#include "documents/print_sheet_state.h"
#include "orders/commande.h"

#include <memory>

class PrintingServices;

// The after-sale print sheet's jobs on the selling screen's printing: the order's A4 invoice and
// its mini receipt (not the kitchen's).
PrintSheetPorts afterSalePrintPorts(Commande commande, std::shared_ptr<PrintingServices> printing);
