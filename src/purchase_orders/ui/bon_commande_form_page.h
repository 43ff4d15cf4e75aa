#pragma once

#include "purchase_orders/bon_commande_form_screen.h"
#include "purchase_orders/purchase_order_sources.h"

#include <QWidget>

#include <functional>
#include <memory>

class BonCommandeForm;
class BonCommandeFormState;
class InternetProbe;
class Navigator;
class ToastCenter;

// The creation form's page on the navigator's stack, drawn as a sheet risen from the bottom:
// the window's height less 40, at most a sheet's width. Closing it, or saving, leaves the stack;
// a save answers the new order's id first.
class BonCommandeFormPage : public QWidget {
    Q_OBJECT
public:
    using Answer = std::function<void(QString orderId)>;
    BonCommandeFormPage(PurchaseOrderSources sources, InternetProbe& internet, ToastCenter& toasts, const BonCommandeFormScreen::Args& args,
                        Navigator& nav, Answer answer, QWidget* parent = nullptr);
    ~BonCommandeFormPage() override;

    BonCommandeFormState& state() const { return *state_; }
    BonCommandeForm* form() const { return form_; }
    static constexpr int topGap = 40;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    std::unique_ptr<BonCommandeFormState> state_;
    BonCommandeForm* form_;
    QWidget* panel_;
};

// Registers the form's page for nav.open<BonCommandeFormScreen>; internet and toasts outlive it.
void registerBonCommandeFormScreen(PurchaseOrderSources sources, InternetProbe& internet, ToastCenter& toasts);
