/*
 * Declares a page widget that gathers a stock transfer over several steps, with its state object,
 * shared wizard frame and quantity boxes kept as members between rebuilds. The warehouse is
 * optional, so the page can open knowing the shop alone. The navigator and toast centre are held
 * by reference and must outlive the page.
 */
#pragma once

#include "session/boutique.h"
#include "stock/entrepot.h"
#include "stock/stock_sources.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class BarcodeWedgeFilter;
class BottomSheet;
class FormState;
class ModulePageFrame;
class MouvementProduitPicker;
class Navigator;
class ToastCenter;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class EntrepotTransferState;
class EntrepotWizardFrame;

// The four-step transfer between the shop floor and the warehouses of one shop.
class EntrepotTransferPage : public QWidget {
    Q_OBJECT
public:
    EntrepotTransferPage(StockSources sources, ToastCenter& toasts, Boutique shop, std::optional<Entrepot> entrepot, Navigator& nav,
                         BarcodeWedgeFilter* scanner = nullptr, QWidget* parent = nullptr);
    // Dereferences without a check, so it is valid only once the constructor has set state_, which
    // has no default.
    EntrepotTransferState& state() { return *state_; }
    EntrepotWizardFrame* wizard() const { return wizard_; }
    void next();
    void back();
    // The location sheet of one end.
    BottomSheet* pickLocation(bool forSource);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void refresh();
    void buildRoute();
    void buildProducts();
    void buildQuantities();
    void buildConfirm();
    void updateQuantities();
    QWidget* routeBanner();
    void close();

    StockSources sources_;
    EntrepotTransferState* state_;
    Navigator& nav_;
    ToastCenter& toasts_;
    BarcodeWedgeFilter* scanner_;
    ModulePageFrame* frame_;
    QWidget* body_ = nullptr;
    EntrepotWizardFrame* wizard_ = nullptr;
    FormState* noteForm_;
    MouvementProduitPicker* picker_ = nullptr;
    QString pickerSource_;
    QHash<QString, QLineEdit*> boxes_;
    // Starts at -1, which matches no step, since the wizard frame numbers its pages from 0.
    int builtStep_ = -1;
    bool wideRoute_ = true;
    bool closed_ = false;
};
