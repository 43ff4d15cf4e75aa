#pragma once

#include "suppliers/fournisseur_paiement_screen.h"
#include "suppliers/supplier_sources.h"

#include <QWidget>

#include <functional>

class FournisseurPaiementState;
class InternetProbe;
class PaiementSaisieFields;
class QLabel;
class QPushButton;
class ToastCenter;

// The supplier payment form over its state: the header, the amount owed (and paid, for the
// supplier as a whole), then either the fully-paid banner with "close" or the entry with the
// method tiles and the save. On a phone the amount comes from the keypad.
class FournisseurPaiementForm : public QWidget {
    Q_OBJECT
public:
    // onSaved hears a recorded payment, onClose that the form is done (after onSaved too).
    FournisseurPaiementForm(SupplierSources sources, InternetProbe& probe, ToastCenter& toasts, FournisseurPaiementScreen::Args args,
                            bool mobile, std::function<void()> onSaved, std::function<void()> onClose, QWidget* parent = nullptr);
    ~FournisseurPaiementForm() override;

    FournisseurPaiementState& state() { return *state_; }
    PaiementSaisieFields* fields() const { return fields_; }
    void save();

private:
    void refresh();

    FournisseurPaiementState* state_;
    ToastCenter& toasts_;
    std::function<void()> onSaved_;
    std::function<void()> onClose_;
    QLabel* owed_ = nullptr;
    QWidget* paidRow_ = nullptr;
    QLabel* paid_ = nullptr;
    QWidget* banner_ = nullptr;
    QWidget* entry_ = nullptr;
    QWidget* entryActions_ = nullptr;
    QWidget* closeBar_ = nullptr;
    PaiementSaisieFields* fields_ = nullptr;
    std::vector<QWidget*> tiles_;
};

// Registers the form as the screen FournisseurPaiementScreen, which the supplier screens open
// with nav.open<FournisseurPaiementScreen>(args); the probe and sources outlive the screens.
void registerFournisseurPaiementScreen(SupplierSources sources, InternetProbe& probe, ToastCenter& toasts);
