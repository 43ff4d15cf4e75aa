/*
 * Ties the print sheet's jobs to one order and the shared printing service, with copies captured
 * in each job so that they do not depend on the caller's variables.
 */
#include "selling/after_sale_print_ports.h"

#include "selling/selling_neighbours.h"

PrintSheetPorts afterSalePrintPorts(Commande commande, std::shared_ptr<PrintingServices> printing) {
    PrintSheetPorts p;
    p.hasCaisse = [printing] { return printing->hasCaisse(); };
    p.invoice = [commande, printing](bool download) { return printing->generateInvoicePdf(commande, download); };
    p.miniReceipt = [commande, printing]() -> QCoro::Task<PrintOutcome> {
        auto receipt = printing->printPOSReceipt(commande, false);
        co_await receipt;
        co_return PrintOutcome::sent;
    };
    return p;
}
