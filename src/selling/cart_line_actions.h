#pragma once

#include "orders/panier.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class SellingController;

// What the controls of one cart line do, over the selling controller: plus and minus one
// unit of the line's packaging, a typed quantity, and the course badge of hospitality shops.
class CartLineActions {
public:
    using ErrorToast = std::function<void(QString title, QString message)>;
    CartLineActions(SellingController& controller, ErrorToast errorToast);

    QCoro::Task<void> plus(Panier line);
    // Refused with a toast when it would empty the cart of an order being edited.
    QCoro::Task<void> minus(Panier line);
    // The keypad's whole number sets the line's quantity; a dismissed keypad changes nothing.
    QCoro::Task<void> typeQuantity(Panier line);
    QCoro::Task<void> cycleCourse(Panier line);

    // 1 → 2 → 3 → 1.
    static int nextCourse(int course) { return course < 3 ? course + 1 : 1; }
    // Whether minus on this line would empty the cart of an edited order.
    bool minusRefused(const Panier& line) const;

private:
    SellingController& controller_;
    ErrorToast errorToast_;
};

// The rows of the order summary: the gross total, the discount when there is one, the net.
struct OrderSummary {
    qint64 gross = 0;
    qint64 discount = 0;
    qint64 net = 0;
    bool showsDiscount() const { return discount > 0; }
    static OrderSummary of(qint64 total, qint64 reduction) { return {total + reduction, reduction, total}; }
};
