/*
 * Builds the callables through which an order's documents are printed, shared or rendered, each
 * bound to its own copy of the print sources so that callers hand over only the order and their
 * choices. defaults() makes the whole set; printSheet() narrows it to one order by capturing that
 * order in the jobs the print dialog starts. Neither prints anything itself: work begins when a
 * stored callable is invoked.
 */
#include "order_management/commande_document_ports.h"

#include "documents/pdf_bon_livraison_api.h"
#include "documents/order_print_ports.h"
#include "pdf/pdf_printing.h"
#include "printing/tickets/document_print_entry_points.h"
#include "printing/tickets/print_entry_points.h"
#include "session/api_service.h"

CommandeDocumentPorts CommandeDocumentPorts::defaults(PrintSources sources, std::shared_ptr<ApiFeedback> wait) {
    CommandeDocumentPorts p;
    p.sources = std::make_shared<const PrintSources>(sources);
    p.hasCaisse = [sources] { return sources.stations().hasCaisse(); };
    p.invoice = [sources, wait](Commande c, bool download) { return OrderPrintPorts::invoice(sources, std::move(c), download, wait); };
    p.miniReceipt = [sources](Commande c) { return OrderPrintPorts::miniReceipt(sources, std::move(c)); };
    p.bonLivraison = [sources, wait](Commande c, bool download) {
        return PdfBonLivraisonApi::generate(sources, std::move(c), download, wait.get());
    };
    p.bonLivraisonThermal = [sources](Commande c, std::shared_ptr<PrintFeedback> feedback) -> QCoro::Task<void> {
        // The feedback parameter lives in this coroutine's frame, so the reference passed here
        // stays valid until the awaited print ends.
        auto printing = DocumentPrintEntryPoints::printBonLivraisonThermal(sources, *feedback, std::move(c));
        co_await printing;
    };
    p.bonLivraisonBytes = [sources](Commande c) -> QCoro::Task<QByteArray> {
        auto building = PdfBonLivraisonApi::generateDocument(sources, std::move(c));
        const pdf::Document doc = co_await building;
        co_return doc.render();
    };
    p.share = [](QByteArray bytes, QString name) { return DorvikPrinting::sharePdf(std::move(bytes), std::move(name)); };
    return p;
}

PrintSheetPorts CommandeDocumentPorts::printSheet(Commande commande) const {
    PrintSheetPorts p;
    p.hasCaisse = hasCaisse;
    // The job is copied out, so the dialog's ports do not depend on this struct staying alive.
    p.invoice = [job = invoice, commande](bool download) { return job(commande, download); };
    p.miniReceipt = [job = miniReceipt, commande] { return job(commande); };
    return p;
}
