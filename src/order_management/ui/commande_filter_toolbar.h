#pragma once

#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class CommandePageState;
class FormState;
class QLineEdit;
class QPushButton;

// The desktop's row of order filters: the number search, the period, the customer and cashier
// pickers, the payment method, the "filter" button (the rest, in the sheet) and, where the shop
// and the user allow it, the free invoice. The controls change the filters directly.
class CommandeFilterToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int controlHeight = 44;

    CommandeFilterToolbar(CommandePageState& state, std::function<void()> openSheet, QWidget* parent = nullptr);

    QPushButton* filterButton() const { return filter_; }
    QPushButton* freeInvoiceButton() const { return freeInvoice_; }
    // The filters changed elsewhere (a scan, clear-all): the fields follow.
    void refresh();

private:
    void rebuildMethode();

    CommandePageState& state_;
    FormState* form_;
    QLineEdit* search_ = nullptr;
    QWidget* methodeSlot_ = nullptr;
    QWidget* methode_ = nullptr;
    int methodeKey_ = -1;
    std::optional<std::pair<QDate, QDate>> initialPeriod_;
    bool periodMoved_ = false;
    QPushButton* filter_ = nullptr;
    QPushButton* freeInvoice_ = nullptr;
};
