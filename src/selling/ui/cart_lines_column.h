#pragma once

#include "orders/panier.h"

#include <QList>
#include <QWidget>

class CartLineActions;
class CartLineView;
class OrderSummaryView;
class QScrollArea;
class QVBoxLayout;
class SellingController;

// The lines region of the cart panel and its summary: the cart's lines in cart order (or the
// empty placeholder), then the order summary; rebuilt from the controller after every change.
class CartLinesColumn : public QWidget {
    Q_OBJECT
public:
    CartLinesColumn(SellingController& controller, CartLineActions& actions, bool wide, QWidget* parent = nullptr);

    void setWide(bool wide);
    void setWindowSize(const QSize& size);
    QList<CartLineView*> lines() const { return lines_; }
    OrderSummaryView* summary() const { return summary_; }
    bool showsPlaceholder() const;

signals:
    void commentRequested(const Panier& line);

private:
    void rebuild();

    SellingController& controller_;
    CartLineActions& actions_;
    bool wide_;
    QSize window_{1280, 800};
    QScrollArea* scroll_;
    QWidget* placeholder_;
    QVBoxLayout* outer_;
    QList<CartLineView*> lines_;
    OrderSummaryView* summary_ = nullptr;
};
