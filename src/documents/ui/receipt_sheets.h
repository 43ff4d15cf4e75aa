#pragma once

#include "documents/compte_client_recu_sheet_state.h"
#include "ui/bottom_sheet.h"

#include <QList>

class QPushButton;
class ToastCenter;

// The action sheets of the receipts: a bold title, an optional message, one row per action and
// a destructive cancel.
class ReceiptActionSheet : public BottomSheet {
    Q_OBJECT
public:
    ReceiptActionSheet(const QString& title, const QString& message, QWidget* host = nullptr);
    QPushButton* addAction(const QString& icon, const QString& text, const QString& name);
    QPushButton* addCancel();
    QList<QPushButton*> actions() const { return actions_; }

private:
    QList<QPushButton*> actions_;
};

// The sheet of a deposit's or withdrawal's receipt.
class CompteClientRecuSheet : public ReceiptActionSheet {
    Q_OBJECT
public:
    CompteClientRecuSheet(Boutique shop, MouvementCompteClient mouvement, CompteClientRecuPorts ports, ToastCenter& toasts,
                          QWidget* host = nullptr);
    CompteClientRecuSheetState& state() { return *state_; }

private:
    CompteClientRecuSheetState* state_;
};

// The print sheet of an order or of one of its payments: the A4 invoice printed or downloaded,
// the mini receipt, or cancel; without a printer the no-printer message stands in front of it.
class PrintActionSheet : public ReceiptActionSheet {
    Q_OBJECT
public:
    PrintActionSheet(const QString& title, PrintSheetPorts ports, PrintSheetState::ErrorToast error, QWidget* host = nullptr);
    PrintSheetState& state() { return *state_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* downloadButton() const { return download_; }
    QPushButton* receiptButton() const { return mini_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    PrintSheetState* state_;
    QPushButton* print_;
    QPushButton* download_;
    QPushButton* mini_;
    QPushButton* cancel_;
};

// The print sheet of one payment of an order.
class PaymentReceiptSheet : public PrintActionSheet {
    Q_OBJECT
public:
    PaymentReceiptSheet(Commande commande, docdb::Map paiement, qsizetype index, PaymentReceiptPorts ports, ToastCenter& toasts,
                        QWidget* host = nullptr);
};

// The wait dialog and toasts of the view kit.
ReceiptSheetFeedback windowReceiptFeedback(ToastCenter& toasts);

namespace CompteClientRecuService {
// Opens the sheet; its result() completes when it closes.
CompteClientRecuSheet* showOptions(PrintSources sources, ToastCenter& toasts, const Boutique& shop, const MouvementCompteClient& mouvement,
                                   QWidget* context = nullptr);
}  // namespace CompteClientRecuService

namespace PaymentReceiptService {
PaymentReceiptSheet* showPrintDialog(PrintSources sources, ToastCenter& toasts, const Commande& commande, const docdb::Map& paiement,
                                     qsizetype index, QWidget* context = nullptr);
}  // namespace PaymentReceiptService
