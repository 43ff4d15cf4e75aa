#pragma once

#include "documents/print_sheet_state.h"
#include "orders/commande.h"
#include "printing/printer_io.h"
#include "printing/tickets/print_feedback.h"
#include "printing/tickets/print_sources.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class ApiFeedback;

// The order documents the detail sheet prints, each through the PDF kit and the print entry
// points (a file name from an order number never leaves the documents' own path).
struct CommandeDocumentPorts {
    std::function<bool()> hasCaisse;
    // The A4 invoice: printed, or saved and shared with download.
    std::function<QCoro::Task<void>(Commande, bool download)> invoice;
    std::function<QCoro::Task<PrintOutcome>(Commande)> miniReceipt;
    // The delivery note "bon_livraison_" + number: printed, or saved and shared with download.
    std::function<QCoro::Task<void>(Commande, bool download)> bonLivraison;
    // On the receipt printer; it tells the user through the feedback, which outlives the print.
    std::function<QCoro::Task<void>(Commande, std::shared_ptr<PrintFeedback>)> bonLivraisonThermal;
    std::function<QCoro::Task<QByteArray>(Commande)> bonLivraisonBytes;
    // The share sheet, under the file name given.
    std::function<QCoro::Task<void>(QByteArray, QString)> share;
    // What a payment's receipt sheet prints with; none: no receipt of a payment.
    std::shared_ptr<const PrintSources> sources;

    // Over the application's print sources; wait, when given, shows the wait dialog while an A4
    // is built (it outlives every job).
    static CommandeDocumentPorts defaults(PrintSources sources, std::shared_ptr<ApiFeedback> wait = {});
    // The print dialog's jobs for one order.
    PrintSheetPorts printSheet(Commande commande) const;
};
