/*
 * Binds one order to the print sheet's callbacks: the sheet can ask whether there is a till, start
 * the A4 invoice or start the sale receipt. The callbacks hold their own copies, so they can run
 * after forOrder has returned.
 */
#include "documents/order_print_ports.h"

#include "documents/pdf_invoice_api.h"
#include "printing/tickets/print_entry_points.h"

namespace OrderPrintPorts {

QCoro::Task<void> invoice(PrintSources sources, Commande commande, bool download, std::shared_ptr<ApiFeedback> wait) {
    // The two empty options ask for the invoice, not a payment receipt. The pointer stays valid
    // because this frame holds wait until the build ends.
    auto building = PdfInvoiceApi::generate(sources, std::move(commande), download, std::nullopt, std::nullopt, wait.get());
    co_await building;
}

QCoro::Task<PrintOutcome> miniReceipt(PrintSources sources, Commande commande) {
    auto printing = PrintEntryPoints::printPOSReceipt(sources, std::move(commande));
    co_await printing;
    co_return PrintOutcome::sent;
}

PrintSheetPorts forOrder(PrintSources sources, Commande commande, std::shared_ptr<ApiFeedback> wait) {
    PrintSheetPorts p;
    p.hasCaisse = [sources] { return sources.stations().hasCaisse(); };
    p.invoice = [sources, commande, wait](bool download) { return invoice(sources, commande, download, wait); };
    p.miniReceipt = [sources, commande] { return miniReceipt(sources, commande); };
    return p;
}

}  // namespace OrderPrintPorts
