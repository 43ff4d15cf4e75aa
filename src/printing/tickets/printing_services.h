#pragma once

#include "orders/commande.h"
#include "printing/printer_auto_print_settings.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>

// Receipts, kitchen tickets and A4 documents, as the selling screen is given them by the
// application's wiring.
class PrintingServices {
public:
    virtual ~PrintingServices() = default;
    // Never fails.
    virtual QCoro::Task<void> printAfterSale(Boutique shop, Commande commande, PrinterAutoPrintSettings settings) = 0;
    virtual QCoro::Task<void> printKitchenOnDraft(Boutique shop, Commande commande) = 0;
    virtual QCoro::Task<void> printPOSReceipt(Commande commande, bool cuisineOnly) = 0;
    // A receipt printer is configured.
    virtual bool hasCaisse() = 0;
    // The device's auto-print switches as stored now.
    virtual PrinterAutoPrintSettings autoPrintSettings() = 0;
    virtual QCoro::Task<void> generateInvoicePdf(Commande commande, bool download) = 0;
};
