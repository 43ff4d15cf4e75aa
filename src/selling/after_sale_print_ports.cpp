#include "selling/after_sale_print_ports.h"

#include "selling/selling_neighbours.h"

PrintSheetPorts afterSalePrintPorts(Commande commande) {
    PrintSheetPorts p;
    p.hasCaisse = [] { return SellingServices::printing().hasCaisse(); };
    p.invoice = [commande](bool download) { return SellingServices::printing().generateInvoicePdf(commande, download); };
    p.miniReceipt = [commande]() -> QCoro::Task<PrintOutcome> {
        auto printing = SellingServices::printing().printPOSReceipt(commande, false);
        co_await printing;
        co_return PrintOutcome::sent;
    };
    return p;
}
