#pragma once

#include "checkout/cash_register_sheet_state.h"
#include "ui/checkout_sheet.h"

class FormState;
class PrimaryButton;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class ToastCenter;

// The sheet on which a cashier opens the day with an opening amount or closes it with the
// counted cash. Ends with true after a successful opening or closing, false otherwise.
class CashRegisterSheet : public CheckoutSheet {
    Q_OBJECT
public:
    CashRegisterSheet(CashDevice device, Boutique shop, CashRegisterFlow::Mode mode, ToastCenter& toasts, QWidget* host = nullptr);
    ~CashRegisterSheet() override;
    CashRegisterSheetState& state() { return *state_; }

    // Tests and renders reach the parts by these.
    QLineEdit* amountField() const { return amount_; }
    QLabel* varianceLabel() const { return variance_; }  // none while the count matches
    PrimaryButton* primaryButton() const { return primary_; }
    QToolButton* closeButton() const { return closeButton_; }
    QList<QWidget*> quickChips() const { return chips_; }
    void submit();

private:
    void buildBody();
    void buildOpen(QVBoxLayout* l);
    void buildClose(QVBoxLayout* l);
    void refreshVariance();
    void refreshSummary();
    void setHeader(const QString& title, const QString& subtitle);
    CashRegisterSheetState* state_;
    ToastCenter& toasts_;
    FormState* form_;
    QWidget* body_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QToolButton* closeButton_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QLabel* variance_ = nullptr;
    QLabel* initial_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* expected_ = nullptr;
    QWidget* varianceRow_ = nullptr;
    PrimaryButton* primary_ = nullptr;
    QList<QWidget*> chips_;
};

// The flow's presenter in the window: the sheet above and the prior-day question.
class WindowCashRegisterPresenter : public CashRegisterFlow::Presenter {
public:
    // The sheets open and close the sessions of this till.
    WindowCashRegisterPresenter(CashDevice device, ToastCenter& toasts) : device_(std::move(device)), toasts_(toasts) {}
    QCoro::Task<bool> showSheet(Boutique shop, CashRegisterFlow::Mode mode, bool dismissible) override;
    QCoro::Task<std::optional<CashRegisterFlow::PriorOrderCashTarget>> askPriorOrderCashTarget(QString orderDate) override;

private:
    CashDevice device_;
    ToastCenter& toasts_;
};
