#pragma once

#include "session/boutique.h"
#include "stock/stock_sources.h"
#include "stock_control/inventaire.h"
#include "stock_control/stock_control_sources.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class BarcodeWedgeFilter;
class BottomSheet;
class InventaireItemDelegate;
class InventairePageState;
class ModulePageFrame;
class ModelStatusView;
class Navigator;
class PendingInventairesState;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class TapField;
class ToastCenter;

// The drawer's "Inventaire" for one shop: the waiting counts' banner, the day and user filters,
// the live list of counts as cards (with the detail beside them on a wide window) or as a table,
// the detail sheet, printing and deleting a count, and the ways to count: the typed form and the
// scan sheet. A phone shows cards only, its actions in the bar's menu.
class InventairePage : public QWidget {
    Q_OBJECT
public:
    // Opens the scan sheet for the shop over a widget; done(true) once a count was committed.
    using OpenScan = std::function<void(const Boutique& shop, QWidget* context, std::function<void(bool saved)> done)>;
    using Print = std::function<void(const Inventaire& inventaire)>;
    struct Hooks {
        OpenScan openScan;  // none: no scan entry
        Print print;
    };

    InventairePage(StockControlSources sources, StockSources stock, ToastCenter& toasts, Boutique shop, bool withDrawer, Navigator& nav,
                   Hooks hooks, BarcodeWedgeFilter* scanner = nullptr, QWidget* parent = nullptr);
    ~InventairePage() override;

    InventairePageState& state() { return *state_; }
    PendingInventairesState& pending() { return *pending_; }
    QListView* listView() const { return list_; }
    bool phone() const;
    bool table() const { return table_; }

    // A tap on a row's point: a table button's action, else the selection (and the detail sheet
    // on a phone or in the table).
    void tapRow(int row, const QPoint& inRow);
    void openInventaireModal();
    void openForm();
    void openScan();
    void showGuide();
    void printInventaire(const Inventaire& inventaire);
    void confirmDeleteInventaire(const Inventaire& inventaire);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildFilters(bool phone);
    QWidget* emptyState();
    void relayout(bool force);
    void syncTexts();
    void refreshDetailPanel();
    void placeFabs();
    void pickDates();

    StockControlSources sources_;
    StockSources stock_;
    ToastCenter& toasts_;
    Hooks hooks_;
    BarcodeWedgeFilter* scanner_;
    InventairePageState* state_;
    PendingInventairesState* pending_;
    ModulePageFrame* frame_ = nullptr;
    QWidget* content_ = nullptr;
    QLabel* heading_ = nullptr;
    QVBoxLayout* filtersHost_ = nullptr;
    QWidget* filters_ = nullptr;
    TapField* dates_ = nullptr;
    QLineEdit* user_ = nullptr;
    QScrollArea* tableScroll_ = nullptr;
    QWidget* listInner_ = nullptr;
    QWidget* header_ = nullptr;
    QListView* list_ = nullptr;
    ModelStatusView* status_ = nullptr;
    InventaireItemDelegate* delegate_ = nullptr;
    QWidget* detailPanel_ = nullptr;
    QVBoxLayout* detailHost_ = nullptr;
    QWidget* detail_ = nullptr;
    QList<QToolButton*> wideActions_;
    QToolButton* scanAction_ = nullptr;
    QToolButton* viewToggle_ = nullptr;
    QWidget* overflow_ = nullptr;
    QPushButton* fab_ = nullptr;
    QPushButton* scanFab_ = nullptr;
    QPointer<BottomSheet> detailSheet_;
    QString dateText_;
    bool laidOut_ = false;
    bool phone_ = false;
    bool table_ = false;
};
