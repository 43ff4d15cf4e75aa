#pragma once

#include "documents/receipt_sheet_states.h"
#include "ui/bottom_sheet.h"

#include <QList>

class QPushButton;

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
    CompteClientRecuSheet(Boutique shop, MouvementCompteClient mouvement, CompteClientRecuPorts ports, QWidget* host = nullptr);
    CompteClientRecuSheetState& state() { return *state_; }

private:
    CompteClientRecuSheetState* state_;
};

// The print sheet of one payment of an order.
class PaymentReceiptSheet : public ReceiptActionSheet {
    Q_OBJECT
public:
    PaymentReceiptSheet(Commande commande, docdb::Map paiement, qsizetype index, PaymentReceiptPorts ports,
                        QWidget* host = nullptr);
    PrintSheetState& state() { return *state_; }

private:
    PrintSheetState* state_;
};

// The wait dialog and toasts of the view kit.
ReceiptSheetFeedback windowReceiptFeedback();

namespace CompteClientRecuService {
// Opens the sheet; its result() completes when it closes.
CompteClientRecuSheet* showOptions(const Boutique& shop, const MouvementCompteClient& mouvement, QWidget* context = nullptr);
}  // namespace CompteClientRecuService

namespace PaymentReceiptService {
PaymentReceiptSheet* showPrintDialog(const Commande& commande, const docdb::Map& paiement, qsizetype index,
                                     QWidget* context = nullptr);
}  // namespace PaymentReceiptService
