#pragma once

#include "checkout/djomy_wait_state.h"
#include "ui/checkout_sheet.h"

#include <QCoro/QCoroTask>

#include <memory>

class QLabel;
class QPushButton;
class DjomyProgressRing;

// Follows a payment request until the payer validates it, it fails, the time runs out or the
// cashier cancels; then closes with the wait's result. Neither a tap outside nor a drag closes it.
class DjomyWaitSheet : public CheckoutSheet {
    Q_OBJECT
public:
    DjomyWaitSheet(std::shared_ptr<DjomyWaitState> wait, qint64 amount, const QString& devise, const QString& image,
                   const QString& nom, const QString& phone, QWidget* host = nullptr);

    DjomyWaitState& wait() const { return *wait_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* statusBadge() const { return badge_; }
    QLabel* countdown() const { return countdown_; }

    // Starts the wait with the sheet and completes with its result; a sheet closed any other
    // way answers cancelled.
    static QCoro::Task<DjomyWaitResult> show(std::shared_ptr<DjomyWaitState> wait, qint64 amount, QString devise,
                                             QString image, QString nom, QString phone, QWidget* host);

private:
    void refresh();

    std::shared_ptr<DjomyWaitState> wait_;
    DjomyProgressRing* ring_;
    QLabel* badge_;
    QLabel* countdown_;
    QPushButton* cancel_;
};
