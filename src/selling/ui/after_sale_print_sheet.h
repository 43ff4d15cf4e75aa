#pragma once

#include "documents/ui/receipt_sheets.h"
#include "orders/commande.h"

#include <QCoro/QCoroTask>

#include <memory>

class PrintingServices;

// The sheet offered after a sale: the A4 invoice printed or downloaded, the mini receipt, or
// cancel. A swipe or a tap outside dismisses it.
class AfterSalePrintSheet : public PrintActionSheet {
    Q_OBJECT
public:
    AfterSalePrintSheet(Commande commande, std::shared_ptr<PrintingServices> printing, QWidget* host = nullptr);
};

namespace AfterSalePrintSheetUi {
// Opens the sheet over the host's window; completes once it is closed.
QCoro::Task<void> show(Commande commande, std::shared_ptr<PrintingServices> printing, QWidget* host = nullptr);
}  // namespace AfterSalePrintSheetUi
