#pragma once

#include "checkout/cash_day_sheet_state.h"
#include "ui/checkout_sheet.h"

#include <QCoro/QCoroTask>

class QLabel;
class QPushButton;

// The cash-day sheet over its state: neither a tap outside nor a drag closes it; its close
// button and "cancel" give no day, "confirm_and_continue" the chosen one.
class CashDaySheet : public CheckoutSheet {
    Q_OBJECT
public:
    CashDaySheet(CashDevice device, Boutique shop, qint64 originalPaid, qint64 newPaid, QDate today,
                 QWidget* host = nullptr);
    CashDaySheetState& state() { return *state_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* chooseButton() const { return choose_; }
    QLabel* note() const { return note_; }

private:
    void refresh();
    void pickDay();
    CashDaySheetState* state_;
    QLabel* day_;
    QPushButton* choose_;
    QWidget* amounts_;
    QLabel* original_;
    QLabel* newAmount_;
    QLabel* difference_;
    QLabel* note_;
    QPushButton* cancel_;
    QPushButton* confirm_;
};

namespace CashDaySheetUi {
// The chosen day, or none when the sheet was closed without one.
QCoro::Task<std::optional<QDate>> showCaisseSelectionBottomSheet(CashDevice device, Boutique shop, qint64 originalPaid,
                                                                 qint64 newPaid, QDate today, QWidget* host);
}  // namespace CashDaySheetUi
