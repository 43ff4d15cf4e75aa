#pragma once

#include "cash/historique_caisse_state.h"
#include "ui/bottom_sheet.h"

#include <QPointer>
#include <QWidget>

class BottomSheet;
class FormState;
class ModulePageFrame;
class Navigator;
class QHBoxLayout;
class QListView;
class QStackedLayout;
class QVBoxLayout;
class ToastCenter;

// The cash-session history over its state: heading, date filter, the session cards, and the
// selected session's detail beside them on a large window or in a sheet otherwise.
class HistoriqueCaissePage : public QWidget {
    Q_OBJECT
public:
    HistoriqueCaissePage(Boutique shop, std::optional<QString> archiveId, std::optional<QString> archiveCurrency, CashDevice device,
                         CurrencyArchiveSupport::RowsLoader archiveRows, ToastCenter& toasts, Navigator& nav,
                         QWidget* parent = nullptr);
    HistoriqueCaisseState& state() { return *state_; }
    bool split() const { return split_; }
    QListView* list() const { return list_; }
    // Taps of the list, the detail's actions and the close sheet, reached by tests and renders.
    void tapRow(int row);
    BottomSheet* detailSheet() const { return detailSheet_; }
    QWidget* detail() const { return detail_; }
    BottomSheet* openCloseSheet(const Caisse& session);
    void askRemoveTransaction(const PosTransaction& t);
    void askClearOpening();
    void askClearClosing();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void relayout();
    void rebuildFilters();
    void rebuildDetail();
    QWidget* buildDetail(const Caisse& session);
    void confirmThen(const QString& text, std::function<QCoro::Task<HistoriqueCaisseState::Outcome>()> action);
    HistoriqueCaisseState* state_;
    ToastCenter& toasts_;
    ModulePageFrame* frame_;
    FormState* form_;
    QWidget* subtitle_ = nullptr;
    QVBoxLayout* filtersHost_ = nullptr;
    QWidget* filters_ = nullptr;
    QHBoxLayout* mainRow_ = nullptr;
    QWidget* listHolder_ = nullptr;
    QStackedLayout* listStack_ = nullptr;
    QListView* list_ = nullptr;
    QWidget* panel_ = nullptr;
    QVBoxLayout* panelLayout_ = nullptr;
    QWidget* detail_ = nullptr;
    QPointer<BottomSheet> detailSheet_;
    QPointer<QWidget> sheetBody_;
    QWidget* clearAction_ = nullptr;
    bool split_ = false;
};

// Registers the history under its route name, its pages acting on the till given and reading
// an archive's sessions through archiveRows (none until the archive area gives its reader).
void registerCashRoutes(const CashDevice& device, ToastCenter& toasts, CurrencyArchiveSupport::RowsLoader archiveRows = {});
