#pragma once

#include "session/boutique.h"
#include "stock/transfert_boutique.h"
#include "stock_control/stock_control_sources.h"

#include <QWidget>

class BottomSheet;
class TransfertDetailState;
class ToastCenter;

// One transfer to one of its shops: the header in the status colour, the two shops and the
// direction, the products as the source copied them, the note, and the actions that side may
// take. A successful action closes the sheet; a failure leaves it open with the error's toast.
class TransfertDetailView : public QWidget {
    Q_OBJECT
public:
    TransfertDetailView(TransfertDetailState& state, ToastCenter& toasts, QWidget* parent = nullptr);

    // The sheet, 85 % of the window's height, over context.
    static BottomSheet* open(StockControlSources sources, ToastCenter& toasts, TransfertBoutique transfert, Boutique shop,
                             QWidget* context);

    TransfertDetailState& state() { return state_; }
    // The action dialogs, then the action once confirmed.
    void askConfirm();
    void askReject();
    void askCancel();

signals:
    void closeRequested();

private:
    QWidget* header();
    QWidget* info();
    QWidget* products();
    QWidget* note();
    QWidget* waiting();
    QWidget* actionBar();
    void ask(int action);

    TransfertDetailState& state_;
    ToastCenter& toasts_;
};
