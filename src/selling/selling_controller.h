#pragma once

#include "catalogue/produit.h"
#include "catalogue/produit_search_list.h"
#include "clock/clock.h"
#include "docdb/database.h"
#include "orders/commande.h"
#include "orders/commande_brouillon.h"
#include "orders/panier.h"
#include "selling/after_sale_step.h"
#include "selling/customer_display_feed.h"
#include "selling/kitchen_ready_watch.h"
#include "selling/restaurant_sale.h"
#include "selling/selling_args.h"
#include "selling/selling_cart.h"
#include "selling/selling_context.h"
#include "selling/selling_edited_order.h"
#include "selling/selling_neighbours.h"
#include "selling/selling_order_press.h"
#include "selling/selling_search.h"
#include "selling/selling_types.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Navigator;


// What the screen draws and asks on the controller's behalf. Every hook has a quiet default so
// that a test sets only the ones it watches.
struct SellingScreenHooks {
    std::function<bool()> isShown = [] { return true; };
    std::function<void(QString title, QString text)> errorToast = [](QString, QString) {};
    std::function<void(QString title, QString text)> successToast = [](QString, QString) {};
    // The red notice at the bottom of the screen.
    std::function<void(QString title, QString text)> bottomNotice = [](QString, QString) {};
    // A notice at the top: kitchen tickets (6 s, green) and the customer display (3 s).
    std::function<void(QString title, QString text, int ms, bool success)> topNotice = [](QString, QString, int, bool) {};
    std::function<QCoro::Task<bool>(QString title, QString text, QString confirm, QString cancel)> confirm;
    // The packaging sheet: the index of the chosen label, none when closed.
    std::function<QCoro::Task<std::optional<int>>(QString title, QStringList labels)> chooseAction;
    // The table and server choice of hospitality shops.
    std::function<void()> loadTableFloorPlan = [] {};
    std::function<QCoro::Task<bool>()> shouldSkipHospitalityAssignment;
    std::function<QCoro::Task<RestaurantAssignment>()> selectTable;
    std::function<bool()> isMobile = [] { return false; };
    std::function<void()> closeCartSheet = [] {};
    std::function<bool()> canGoBack = [] { return true; };
    // Shows the after-sale print sheet for the order; completes when it is closed.
    std::function<QCoro::Task<void>(Commande commande)> showPrintSheet;
    // Waits for the end of the frame and of a running page transition.
    std::function<QCoro::Task<void>()> deferOverlayPresentation;
    // The restaurant batch's commit; none: the sale writer's offline-safe commit.
    std::function<QCoro::Task<bool>(docdb::WriteBatch batch, QString tag)> commitBatch;
};

// The selling screen of one shop: its start-up and state over the parts it owns (the cart, the
// order press, the restaurant save, the customer display feed, the kitchen-ready watch, the
// after-sale step, the product search) and the edited order they share.
class SellingController : public QObject {
    Q_OBJECT
public:
    SellingController(SellingArgs args, Navigator& nav, SellingContext context, SellingNeighbours neighbours,
                      SellingScreenHooks hooks = {});
    ~SellingController() override;

    // A cargo shop sells through the free-invoice screen, except for a refund or a draft.
    static bool usesFreeInvoicePos(const Boutique& shop, bool hasDraft, bool refund);
    // Opens the screen a shop gets: the free-invoice route or the selling screen's.
    static void openSaleScreen(Navigator& nav, const SellingArgs& args);

    // ---- Start-up (selling_startup.cpp) ----
    // The opening sequence; started steps are collected so a test can wait for them.
    // searchNow false: the search list is loaded when ensureSearchProduitsLoaded() is first
    // called (a screen does so once its first frame is painted; a scan waits for it).
    void start(bool searchNow = true);
    QCoro::Task<void> startAndWait();
    QCoro::Task<void> loadPanier();
    QCoro::Task<void> restoreCommande();

    // ---- Cart (the cart part, SellingCart) ----
    using CartChange = SellingCart::Change;
    QCoro::Task<void> addOrRemoveItemInCart(Produit produit, docdb::Map conditionnement, CartChange change) {
        return cart_.addOrRemove(std::move(produit), std::move(conditionnement), change);
    }
    QCoro::Task<void> addOrRemoveItemInCart(Produit produit, docdb::Map conditionnement) {
        return cart_.addOrRemove(std::move(produit), std::move(conditionnement), CartChange{});
    }
    void updateTotal(const QList<Panier>& lines) { cart_.setLines(lines); }
    // Empties the cart once the cashier agrees; refused while an order is edited.
    QCoro::Task<void> clearCart();
    QCoro::Task<void> cancelEditingCommande();
    QCoro::Task<void> setComment(Panier line, QString note) { return cart_.setComment(std::move(line), std::move(note)); }
    QCoro::Task<void> editCartItemPrice(Panier line) { return cart_.editPrice(std::move(line)); }
    void setVenteEnGros(bool on) { cart_.setVenteEnGros(on); }
    bool peutActiverVenteEnGros() const { return cart_.peutActiverVenteEnGros(); }
    qint64 calculerPrixReel(const Produit& produit, qint64 n) const { return cart_.calculerPrixReel(produit, n); }
    qint64 cartQuantityFor(const Produit& produit) const { return cart_.quantityFor(produit); }
    QString cartItemTitle(const Panier& line) const { return cart_.itemTitle(line); }
    QString cartLineTotal(const Panier& line) const { return cart_.lineTotal(line); }
    QCoro::Task<void> onProductTap(Produit produit) { return cart_.onProductTap(std::move(produit)); }
    QCoro::Task<void> selectStockItem(Produit produit) { return cart_.selectStockItem(std::move(produit)); }
    QCoro::Task<std::optional<Produit>> findProduitByBarcode(QString code) { return search_.findByBarcode(std::move(code)); }
    QCoro::Task<void> ensureSearchProduitsLoaded() { return search_.ensureLoaded(); }
    std::vector<int> searchProduits(const QString& text, int limit = -1) const { return search_.search(text, limit); }
    const ProduitSearchList& searchList() const { return search_.list(); }

    // ---- Order press (the order press part, SellingOrderPress) ----
    QCoro::Task<void> onOrderPress(bool fromMobile = false, bool proformat = false) {
        return press_.press(fromMobile, proformat);
    }
    CheckoutArgs checkoutArgs(bool proformat) const { return press_.checkoutArgs(proformat); }

    // ---- After-sale step (the after-sale part, AfterSaleStep) ----
    QCoro::Task<void> openPrintDialog(CheckoutResult result) { return afterSale_.run(std::move(result)); }

    // ---- State ----
    Navigator& navigator() const { return nav_; }
    const SellingNeighbours& neighbours() const { return neighbours_; }
    const SellingContext& context() const { return ctx_; }
    const Boutique& boutique() const { return args_.boutique; }
    const SellingArgs& args() const { return args_; }
    const QList<Panier>& panier() const { return cart_.lines(); }
    qint64 total() const { return cart_.total(); }
    qint64 reduction() const { return cart_.reduction(); }
    int itemCount() const { return cart_.itemCount(); }
    bool venteEnGros() const { return cart_.venteEnGros(); }
    bool editingDismissed() const { return edited_.dismissed(); }
    std::optional<Commande> activeCommande() const { return edited_.active(); }
    const std::optional<Commande>& restoredCommande() const { return edited_.restored(); }
    ProduitViewMode productViewMode() const { return productViewMode_; }
    bool draftsAllowed() const { return draftsAllowed_; }
    bool isHospitality() const { return isHospitality_; }
    bool isPressing() const { return isPressing_; }
    bool searchProduitsLoaded() const { return search_.loaded(); }
    // The parts the screen is made of.
    KitchenReadyWatch& kitchen() { return kitchen_; }
    const CustomerDisplayFeed& display() const { return display_; }
    const AfterSaleStep& afterSale() const { return afterSale_; }
    SellingCart& cart() { return cart_; }
    SellingOrderPress& orderPress() { return press_; }
    RestaurantSale& restaurant() { return restaurant_; }

signals:
    void changed();

private:
    void readShopKindAndViewMode();
    QCoro::Task<void> restoreEditingSessionIfNeeded();
    QCoro::Task<void> initBoutique();
    QCoro::Task<void> ensureCashSession();
    QCoro::Task<void> openCustomerDisplayOnLaunch();
    QCoro::Task<void> readBack() { return cart_.readBack(); }
    void refresh();
    bool shown() const { return hooks_.isShown(); }
    void startStep(QCoro::Task<void> task, const char* what);

    SellingArgs args_;
    Navigator& nav_;
    SellingContext ctx_;
    SellingNeighbours neighbours_;
    SellingScreenHooks hooks_;
    CustomerDisplayFeed display_;
    KitchenReadyWatch kitchen_;
    AfterSaleStep afterSale_;
    SellingSearch search_;
    SellingCart cart_;
    SellingEditedOrder edited_;
    RestaurantSale restaurant_;
    SellingOrderPress press_;

    ProduitViewMode productViewMode_ = ProduitViewMode::table;
    bool draftsAllowed_ = false;
    bool isHospitality_ = false;
    bool isPressing_ = false;
    std::vector<std::shared_ptr<bool>> startedSteps_;  // done flags of the started steps
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
