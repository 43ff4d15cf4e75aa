#pragma once

#include "orders/commande.h"
#include "orders/mouvement_compte_client.h"
#include "printing/printer_io.h"
#include "printing/tickets/print_feedback.h"
#include "printing/tickets/print_sources.h"
#include "printing/tickets/purchase_order_ticket.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>

#include <exception>

// The documents printed on demand on the caisse printer (or a terminal's own). The three
// document tickets tell the user through the feedback given (which outlives the print) and never
// throw; the two receipts show nothing and tell their caller whether the ticket reached a printer.
namespace DocumentPrintEntryPoints {

inline const QString noPrinterMessage = QStringLiteral("Aucune imprimante configuree");
inline const QString cannotConnectMessage = QStringLiteral("Impossible de se connecter a l'imprimante");
inline const QString printErrorPrefix = QStringLiteral("Erreur lors de l'impression: ");

// What the feedback says of a document ticket that failed: the prefix, then the error's
// translation when it has one, else its message.
QString failureText(const std::exception& e);

QCoro::Task<void> printBonCommandeThermal(PrintSources sources, PrintFeedback& feedback, PurchaseOrderTicket bonCommande);
QCoro::Task<void> printBonLivraisonThermal(PrintSources sources, PrintFeedback& feedback, Commande commande);
QCoro::Task<void> printBonExpeditionCargo(PrintSources sources, PrintFeedback& feedback, Commande commande);

// A failed build is thrown; a printer that cannot be reached or a failed send is an outcome.
QCoro::Task<PrintOutcome> printPaymentReceipt(PrintSources sources, Commande commande, docdb::Map paiement,
                                              qsizetype paymentIndex);
// A failed build, or a failed terminal print, is thrown; the rest is an outcome.
QCoro::Task<PrintOutcome> printCompteClientRecuThermal(PrintSources sources, Boutique boutique,
                                                       MouvementCompteClient mouvement);

}  // namespace DocumentPrintEntryPoints
