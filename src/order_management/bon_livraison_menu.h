#pragma once

#include "documents/compte_client_recu_sheet_state.h"
#include "order_management/commande_document_ports.h"
#include "orders/commande.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

// The delivery-note menu of the detail sheet's header: the note printed, on the receipt
// printer, saved or shared, each reporting in its own toasts.
namespace BonLivraisonMenu {

// Shown in shops that follow deliveries and in delivery companies.
inline bool shown(bool suivreLivraison, bool isLivraison) { return suivreLivraison || isLivraison; }

struct Entry {
    QString labelKey;
    QString value;
};
// "print", "thermal_receipt", "download", "share", in that order.
const std::vector<Entry>& entries();

// "bon_livraison_" + number + ".pdf", the extension once.
QString sharedFileName(const Commande& commande);

// Runs the chosen value ("pdf", "thermal", "download", "share"); an unknown value does nothing.
QCoro::Task<void> run(QString value, Commande commande, CommandeDocumentPorts ports, ReceiptSheetFeedback feedback);

QCoro::Task<void> telechargerBonLivraison(Commande commande, CommandeDocumentPorts ports, ReceiptSheetFeedback feedback);
QCoro::Task<void> partagerBonLivraison(Commande commande, CommandeDocumentPorts ports, ReceiptSheetFeedback feedback);

}  // namespace BonLivraisonMenu
