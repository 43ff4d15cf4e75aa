#pragma once

#include "foundation/record_list_model.h"
#include "order_management/commande_page_state.h"
#include "order_management/ui/commande_card_delegate.h"
#include "order_management/ui/commande_detail_sheet.h"
#include "order_management/ui/commande_row_delegate.h"

#include <QPointer>
#include <QWidget>


class CommandeFilterToolbar;
class OrderStatsStrip;
class BarcodeWedgeFilter;
class FormState;
class ModulePageFrame;
class QBoxLayout;
class QListView;
class ToastCenter;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

// The order screen: its app bar by layout, the filters (the phone's search, period and filter
// bar, the desktop's toolbar), the figure strip, and the list area as the
// state chooses it (the table, the order cards or the dining-room grid), every row painted
// over the live list or the archive's orders.
class CommandePage : public QWidget {
    Q_OBJECT
public:
    // scanner: the window's keyboard-wedge listener; none takes no scans.
    // toasts: where the page's notices show.
    CommandePage(CommandePageSources sources, ToastCenter& toasts, CommandePageArgs args, Navigator& nav,
                 BarcodeWedgeFilter* scanner = nullptr, QWidget* parent = nullptr);

    CommandePageState& state() const { return *state_; }
    ToastCenter& toasts() const { return toasts_; }
    ModulePageFrame* frame() const { return frame_; }
    // The list of the current view: its model's rows are the orders shown.
    QListView* list() const { return list_; }
    CommandeRowDelegate* rowDelegate() const { return rowDelegate_; }
    CommandeCardDelegate* cardDelegate() const { return cardDelegate_; }
    // Archive mode's own states: loading, error with retry, empty, content.
    QWidget* archiveError() const;
    QPushButton* archiveRetry() const;
    CommandeFilterToolbar* toolbar() const { return toolbar_; }
    OrderStatsStrip* statsStrip() const { return strip_; }

    // The trash confirmation's action, run once it is confirmed (a test presses it directly).
    void confirmTrash(const Commande& order);
    void askEdit(const Commande& order, OrderActions::Path path);

    // The order becomes the selected one and its detail sheet opens.
    CommandeDetailSheet* openCommandeModal(const Commande& order);
    // The open detail sheet, if any.
    CommandeDetailSheet* detailSheet() const { return detailSheet_; }
    // The A4 invoice printed or downloaded, or the mini receipt.
    void openPrintDialog(const Commande& order);
    // The comparison of an edited order with the version it replaced.
    void openDiffModal(const Commande& order);
    void runBonLivraison(const Commande& order, const QString& value);
    // The sheet's money actions (commande_page_payments.cpp).
    void payCredit(const Commande& order);
    void printPayment(const Commande& order, const docdb::Map& entry, qsizetype index);
    void editPayment(const Commande& order, const docdb::Map& entry, qsizetype index);
    void deletePayment(const Commande& order, const docdb::Map& entry, qsizetype index);
    // A status chip of the sheet (commande_page_statuses.cpp).
    void runChip(const Commande& order, CommandeDetailView::Chip chip);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::shared_ptr<class CommandePaymentPresenter> paymentPresenter();
    bool mobile() const;
    void relayout();
    void rebuildList();
    void refreshArchive();
    void updateBar();
    void onTapped(const Commande& order);
    std::optional<Commande> orderAt(const QModelIndex& index) const;
    QWidget* tableHeader();
    void sizeTiles();

    CommandePageState* state_;
    Navigator& nav_;
    ToastCenter& toasts_;
    FormState* form_;
    ModulePageFrame* frame_ = nullptr;
    QVBoxLayout* listHost_ = nullptr;
    QWidget* phoneFilters_ = nullptr;
    QPushButton* phoneFilterButton_ = nullptr;
    QPushButton* phoneClearAll_ = nullptr;
    CommandeFilterToolbar* toolbar_ = nullptr;
    OrderStatsStrip* strip_ = nullptr;
    QPointer<QWidget> listArea_;
    QListView* list_ = nullptr;
    CommandeRowDelegate* rowDelegate_ = nullptr;
    CommandeCardDelegate* cardDelegate_ = nullptr;
    RecordListModel<Commande>* archive_ = nullptr;
    class LoadedListStatusView* archiveStatus_ = nullptr;
    class QLabel* phoneTitle_ = nullptr;
    class QLabel* phonePeriod_ = nullptr;
    QPushButton* showAllLink_ = nullptr;
    QWidget* bell_ = nullptr;
    QToolButton* history_ = nullptr;
    QToolButton* trash_ = nullptr;
    QToolButton* toggle_ = nullptr;
    QToolButton* print_ = nullptr;
    QToolButton* sms_ = nullptr;
    QToolButton* menu_ = nullptr;
    QPushButton* fab_ = nullptr;
    QPointer<CommandeDetailSheet> detailSheet_;
    std::optional<CommandePageState::ListView> shownView_;
    QString shownColumnsKey_;
    bool mobile_ = false;
};
