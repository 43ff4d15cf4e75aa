#pragma once

#include "purchase_orders/bon_commande_reception_screen.h"
#include "purchase_orders/purchase_order_sources.h"
#include "ui/message_box_dialog.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class BonCommandeReceptionState;
class Navigator;
class ProduitImageLoader;
class QVBoxLayout;
class ReceptionDestinationPicker;
class ToastCenter;

// The reception sheet of one purchase order over its state: the destination picker, one card
// per line with its received quantity (the keypad on a phone, a number field on larger
// windows), the expense panel, then cancel and "Confirmer la réception", which asks before
// receiving. Once received it answers true and leaves.
class BonCommandeReceptionPage : public QWidget {
    Q_OBJECT
public:
    BonCommandeReceptionPage(PurchaseOrderSources sources, ToastCenter& toasts, BonCommandeReceptionScreen::Args args,
                             Navigator& nav, std::function<void(bool)> answer, QWidget* parent = nullptr);
    BonCommandeReceptionState& state() const { return *state_; }
    ReceptionDestinationPicker* picker() const { return picker_; }
    // "Confirmer la réception": the missing type's toast, else the question.
    void confirm();
    MessageBoxDialog* question() const { return question_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool mobile() const;
    void rebuildLines();
    void rebuildExpense();
    void receive();
    void askQuantite(const QString& produitId, const QString& nom);

    BonCommandeReceptionState* state_;
    ToastCenter& toasts_;
    ProduitImageLoader* images_;
    Navigator& nav_;
    std::function<void(bool)> answer_;
    ReceptionDestinationPicker* picker_;
    QWidget* lines_ = nullptr;
    QVBoxLayout* linesLayout_ = nullptr;
    QWidget* expense_ = nullptr;
    QVBoxLayout* expenseLayout_ = nullptr;
    QPointer<MessageBoxDialog> question_;
    bool linesMobile_ = false;
    bool linesBuilt_ = false;
};

// Registers the page of BonCommandeReceptionScreen; sources and toasts outlive every page.
void registerBonCommandeReceptionScreen(PurchaseOrderSources sources, ToastCenter& toasts);
