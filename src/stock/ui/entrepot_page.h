#pragma once

#include "session/boutique.h"
#include "stock/entrepot.h"
#include "stock/stock_sources.h"
#include "ui/bottom_sheet.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class EntrepotPageState;
class ModulePageFrame;
class Navigator;
class ToastCenter;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class EntrepotListView;

// The warehouses of one shop: the list as a table or cards, its search, and the way into the
// form, the detail sheet, the stock view and the two wizards.
class EntrepotPage : public QWidget {
    Q_OBJECT
public:
    EntrepotPage(StockSources sources, ToastCenter& toasts, Boutique shop, Navigator& nav, QWidget* parent = nullptr);
    ~EntrepotPage() override;

    EntrepotPageState& state() { return *state_; }
    EntrepotListView* listView() const { return view_; }
    QToolButton* viewToggle() const { return toggle_; }
    QToolButton* transferAction() const { return transfer_; }
    QPushButton* addButton() const { return fab_; }
    QLineEdit* searchField() const { return search_; }

    void openDetail(const Entrepot& e);
    // Without the right to manage warehouses nothing happens.
    void openForm(std::optional<Entrepot> e = std::nullopt);
    void openTransfer(std::optional<Entrepot> e = std::nullopt);
    void openAddStock(const Entrepot& e);
    void openStock(const Entrepot& e);
    void confirmDelete(const Entrepot& e);
    // The sheet open now, if any (tests and renders).
    BottomSheet* openSheet() const { return sheet_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuildList();
    void refreshShown();
    void onAction(int row, int action);
    QWidget* emptyPanel();

    EntrepotPageState* state_;
    Navigator& nav_;
    ToastCenter& toasts_;
    ModulePageFrame* frame_;
    QVBoxLayout* listHost_;
    QLineEdit* search_ = nullptr;
    QToolButton* toggle_ = nullptr;
    QToolButton* transfer_ = nullptr;
    QPushButton* fab_ = nullptr;
    EntrepotListView* view_ = nullptr;
    QPointer<BottomSheet> sheet_;
    bool mobile_ = false;
};
