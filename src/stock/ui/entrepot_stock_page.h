/*
 * Declares the stock page of one shop in one warehouse, whose widgets are rebuilt from its state
 * object as data, view mode or width change.
 */
#pragma once

#include "session/boutique.h"
#include "stock/entrepot.h"
#include "stock/stock_sources.h"

#include <QWidget>

class ModulePageFrame;
class Navigator;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class EntrepotListView;
class EntrepotStockState;

// What one shop holds in one warehouse: the three figures, the rows with their search, and
// the way into the stock-in wizard.
class EntrepotStockPage : public QWidget {
    Q_OBJECT
public:
    EntrepotStockPage(StockSources sources, Boutique shop, Entrepot entrepot, Navigator& nav, QWidget* parent = nullptr);
    EntrepotStockState& state() { return *state_; }
    // Replaced at each list rebuild, so fetch it anew instead of keeping the pointer.
    EntrepotListView* listView() const { return view_; }
    QToolButton* viewToggle() const { return toggle_; }
    // Null when the state does not allow adding stock.
    QPushButton* addButton() const { return fab_; }
    QLineEdit* searchField() const { return search_; }
    void openAddStock();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuildList();
    void refreshShown();
    void rebuildFigures();

    EntrepotStockState* state_;
    // Not owned; it must outlive the page.
    Navigator& nav_;
    ModulePageFrame* frame_;
    QVBoxLayout* figuresHost_;
    QVBoxLayout* listHost_;
    // Null unless the figures are ready.
    QWidget* figures_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* toggle_ = nullptr;
    QPushButton* fab_ = nullptr;
    EntrepotListView* view_ = nullptr;
    // The width class of the last resize; a change rebuilds the list.
    bool mobile_ = false;
};
