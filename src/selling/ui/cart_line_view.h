#pragma once

#include "orders/panier.h"

#include <QWidget>

#include <functional>

class CartLineActions;
class QLabel;
class QPushButton;
class QTimer;
class SellingController;

// One cart line in the cart panel, wide (a card) or compact (a plain row): picture, title,
// note, amount (a tap edits the price), the course badge of hospitality shops and the
// quantity stepper. A long press asks for the line's comment.
class CartLineView : public QWidget {
    Q_OBJECT
public:
    CartLineView(const Panier& line, SellingController& controller, CartLineActions& actions, bool wide,
                 QWidget* parent = nullptr);

    const Panier& line() const { return line_; }
    QPushButton* minusButton() const { return minus_; }
    QPushButton* plusButton() const { return plus_; }
    QPushButton* quantityButton() const { return quantity_; }
    QPushButton* courseBadge() const { return course_; }  // nullptr outside hospitality shops
    QPushButton* amountButton() const { return amount_; }
    QLabel* noteLabel() const { return note_; }  // nullptr without a note
    QString titleText() const;

    static constexpr int kLongPressMs = 500;

signals:
    void commentRequested(const Panier& line);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* stepper(bool compact);
    void watchLongPress(QWidget* w);

    Panier line_;
    SellingController& controller_;
    CartLineActions& actions_;
    bool wide_;
    QLabel* title_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* amount_ = nullptr;
    QPushButton* course_ = nullptr;
    QPushButton* minus_ = nullptr;
    QPushButton* plus_ = nullptr;
    QPushButton* quantity_ = nullptr;
    QTimer* longPress_;
};

// The summary box under the cart lines: gross total, discount when there is one, net to pay.
class OrderSummaryView : public QWidget {
    Q_OBJECT
public:
    OrderSummaryView(qint64 total, qint64 reduction, const QString& devise, bool wide, bool largeText, bool shortWindow,
                     QWidget* parent = nullptr);
    // The rows' label and amount texts, top to bottom.
    QList<QPair<QString, QString>> rows() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QPair<QLabel*, QLabel*>> rows_;
};
