#pragma once

#include "cash/close_caisse_modal_state.h"

#include <QWidget>

class FormState;
class PrimaryButton;
class QLabel;
class QLineEdit;
class ToastCenter;

// The close-session form over its state: what the session holds, the counted amount and the
// close button. Shown inside the history page's sheet.
class CloseCaisseModal : public QWidget {
    Q_OBJECT
public:
    CloseCaisseModal(Caisse session, Boutique shop, std::function<void()> onClosed, CashDevice device, ToastCenter& toasts,
                     QWidget* parent = nullptr);
    CloseCaisseModalState& state() { return *state_; }
    QLineEdit* amountField() const { return amount_; }
    QLabel* countedLabel() const { return counted_; }
    PrimaryButton* closeButton() const { return button_; }
    void submit();

private:
    void refresh();
    CloseCaisseModalState* state_;
    ToastCenter& toasts_;
    FormState* form_;
    QLineEdit* amount_ = nullptr;
    QLabel* counted_ = nullptr;
    PrimaryButton* button_ = nullptr;
};
