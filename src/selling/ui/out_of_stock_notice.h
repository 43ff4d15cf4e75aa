#pragma once

#include <QFrame>

class CatalogueAreaState;
class QLabel;
class QPushButton;

// Above the catalogue's products: how many tracked articles the till does not show for want of
// stock, and the way to the stock movements. Hidden while there are none.
class OutOfStockNotice : public QFrame {
    Q_OBJECT
public:
    explicit OutOfStockNotice(CatalogueAreaState& state, QWidget* parent = nullptr);
    void refresh();

private:
    CatalogueAreaState& state_;
    QLabel* text_;
    QPushButton* addStock_;
};
