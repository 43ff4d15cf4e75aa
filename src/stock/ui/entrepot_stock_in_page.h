/*
 * Declares the two-step stock-in page, which shows what its state object holds and announces its
 * end through one signal.
 */
#pragma once

#include "session/boutique.h"
#include "stock/entrepot.h"
#include "stock/stock_sources.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class BarcodeWedgeFilter;
class ModulePageFrame;
class MouvementProduitPicker;
class Navigator;
class ToastCenter;
class QLineEdit;
class QVBoxLayout;
class EntrepotStockInState;
class EntrepotWizardFrame;

// The manual stock-in of one warehouse in two steps; it ends with finished(true) after a
// save, finished(false) when left from its first step.
class EntrepotStockInPage : public QWidget {
    Q_OBJECT
public:
    // The navigator, toasts and scanner are kept but not owned, so they must outlive the page.
    EntrepotStockInPage(StockSources sources, ToastCenter& toasts, Boutique shop, Entrepot entrepot, Navigator& nav,
                        BarcodeWedgeFilter* scanner = nullptr, QWidget* parent = nullptr);
    EntrepotStockInState& state() { return *state_; }
    EntrepotWizardFrame* wizard() const { return wizard_; }
    void next();
    void back();

signals:
    void finished(bool added);

private:
    void refresh();
    void buildQuantities();
    void close(bool added);

    StockSources sources_;
    // A child of the page, deleted with it.
    EntrepotStockInState* state_;
    Navigator& nav_;
    ToastCenter& toasts_;
    BarcodeWedgeFilter* scanner_;
    ModulePageFrame* frame_;
    EntrepotWizardFrame* wizard_;
    MouvementProduitPicker* picker_ = nullptr;
    // Quantity box by product id, valid until the rows are next rebuilt.
    QHash<QString, QLineEdit*> boxes_;
    QWidget* quantities_ = nullptr;
    // The step shown by the last refresh, or -1 before the first one.
    int builtStep_ = -1;
    // Set by the first close(), which makes later ones harmless.
    bool closed_ = false;
};
