#pragma once

#include "cash/cash_device.h"
#include "cash/cash_guard.h"
#include "order_management/commande_document_ports.h"
#include "order_management/commande_page_args.h"
#include "order_management/commande_report_state.h"
#include "order_management/order_actions.h"
#include "order_management/order_payments.h"
#include "order_management/order_statuses.h"
#include "order_management/storefront_livraison_actions.h"
#include "orders/commande.h"
#include "orders/order_list_service.h"

#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DisplayServices;
class Navigator;
class OrderListFilterState;
class OrderScanState;
class OrderFilterPickers;
class OrderStatsState;
class OrderStatsCache;
namespace platform {
class Timer;
}

// What the order screen is handed by the application's wiring (a test hands its own).
class BoutiqueNotificationService;
class ProduitImageLoader;

struct CommandePageSources {
    CashDevice device;
    std::shared_ptr<DisplayServices> displays;  // the kitchen display's state; none: nothing to read
    std::shared_ptr<OrderStatsCache> stats;     // shared by the order screens of the window
    std::shared_ptr<CashGuard> cashGuard;       // lets the free invoice open
    OrderListService::ArchiveLoader archive;    // a currency archive's credit orders
    std::function<QCoro::Task<void>()> pushRegistration;
    DeliveryPlanSender deliveryPlanSms;  // the staff's delivery plan
    CommandeDocumentPorts documents;     // the detail sheet's printouts
    std::shared_ptr<const SaleWrite> writer;     // the order payments' writer; none: nothing paid
    std::shared_ptr<CashRegisterFlow> cashFlow;  // the payment modal's cash checkpoint
    // The delivery people's links and their texts (none: from the shop's own account).
    StorefrontLivraisonAdmin::Links livreurLinks;
    StorefrontLivraisonAdmin::Texter livreurSms;
    BoutiqueNotificationService* notifications = nullptr;  // the app bar's bell; none: no bell
    ProduitImageLoader* images = nullptr;                  // the order lines' pictures; none: no pictures
};

// The order screen without widgets: its inputs and modes, the shop's kind as its document
// says, the view chosen, the kitchen check, the selected order and the actions of its rows
// and cards. Every load starts at start() and applies its result only while the state lives.
class CommandePageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kitchenCheckMs = 4000;

    // The shop's kind: until its document is read, a delivery company's columns in a
    // hospitality shop's wording.
    struct ShopKind {
        bool suivreLivraison = false;
        bool isLivraison = true;
        bool isCargo = false;
        bool isPressing = false;
        bool isHospitality = true;
        bool storefront = false;  // its online storefront is active
    };
    // The fields of the filter sheet, in its order.
    enum class SheetField { produit, client, caissier, methode, statutExpedition, statutPressing, commandeEnGros, vitrine };
    // The payment methods the filters offer, stored and shown as they stand.
    static const QStringList& methodes();
    enum class ListView { table, restaurantGrid, cards };

    CommandePageState(CommandePageSources sources, CommandePageArgs args, Navigator& nav, QObject* parent = nullptr);
    ~CommandePageState() override;

    // Starts the loads, the kitchen check and the archive read; nothing is awaited. The order
    // handed in is read once the event loop turns (after the first frame).
    void start();

    const CommandePageArgs& args() const { return args_; }
    // The screen's shop: in archive mode, the copy in the archive's currency.
    const Boutique& shop() const { return shop_; }
    bool isArchiveMode() const { return args_.archiveMode(); }
    QString documentsLabel() const { return documentsLabel_; }
    QString showAllOrdersText() const;
    const ShopKind& kind() const { return kind_; }
    // The enterprise shows the delivered / not delivered badge on the cards.
    bool showsDeliveryStatus() const { return deliveryStatus_; }

    std::optional<Utilisateur> user() const;
    // The screen's clock's now: the grid's waits are measured against it.
    QDateTime now() const { return sources_.device.now(); }
    platform::Clock& clock() const { return sources_.device.clock; }
    bool canSeeProfit() const;
    bool showsTrash() const;
    bool showsRetourDefReport() const;
    bool showsSmsAction() const;
    // The free invoice may be opened here: the phone's floating button, the toolbar's button.
    bool canOpenFreeInvoice() const;
    bool showsFreeInvoiceButton(bool mobile) const { return mobile && canOpenFreeInvoice(); }

    bool isTableView() const { return tableView_; }
    ListView listView(bool mobile) const;
    // Each layout pass: the mobile layout turns the table off for good, until toggled.
    void layoutPass(bool mobile);
    // Switches the view and keeps the choice in the user's document and the local session copy.
    void toggleView();

    OrderListFilterState& filters() { return *filters_; }
    const OrderListFilterState& filters() const { return *filters_; }
    OrderListService& list() { return *list_; }
    // An order number scanned: its order becomes the selected one and narrows the filters.
    OrderScanState& scan() { return *scan_; }
    OrderFilterPickers& pickers() { return *pickers_; }
    OrderStatsState& stats() { return *stats_; }
    // The report actions sheet and the staff's delivery plan.
    CommandeReportState& reports() { return *reports_; }

    // Every control of the filter sheet changes the filters through here: the open sheet redraws.
    void updateOrderFilters(const std::function<void(OrderFilters&)>& change);
    // Set while the filter sheet is open.
    std::function<void()> filterSheetRefresh;
    // Every filter and the period cleared, the pickers' texts emptied and the payment-method
    // field reset; the credit and discount toggles stay.
    void clearAllOrderFilters();
    // Raised whenever the payment-method fields are to start empty again.
    int methodeFieldKey() const { return methodeFieldKey_; }
    // remainingOnly: the desktop's sheet, without what the toolbar shows.
    std::vector<SheetField> sheetFields(bool remainingOnly) const;
    // "no_filter", or the count and "filters_applied".
    QString sheetSubtitle(bool remainingOnly) const;
    // Drops the shop's cached figures and recomputes them.
    void refreshStats();

    const std::optional<Commande>& selectedCommande() const { return selected_; }
    // A tap: the order becomes the selected one (its detail sheet opens there once it exists).
    void select(const Commande& order);
    // After the sheet or its actions changed the order; calls onSelectedCommandeChanged.
    void updateSelectedCommande(const Commande& order);
    std::function<void()> onSelectedCommandeChanged;
    // Who set it: a closing sheet clears only its own, not the next sheet's.
    const void* onSelectedCommandeOwner = nullptr;
    // The order a sheet opened for given shows: the selected one once it is the same order.
    Commande commandeForModal(const Commande& given) const;

    const CashDevice& device() const { return sources_.device; }
    BoutiqueNotificationService* notifications() const { return sources_.notifications; }
    ProduitImageLoader* images() const { return sources_.images; }
    const CommandeDocumentPorts& documents() const { return sources_.documents; }

    qint64 kitchenStateUpdatedAt() const { return kitchenUpdatedAt_; }
    int kitchenRedraws() const { return kitchenRedraws_; }
    // The order's kitchen progress; none without a kitchen ticket.
    std::optional<QString> kitchenStatus(const Commande& order) const;
    // One kitchen check, as the 4-second timer runs it.
    void checkKitchen();

    const OrderActions& actions() const { return actions_; }
    // The rule of the actions, and never on an archive's copies (a copy's id names the live order).
    bool allows(OrderActions::Action action, const Commande& order) const;
    std::optional<OrderActions::Edit> editFor(const Commande& order, OrderActions::Path path) const;
    // The edit confirmed (or a free-form order): the free-invoice editor over the screen, else
    // the selling screen with the order, in place of every screen, once a cash session is open.
    QCoro::Task<void> runEdit(Commande order, OrderActions::Edit edit);
    // On success the shop's cached figures are dropped and the list starts over.
    QCoro::Task<OrderActions::Outcome> moveToTrash(Commande order);
    void onOrderMovedToTrash();

    // The credit payments and payment corrections of the screen's orders.
    OrderPayments payments() const;
    CashRegisterFlow* cashFlow() const { return sources_.cashFlow.get(); }
    // Each flow's recorded change becomes the selected order (the open sheet redraws) and the
    // shop's figures are recomputed; in archive mode the archive's copy is replaced too.
    // True when a payment was recorded.
    QCoro::Task<bool> payerCredit(Commande order, OrderPayments::Presenter& presenter);
    QCoro::Task<void> editPayment(Commande order, docdb::Map entry, qsizetype index, OrderPayments::Presenter& presenter);
    QCoro::Task<void> deletePayment(Commande order, docdb::Map entry, qsizetype index, OrderPayments::Presenter& presenter);
    // The delivery, shipment and pressing statuses of the screen's orders.
    OrderStatuses statuses() const;
    // The delivery people of the screen's online deliveries.
    StorefrontLivraisonActions livraisons() const;
    // An order changed from the sheet: it becomes the selected one, the figures are recomputed.
    void showChanged(const Commande& updated);
    // The return sheet for the order; once it recorded one, the order as the return left it (read
    // afresh when the database already shows it) becomes the selected one. None when closed.
    QCoro::Task<std::optional<Commande>> recordRetourDefectueux(Commande order);
    // The order's kitchen tickets only, for who may print them, then the kitchen display told.
    QCoro::Task<void> printKitchenTicket(Commande order);

    // A hospitality shop opens a fresh screen (today); any other lists every date in place.
    void showAll();
    // The single day `days` calendar days after the period's first day.
    void updateDateRange(int days);
    void openHistory();
    void openTrash();
    void openRetourDefReport();
    QCoro::Task<void> openFreeInvoicePage();

signals:
    void changed();
    // list() is another service (the view's page size changed): bind to it again.
    void listReplaced();
    // The order handed in belongs to this shop and was found.
    void commandeOpened(const Commande& order);

private:
    QCoro::Task<void> initBoutique();
    QCoro::Task<void> initDeliveryStatus();
    QCoro::Task<void> openHandedCommande(QString id);
    void scheduleKitchenCheck();
    void ensurePageSize(bool table);
    void makeList(int pageSize);
    void bindStatsToList();

    CommandePageSources sources_;
    CommandePageArgs args_;
    Navigator& nav_;
    Boutique shop_;
    OrderActions actions_;
    std::unique_ptr<OrderListFilterState> filters_;
    std::unique_ptr<OrderListService> list_;
    std::unique_ptr<OrderScanState> scan_;
    std::unique_ptr<OrderFilterPickers> pickers_;
    std::unique_ptr<OrderStatsState> stats_;
    std::unique_ptr<CommandeReportState> reports_;
    int methodeFieldKey_ = 0;
    int pageSize_ = 0;
    QString documentsLabel_;
    ShopKind kind_;
    bool deliveryStatus_ = false;
    bool tableView_ = true;
    std::optional<Commande> selected_;
    std::unique_ptr<platform::Timer> kitchenTimer_;
    qint64 kitchenUpdatedAt_ = 0;
    int kitchenRedraws_ = 0;
    bool started_ = false;
};
