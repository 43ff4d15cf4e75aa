#pragma once

#include "orders/panier.h"
#include "selling/selling_screen_layout.h"

#include <QWidget>

#include <functional>

class CartLineActions;
class CartLinesColumn;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SellingController;

// The cart panel of the selling screen: header with the line count and the clear button, the
// editing banner while an order is edited, the lines with the summary, and the order buttons.
// Wide beside the catalogue; compact on phones and in the cart sheet.
class CartPanel : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool wide = true;
        bool fromMobile = false;  // shown in the cart sheet
        QSize window{1280, 800};
    };
    CartPanel(SellingController& controller, CartLineActions& actions, Options options,
              std::function<void(bool fromMobile, bool proformat)> onOrderPress, QWidget* parent = nullptr);

    CartLinesColumn* lines() const { return lines_; }
    QList<QPushButton*> orderButtons() const { return buttons_; }
    QWidget* editingBanner() const { return banner_; }
    QLabel* countLabel() const { return count_; }
    QPushButton* clearButton() const { return clear_; }
    void setWindowSize(const QSize& size);

signals:
    void commentRequested(const Panier& line);

private:
    void refresh();
    QWidget* buildButtons();
    QWidget* buildBanner();

    SellingController& controller_;
    CartLineActions& actions_;
    Options options_;
    std::function<void(bool, bool)> onOrderPress_;
    QVBoxLayout* layout_;
    QLabel* count_;
    QPushButton* clear_;
    QWidget* banner_ = nullptr;
    QWidget* bannerRule_ = nullptr;
    CartLinesColumn* lines_;
    QWidget* buttonsBox_ = nullptr;
    QList<QPushButton*> buttons_;
};
