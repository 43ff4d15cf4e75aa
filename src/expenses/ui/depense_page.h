#pragma once

#include "expenses/depense_page_state.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class BottomSheet;
class DepenseEntryState;
class DepenseFiltersView;
class FilePicker;
class MessageBoxDialog;
class ProduitImageLoader;
class ModalOverlay;
class ModulePageFrame;
class Navigator;
class QListView;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class ToastCenter;

// The expenses screen over DepensePageState: the app bar by layout (period controls, list mode,
// print and the expense types on wide windows; the overflow menu and the date strip on compact
// ones), the figures, the quick chips, the filter card and the movements as table rows or cards.
class DepensePage : public QWidget {
    Q_OBJECT
public:
    // Receipts show through images, which outlives the page.
    // picker: where receipts are picked from.
    DepensePage(DepensePageSources sources, DepensePageArgs args, Navigator& nav, ProduitImageLoader& images, ToastCenter& toasts,
                FilePicker& picker, QWidget* parent = nullptr);
    ~DepensePage() override;

    DepensePageState& state() const { return *state_; }
    ModulePageFrame* frame() const { return frame_; }
    DepensePageState::Layout layout() const { return layout_; }
    bool showsTable() const { return showsTable_; }
    QListView* list() const { return list_; }
    QWidget* dateStrip() const { return dateStrip_; }
    QWidget* statsStrip() const { return stats_; }
    QWidget* filterCard() const { return filterCard_; }
    DepenseFiltersView* filters() const { return filters_; }
    QWidget* listArea() const { return listArea_; }
    QPushButton* addButton() const { return fab_; }
    QToolButton* viewToggle() const { return viewToggle_; }

    // What a tap on a row does; the row's actions when the tap falls on them.
    void tapRow(int row);
    BottomSheet* openBreakdown();
    void pickPeriod();
    // The print options; a chosen report runs once the sheet has closed, behind the wait overlay,
    // and a failure shows the error toast. runReport completes when the report was handed over.
    BottomSheet* showPrintOptions();
    QCoro::Task<bool> runReport(DepensePageState::Report report, bool share);

    // Recording and the detail. Without this device's open session of today no form opens:
    // the "expense_cash_closed_title" dialog instead, and none is returned.
    BottomSheet* newOperation();
    BottomSheet* openEntry(bool entree);
    BottomSheet* openEdit(const Depense& d);
    BottomSheet* openDetail(const Depense& d);
    MessageBoxDialog* confirmCancel(const Depense& d);

signals:
    // A movement's action was asked: "detail", "edit" or "cancel".
    void actionAsked(const QString& action, const Depense& depense);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout(bool force = false);
    void placeFab();
    void rebuildChrome();
    void rebuildStats();
    void rebuildChips();
    void rebuildFilterCard();
    void rebuildList();
    void updatePeriodTexts();
    void fitWantedRows();
    bool tapAt(const QPoint& pos);
    void ask(const QString& action, const Depense& d);
    BottomSheet* showEntry(std::shared_ptr<DepenseEntryState> entry);

    DepensePageState* state_;
    Navigator& nav_;
    ModulePageFrame* frame_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* main_ = nullptr;
    QVBoxLayout* stripHost_ = nullptr;
    QVBoxLayout* statsHost_ = nullptr;
    QVBoxLayout* chipsHost_ = nullptr;
    QVBoxLayout* filtersHost_ = nullptr;
    QVBoxLayout* listHost_ = nullptr;
    QWidget* dateStrip_ = nullptr;
    QWidget* stats_ = nullptr;
    QWidget* chips_ = nullptr;
    QWidget* filterCard_ = nullptr;
    DepenseFiltersView* filters_ = nullptr;
    QWidget* listArea_ = nullptr;
    QListView* list_ = nullptr;
    QPushButton* fab_ = nullptr;
    QList<QWidget*> wideActions_;
    QToolButton* viewToggle_ = nullptr;
    QWidget* periodPill_ = nullptr;
    QWidget* overflow_ = nullptr;
    DepensePageState::Layout layout_ = DepensePageState::Layout::wide;
    bool showsTable_ = false;
    bool laidOut_ = false;
    int filterCount_ = -1;
    bool filterExpanded_ = false;
    bool entered_ = false;
    FilePicker& picker_;
    ProduitImageLoader& images_;
    ToastCenter& toasts_;
};

// The expenses screen under the route "depenses" (shop, with_drawer; an archive's id and old
// currency), only for users allowed to see expenses; the expense types page under its own.
void registerDepensePageRoute(const DepensePageSources& sources, ProduitImageLoader& images, ToastCenter& toasts, FilePicker& picker);
