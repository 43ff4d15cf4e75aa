#pragma once

#include "customers/client_detail_state.h"
#include "customers/client_page_state.h"
#include "customers/ui/client_detail_ports.h"
#include "spreadsheet/excel_service.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class BadgeButton;
class BottomSheet;
class ClientCardDelegate;
class ClientDetailView;
class ClientOrdersSheet;
class ClientRowDelegate;
class ClientStatsView;
class CreditRemindersSheet;
class LoadedListStatusView;
class ModelStatusView;
class ModulePageFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class ToastCenter;

// The customer list page (route "clients"): search and filter, the four figures, and the shop's
// customers as a table, as cards beside the detail pane, or as the phone's list of cards, with
// the ways to add, edit and delete them and to open their account; on a currency archive, the
// archive's customers the same ways.
class ClientPage : public QWidget {
    Q_OBJECT
public:
    // excel: the spreadsheet service of the import; none offers no import. detail: what the
    // customer detail pays and prints with.
    ClientPage(Boutique shop, bool withDrawer, Navigator& nav, ClientPageSources sources, ToastCenter& toasts,
               std::optional<ExcelService> excel = std::nullopt, ClientDetailPorts detail = {}, QWidget* parent = nullptr);
    ClientPage(ClientPageArgs args, Navigator& nav, ClientPageSources sources, ToastCenter& toasts,
               std::optional<ExcelService> excel = std::nullopt, ClientDetailPorts detail = {}, QWidget* parent = nullptr);
    ~ClientPage() override;

    ClientPageState& state() { return *state_; }
    ModulePageFrame* frame() const { return frame_; }
    QListView* listView() const { return list_; }
    // The live list's states; the archive's.
    ModelStatusView* statusView() const { return status_; }
    LoadedListStatusView* archiveStatus() const { return archiveStatus_; }
    QWidget* detailPane() const { return pane_; }
    QLineEdit* searchField() const { return search_; }

    // What a tap on a card or a row's button does; the sheets it opens.
    void addClient();
    void editClient(const Customer& c);
    // The row's deletion asks its own question; the card's has asked it already.
    void askDeleteRow(const Customer& c);
    void askDeleteCard(const Customer& c);
    BottomSheet* openFilter();
    BottomSheet* openGuide();
    // The campaign, or the toast saying what it needs.
    void openSmsCampaign();
    // The import sheet; none without the right to add customers or without the service.
    BottomSheet* openImport();
    void openCompte(const Customer& c);
    // The debt of a customer (the row's long press); none without the right.
    BottomSheet* openCreditOrder(const Customer& c);
    // The day's credit reminders (the bar's bell).
    CreditRemindersSheet* openReminders();

    // The customer detail: its state, the pane's view (desktop cards), the orders sheet.
    ClientDetailState& detail() { return *detail_; }
    ClientDetailView* paneDetail() const { return paneDetail_; }
    ClientOrdersSheet* openOrdersSheet();
    // An order's print choices; none without print sources.
    QWidget* openPrintDialog(const Commande& order);
    // Order management on top; the orders sheet, when open, closes first.
    void openCommandeDetail(const Commande& order, bool closeFirst);
    void payerCredit(const Commande& order);
    void payerCreditPartiel();
    void payerTousLesCredits();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool mobile() const;
    void relayout();
    void rebuildControls();
    void rebuildList();
    void updateBar();
    void updatePane();
    void sizeCards();
    void refreshArchive();
    void askDelete(const Customer& c, bool withDialog);
    QWidget* emptyState();
    ClientDetailView* makeDetailView(bool inSheet);
    std::shared_ptr<CreditRepayment::Presenter> presenter();

    ClientPageState* state_;
    ToastCenter& toasts_;
    std::optional<ExcelService> excel_;
    ClientDetailPorts ports_;
    ClientDetailState* detail_;
    ClientDetailView* paneDetail_ = nullptr;
    QPointer<ClientOrdersSheet> ordersSheet_;
    ModulePageFrame* frame_;
    QVBoxLayout* controlsHost_;
    QWidget* controls_ = nullptr;
    ClientStatsView* stats_;
    QVBoxLayout* listHost_;
    QWidget* listArea_ = nullptr;
    QListView* list_ = nullptr;
    ModelStatusView* status_ = nullptr;
    LoadedListStatusView* archiveStatus_ = nullptr;
    ClientRowDelegate* rows_ = nullptr;
    ClientCardDelegate* cards_ = nullptr;
    QWidget* pane_ = nullptr;
    QLineEdit* search_ = nullptr;
    QPushButton* filterButton_ = nullptr;
    BadgeButton* reminders_;
    QWidget* overflow_ = nullptr;
    QToolButton* guide_;
    QToolButton* sms_;
    QToolButton* import_;
    QToolButton* toggle_;
    QPushButton* fab_;
    std::optional<bool> shownMobile_;
    std::optional<int> shownKind_;  // the list built: phone cards, table, desktop cards
};
