/*
 * Declares a page widget that keeps one journal state beside the widgets that show it. Filters,
 * figures, list area and detail each have a private rebuild method of their own, so one part can
 * be redrawn apart from the others. Callers act through the public methods and reach the current
 * pieces through plain accessors, with compact_ and showsTable_ telling which form the page has.
 */
#pragma once

#include "stock/mouvement_journal_state.h"

#include <QPointer>
#include <QWidget>

#include "ui/bottom_sheet.h"
class BarcodeWedgeFilter;
class FormState;
class ModulePageFrame;
class Navigator;
class ToastCenter;
class NewMouvementSheetView;
class QLineEdit;
class QListView;
class QStackedLayout;
class QVBoxLayout;
class QHBoxLayout;

// The stock movement journal over MouvementJournalState: filters, figures, the movements as a
// table or as cards with the selected one's detail, the add button, the report and the guide.
class MouvementJournalPage : public QWidget {
    Q_OBJECT
public:
    MouvementJournalPage(StockSources sources, ToastCenter& toasts, Utilisateur user, Navigator& nav, BarcodeWedgeFilter* scanner = nullptr,
                         QWidget* parent = nullptr);
    MouvementJournalState& state() { return *state_; }

    bool compact() const { return compact_; }
    bool showsTable() const { return showsTable_; }
    QListView* list() const { return list_; }
    QLineEdit* searchField() const { return search_; }
    // This and the next accessors return the bare member, which starts as null, so a caller can
    // get null until that piece has been built.
    QWidget* filters() const { return filters_; }
    QWidget* stats() const { return stats_; }
    QWidget* detail() const { return detail_; }
    QWidget* addButton() const { return fab_; }
    QWidget* listMessage() const { return message_; }
    BottomSheet* detailSheet() const { return detailSheet_; }

    void tapRow(int row);
    NewMouvementSheetView* openNewMovement();
    BottomSheet* openReportOptions();
    BottomSheet* openGuide();
    void toggleView();
    // The documents (mouvement_documents.cpp).
    void printSelected();
    // A coroutine: the work may still be running when the call returns, and the task tells when it
    // is done.
    QCoro::Task<void> report(bool download);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void relayout(bool force = false);
    void rebuildFilters();
    void rebuildStats();
    void rebuildArea();
    void rebuildDetail();
    void updateListState();
    QWidget* buildFilterRows();

    MouvementJournalState* state_;
    // Held by reference, as is the toast centre below, so both objects must outlive the page.
    Navigator& nav_;
    ToastCenter& toasts_;
    BarcodeWedgeFilter* scanner_;
    ModulePageFrame* frame_;
    FormState* form_ = nullptr;
    QWidget* heading_;
    QLineEdit* search_;
    QWidget* searchRow_;
    QHBoxLayout* searchRowLayout_;
    QWidget* searchTrailing_ = nullptr;
    QVBoxLayout* filtersHost_;
    QWidget* filters_ = nullptr;
    QVBoxLayout* statsHost_;
    QWidget* stats_ = nullptr;
    QVBoxLayout* areaHost_;
    QWidget* area_ = nullptr;
    QStackedLayout* listStack_ = nullptr;
    QListView* list_ = nullptr;
    QWidget* message_ = nullptr;
    QWidget* panel_ = nullptr;
    QVBoxLayout* panelLayout_ = nullptr;
    QWidget* detail_ = nullptr;
    // Turns null by itself when the sheet is destroyed, so detailSheet() then gives null. The raw
    // pointers around it do not follow their widgets in this way.
    QPointer<BottomSheet> detailSheet_;
    QWidget* fab_ = nullptr;
    QWidget* viewSwitch_ = nullptr;
    QWidget* printAction_ = nullptr;
    QWidget* guideAction_ = nullptr;
    QWidget* overflow_ = nullptr;
    bool compact_ = false;
    bool showsTable_ = false;
    bool laidOut_ = false;
};

// Registers the journal under the drawer's route and the movement form under its own; the
// new-movement sheet's product picker takes scans from scanner.
void registerStockRoutes(StockSources sources, ToastCenter& toasts, BarcodeWedgeFilter* scanner = nullptr);
