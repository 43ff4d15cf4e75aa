#pragma once

#include "orders/commande.h"
#include "printing/printer_auto_print_settings.h"
#include "printing/tickets/print_feedback.h"
#include "printing/tickets/print_sources.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>

// What the device prints by itself after a sale or after saving an open restaurant order. Never
// throws: printing never fails a sale.
namespace AutoPrintService {

// The receipt (autoPrintCaisse with a caisse printer), a hospitality sale's kitchen tickets
// (autoPrintKitchen), a delivery business's delivery note (autoPrintLivraison) and a cargo
// business's shipping note (autoPrintCargo), in that order; an error stops the prints after it.
// The notes tell the user through feedback, which outlives the prints.
QCoro::Task<void> printAfterSale(PrintSources sources, PrintFeedback& feedback, Boutique boutique, Commande commande,
                                 PrinterAutoPrintSettings settings);
// The kitchen tickets of a saved open order when either kitchen switch (in the store) is on.
QCoro::Task<void> printKitchenOnDraft(PrintSources sources, Boutique boutique, Commande commande);

}  // namespace AutoPrintService
