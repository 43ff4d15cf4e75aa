#pragma once

#include "purchase_orders/bon_commande_paiement_screen.h"
#include "suppliers/supplier_sources.h"

#include <QWidget>

#include <functional>

class BonCommandePaiementState;
class InternetProbe;
class PaiementSaisieFields;
class QComboBox;
class QLabel;
class QVBoxLayout;
class ToastCenter;

// The purchase-order payment form over its state: the header band, the order's summary and
// payment history, then the fully-paid banner with "Fermer" or, for a user who may change
// orders, the new payment with its method drop-down and the save.
class BonCommandePaiementForm : public QWidget {
    Q_OBJECT
public:
    BonCommandePaiementForm(SupplierSources sources, InternetProbe& probe, ToastCenter& toasts, BonCommandePaiementScreen::Args args,
                            bool mobile, std::function<void()> onSaved, std::function<void()> onClose, QWidget* parent = nullptr);
    ~BonCommandePaiementForm() override;

    BonCommandePaiementState& state() { return *state_; }
    PaiementSaisieFields* fields() const { return fields_; }
    QComboBox* methodes() const { return methodes_; }
    void save();

private:
    void refresh();
    void fillHistory();

    BonCommandePaiementState* state_;
    ToastCenter& toasts_;
    std::function<void()> onSaved_;
    std::function<void()> onClose_;
    QLabel* total_ = nullptr;
    QLabel* paid_ = nullptr;
    QLabel* rest_ = nullptr;
    QWidget* history_ = nullptr;
    QVBoxLayout* historyRows_ = nullptr;
    QWidget* banner_ = nullptr;
    QWidget* entry_ = nullptr;
    QWidget* entryActions_ = nullptr;
    QWidget* closeBar_ = nullptr;
    PaiementSaisieFields* fields_ = nullptr;
    QComboBox* methodes_ = nullptr;
    docdb::Array historyOf_;
    bool historyFilled_ = false;
};

// Registers the form as the screen BonCommandePaiementScreen, which the purchase-order list
// and its detail sheet open with nav.open<BonCommandePaiementScreen>(args).
void registerBonCommandePaiementScreen(SupplierSources sources, InternetProbe& probe, ToastCenter& toasts);
