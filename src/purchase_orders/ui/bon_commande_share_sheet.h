#pragma once

#include "purchase_orders/bon_commande_documents.h"

#include <memory>

class BottomSheet;
class QWidget;

// The share choice of a purchase order: e-mail, WhatsApp or another way. A choice closes the
// sheet and shares the order's A4 through the documents, which outlive the sheet.
namespace BonCommandeShareSheet {
BottomSheet* show(QWidget* host, std::shared_ptr<BonCommandeDocuments> documents, BonCommande order);
}  // namespace BonCommandeShareSheet
