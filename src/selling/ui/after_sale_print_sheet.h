#pragma once

#include "orders/commande.h"
#include "ui/bottom_sheet.h"

#include <QCoro/QCoroTask>

#include <memory>

class PrintSheetState;
class PrintingServices;
class QPushButton;

// The sheet offered after a sale: the A4 invoice printed or downloaded, the mini receipt, or
// cancel. A swipe or a tap outside dismisses it.
class AfterSalePrintSheet : public BottomSheet {
    Q_OBJECT
public:
    AfterSalePrintSheet(Commande commande, std::shared_ptr<PrintingServices> printing, QWidget* host = nullptr);
    PrintSheetState& state() { return *state_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* downloadButton() const { return download_; }
    QPushButton* receiptButton() const { return receipt_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    PrintSheetState* state_;
    QPushButton* print_;
    QPushButton* download_;
    QPushButton* receipt_;
    QPushButton* cancel_;
};

namespace AfterSalePrintSheetUi {
// Opens the sheet over the host's window; completes once it is closed.
QCoro::Task<void> show(Commande commande, std::shared_ptr<PrintingServices> printing, QWidget* host = nullptr);
}  // namespace AfterSalePrintSheetUi
