#pragma once

#include "ui/checkout_sheet.h"

#include <QMap>

class PaiementPageState;
class QPushButton;

// The checkout's method sheet for one amount: the amount, the provider's badge when the shop's
// mobile money is ready, one tile per method. A tile hands the choice to the page state, which
// asks what it needs and closes the sheet when the line is added.
class PaymentMethodSheet : public CheckoutSheet {
    Q_OBJECT
public:
    PaymentMethodSheet(PaiementPageState& state, qint64 amount, QWidget* host = nullptr);

    QWidget* badge() const { return badge_; }
    QPushButton* tile(const QString& nom) const { return tiles_.value(nom); }
    QStringList tileNames() const { return order_; }
    void choose(const QString& nom);

private:
    PaiementPageState& state_;
    qint64 amount_;
    QWidget* badge_ = nullptr;
    QMap<QString, QPushButton*> tiles_;
    QStringList order_;
};

namespace PaymentMethodSheetUi {
// The amount check first: a refused amount shows its message and opens nothing.
void showPaymentMethodBottomSheet(PaiementPageState& state, QWidget* host);
}  // namespace PaymentMethodSheetUi
