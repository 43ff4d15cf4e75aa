#pragma once

#include "checkout/paiement_page_state.h"
#include "ui/modal_overlay.h"

#include <QPointer>

class QLineEdit;
class QPushButton;

// The optional cheque number: a tap outside does not close it; "continue_without_check_number"
// answers the empty text, "confirm" the typed number trimmed.
class ChequeNumberDialog : public ModalOverlay {
    Q_OBJECT
public:
    explicit ChequeNumberDialog(QWidget* host = nullptr);
    QLineEdit* field() const { return field_; }
    QPushButton* skipButton() const { return skip_; }
    QPushButton* confirmButton() const { return confirm_; }

protected:
    void layoutContent() override;
    bool onScrim(const QPoint& pos) const override;

private:
    QWidget* card_;
    QLineEdit* field_;
    QPushButton* skip_;
    QPushButton* confirm_;
};

namespace ChequeNumberDialogUi {
QCoro::Task<QString> promptOptionalChequeNumber(QWidget* host);
}  // namespace ChequeNumberDialogUi

// The page's questions asked on the window that shows it.
class CheckoutPrompts : public PaiementPageState::Prompts {
public:
    explicit CheckoutPrompts(QWidget* host) : host_(host) {}
    QCoro::Task<QString> promptOptionalChequeNumber() override;

private:
    QPointer<QWidget> host_;
};
