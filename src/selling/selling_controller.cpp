/*
 * Brings one shop's selling screen to life and keeps its cart in step with the order being edited.
 * The launch arguments choose the opening path: an order or a draft is rebuilt line by line in the
 * local cart, otherwise the stored cart is read and a remembered edit may be resumed. Alongside
 * this come the shop document, the cash register, the product list and the customer display. Code
 * that empties or refills the stored cart ends with a read back, because the lines and totals
 * shown come from there. Steps wait on storage or on the cashier, so several check that the screen
 * is still shown before acting.
 */
#include "selling/selling_controller.h"

#include "cash/caisse.h"
#include "catalogue/conditionnement_keys.h"
#include "catalogue/produit_keys.h"
#include "clock/clock.h"
#include "documents/free_invoice_args.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "orders/boutique_cargo.h"
#include "orders/boutique_pressing.h"
#include "orders/commande_keys.h"
#include "orders/editing_commande_session.h"
#include "orders/local_panier.h"
#include "orders/panier_keys.h"
#include "platform/key_value_store.h"
#include "selling/selling_neighbours.h"
#include "selling/selling_routes.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcSelling, "dorvik.selling")

namespace ProduitViewModes {
// Pairs with fromText(): the three words written here are read back to the same modes, while an
// empty or unknown word reads as the table.
QString text(ProduitViewMode mode) {
    switch (mode) {
    case ProduitViewMode::grid: return QStringLiteral("grid");
    case ProduitViewMode::list: return QStringLiteral("list");
    case ProduitViewMode::table: break;
    }
    return QStringLiteral("table");
}
ProduitViewMode fromText(const QString& text) {
    if (text == QLatin1String("grid")) return ProduitViewMode::grid;
    if (text == QLatin1String("list")) return ProduitViewMode::list;
    return ProduitViewMode::table;
}
}  // namespace ProduitViewModes

namespace {
AfterSaleStep::Views afterSaleViews(const SellingScreenHooks& hooks) {
    return AfterSaleStep::Views{hooks.errorToast, hooks.deferOverlayPresentation, hooks.showPrintSheet};
}

// The key pad comes from the checkout neighbour; the other three questions go to the screen's own
// hooks.
SellingCart::Asks cartAsks(const SellingScreenHooks& hooks, const SellingNeighbours& neighbours) {
    return SellingCart::Asks{hooks.errorToast, hooks.successToast, hooks.chooseAction, neighbours.checkout.keyPad};
}

SellingOrderPress::Views pressViews(const SellingScreenHooks& hooks) {
    return SellingOrderPress::Views{hooks.isShown, hooks.errorToast, hooks.bottomNotice, hooks.loadTableFloorPlan,
                                    hooks.shouldSkipHospitalityAssignment, hooks.selectTable, hooks.isMobile,
                                    hooks.closeCartSheet};
}

RestaurantSale::Views restaurantViews(const SellingScreenHooks& hooks) {
    return RestaurantSale::Views{hooks.isShown, hooks.errorToast, hooks.successToast, hooks.commitBatch};
}

}  // namespace

// Members are built in the order the header declares them, and later parts keep hold of earlier
// ones: the cart takes the display feed and the search list, the restaurant sale takes the cart
// and the edited order, and the order press takes the restaurant sale. Moving a declaration can
// therefore hand a part something not yet built. The parameters are moved from first, so the
// initialisers after that read args_, ctx_, neighbours_ and hooks_ instead.
SellingController::SellingController(SellingArgs args, Navigator& nav, SellingContext context,
                                     SellingNeighbours neighbours, SellingScreenHooks hooks)
    : args_(std::move(args)), nav_(nav), ctx_(std::move(context)), neighbours_(std::move(neighbours)),
      hooks_(std::move(hooks)), display_(neighbours_.displays, args_.boutique),
      kitchen_(neighbours_.displays, ctx_.clock, [this] { return shown(); },
               [this](QString title, QString text) { hooks_.topNotice(title, text, 6000, true); }),
      afterSale_(args_.boutique, ctx_.db, ctx_.cash.guard.get(), ctx_.clock, neighbours_.printing, neighbours_.sms, afterSaleViews(hooks_)),
      search_(ctx_.db, ctx_.cash.guard.get(), ctx_.store, ctx_.clock, args_.boutique.id, [this] { refresh(); }),
      cart_(args_.boutique, ctx_.store, display_, search_.list(), cartAsks(hooks_, neighbours_), [this] { refresh(); }),
      edited_(args_.commande, EditingCommandeSession(ctx_.store, ctx_.session, ctx_.clock)),
      restaurant_(args_.boutique, ctx_.clock, ctx_.cash, ctx_.saleWrite, neighbours_.checkout, neighbours_.printing,
                  neighbours_.displays, cart_, edited_, display_, afterSale_, restaurantViews(hooks_)),
      press_(args_.boutique, args_.commandeBrouillon, nav_, neighbours_.checkout, cart_, edited_, display_, afterSale_,
             restaurant_, pressViews(hooks_), [this] { refresh(); }) {}

// Tells a register question still waiting in ensureCashSession() that the controller is going, so
// it returns without touching members.
SellingController::~SellingController() { *alive_ = false; }

bool SellingController::usesFreeInvoicePos(const Boutique& shop, bool hasDraft, bool refund) {
    return BoutiqueCargo::isCargoBoutique(shop) && !refund && !hasDraft;
}

// An order to edit does not change the choice: a cargo shop editing one still gets the free
// invoice, with the order handed over. Only a draft or a refund sends such a shop to the selling
// screen.
void SellingController::openSaleScreen(Navigator& nav, const SellingArgs& a) {
    if (usesFreeInvoicePos(a.boutique, a.commandeBrouillon.has_value(), a.remboursement)) {
        nav.pushPage(FreeInvoiceArgs{a.boutique, a.fromBottom, a.commande, false});
        return;
    }
    nav.push(SellingRoutes::boutiqueSale, a.toMap());
}

// The search, the cart and the order press also report through here, so a hidden screen gets no
// redraw from them.
void SellingController::refresh() {
    if (shown()) emit changed();
}

void SellingController::startStep(QCoro::Task<void> task, const char* what) {
    runInBackground(std::move(task), logBackgroundFailure(QString::fromLatin1(what)));
}

// Steps are started without waiting for one another, so none may count on an earlier one having
// finished. The shop kind is the exception: it is read directly, before the hospitality check
// below needs it.
void SellingController::start(bool searchNow) {
    const bool editing = args_.commande.has_value();
    if (!editing && !args_.commandeBrouillon) {
        startStep(restoreEditingSessionIfNeeded(), "selling.restoreEditingSession");
    } else {
        // Remembered per shop, so that a later opening without an order can find this edit again
        // in restoreEditingSessionIfNeeded().
        if (editing) edited_.remembered().save(args_.boutique.id, *args_.commande, args_.remboursement);
        startStep(restoreCommande(), "selling.restoreCommande");
    }
    startStep(initBoutique(), "selling.initBoutique");
    startStep(ensureCashSession(), "selling.ensureCashSession");
    readShopKindAndViewMode();
    if (searchNow) startStep(ensureSearchProduitsLoaded(), "selling.searchProduits");
    startStep(openCustomerDisplayOnLaunch(), "selling.customerDisplay");
    if (isHospitality_) {
        display_.ensureRemoteSync();
        kitchen_.startPolling();
    }
}

// The shop's kind and the product view: the device's saved choice, else the user's.
void SellingController::readShopKindAndViewMode() {
    isHospitality_ = args_.boutique.isHospitality();
    isPressing_ = BoutiquePressing::isPressingBoutique(args_.boutique);
    const docdb::Value savedView = ctx_.store.read(LocalKeys::viewTypeProduit);
    // A saved value that is not text counts as no choice. With no user either, the text stays
    // empty and the view becomes the table.
    QString view = savedView.isString() ? savedView.toString() : QString();
    if (view.isEmpty())
        if (const auto user = ctx_.session.user()) view = user->viewTypeProduit;
    productViewMode_ = ProduitViewModes::fromText(view);
}

QCoro::Task<void> SellingController::startAndWait() {
    // The same steps as start(), each awaited in turn: tests see every effect afterwards.
    const bool editing = args_.commande.has_value();
    readShopKindAndViewMode();
    if (!editing && !args_.commandeBrouillon) {
        co_await restoreEditingSessionIfNeeded();
    } else {
        if (editing) edited_.remembered().save(args_.boutique.id, *args_.commande, args_.remboursement);
        co_await restoreCommande();
    }
    co_await initBoutique();
    co_await ensureCashSession();
    // A failed product list is only logged, so the customer display and the kitchen polling still
    // start. A failure in the other awaited steps reaches the caller.
    try {
        co_await ensureSearchProduitsLoaded();
    } catch (const std::exception& e) {
        qCWarning(lcSelling) << "search list:" << e.what();
    }
    co_await openCustomerDisplayOnLaunch();
    if (isHospitality_) {
        display_.ensureRemoteSync();
        kitchen_.startPolling();
    }
}

QCoro::Task<void> SellingController::loadPanier() {
    co_await cart_.readBack();
}

// The cart is read first because the decision rests on its lines: a remembered edit whose cart is
// empty has nothing left to resume and is forgotten. With lines present, the order is taken up
// again over the cart as it stands.
QCoro::Task<void> SellingController::restoreEditingSessionIfNeeded() {
    co_await loadPanier();
    if (edited_.dismissed()) co_return;
    const auto remembered = edited_.remembered().loadForBoutique(args_.boutique.id);
    if (!remembered) co_return;
    if (cart_.lines().isEmpty()) {
        edited_.remembered().clear();
        co_return;
    }
    if (!shown()) co_return;
    edited_.restore(*remembered);
    refresh();
}

// The active order wins over the draft, which is turned into an order through its JSON. With
// neither, the stored cart is left untouched.
QCoro::Task<void> SellingController::restoreCommande() {
    std::optional<Commande> source = activeCommande();
    if (!source && args_.commandeBrouillon)
        source = Commande::fromJson(args_.commandeBrouillon->id, args_.commandeBrouillon->toJson(), ctx_.clock);
    if (!source) co_return;
    const Commande order = Commande::fromJson(source->id, source->toJson(), ctx_.clock);
    // Emptied before the first line is added, or lines left from an earlier sale would mix with
    // the order's.
    co_await Panier::empty(ctx_.store);
    for (const docdb::Value& v : order.lignes) {
        const docdb::Map line = v.isMap() ? v.toMap() : docdb::Map();
        const docdb::Map pmap = line.value(CommandeKeys::produit).toMap();
        try {
            Produit produit = Produit::fromJson(pmap.value(ProduitKeys::id).toString(), pmap);
            const qint64 quantite = line.value(CommandeKeys::quantite).toInt();
            // The price stored on the order's line wins over the one the product was decoded with.
            if (pmap.contains(ProduitKeys::prixVente)) produit.prixVente = pmap.value(ProduitKeys::prixVente).toInt();
            docdb::Map pack = line.value(CommandeKeys::conditionnement).isMap() ? line.value(CommandeKeys::conditionnement).toMap()
                                                                   : produit.primaryConditionnement();
            // A packaging without an id takes the product's.
            if (!pack.contains(ConditionnementKeys::id)) pack.insert(ConditionnementKeys::id, produit.id);
            // A packaging stored without its unit count keeps the one its other fields give.
            if (!pack.contains(ConditionnementKeys::totalUnite)) pack.insert(ConditionnementKeys::totalUnite, Panier::unitesParConditionnement(pack));
            if (pmap.contains(PanierKeys::note)) pack.insert(PanierKeys::note, pmap.value(PanierKeys::note));
            // Note and original price are stored inside the line's product but travel to the cart
            // in the packaging. A line sold at 800 with an original price of 1000 keeps 1000;
            // without one, 800 becomes the original.
            pack.insert(PanierKeys::prixOriginal, pmap.contains(PanierKeys::prixOriginal) ? pmap.value(PanierKeys::prixOriginal)
                                                                    : docdb::Value(produit.prixVente));
            // Adds the line's quantity without a reset. The last flag makes a stock shortage
            // throw, which ends in the catch below.
            const CartChange change{true, quantite, false, true};
            co_await addOrRemoveItemInCart(produit, pack, change);
        } catch (const std::exception& e) {
            QString text = QString::fromUtf8(e.what());
            // Drops the 11 characters of the prefix, so the cashier reads only the message.
            if (text.startsWith(QLatin1String("Exception: "))) text = text.mid(11);
            hooks_.errorToast(AppTranslations::tr("error"), text);
            // The first failing line ends the restore: lines already added stay in the cart and
            // later ones are not tried.
            break;
        }
    }
    // Set before the read back, which computes the totals with this switch.
    cart_.restoreVenteEnGros(order.commandeEnGros);
    co_await cart_.readBack();
}

// Drafts stay disallowed, the starting value, when the shop document is missing or cannot be
// decoded, or when the screen is no longer shown.
QCoro::Task<void> SellingController::initBoutique() {
    const docdb::DocumentSnapshot doc = co_await getDocOfflineSafe(ctx_.cash.guard, Boutique::find(ctx_.cash.db, args_.boutique.id));
    if (!doc.exists() || !shown()) co_return;
    try {
        draftsAllowed_ = Boutique::fromJson(doc.id(), doc.data()).commandeBrouillon;
    } catch (const std::exception& e) {
        qCWarning(lcSelling) << "shop document:" << e.what();
        co_return;
    }
    refresh();
}

// Ends in one of three ways: an open register has its session loaded, a shop without the register
// option gets a daily one opened with 0, and any other shop is asked to open one. A missing or
// undecodable shop document stops before anything is opened.
QCoro::Task<void> SellingController::ensureCashSession() {
    if (Caisse::haveOpenCashRegister(args_.boutique.id, ctx_.cash)) {
        co_await Caisse::loadOpenSession(args_.boutique, ctx_.cash);
        co_return;
    }
    const docdb::DocumentSnapshot doc = co_await getDocOfflineSafe(ctx_.cash.guard, Boutique::find(ctx_.cash.db, args_.boutique.id));
    if (!doc.exists() || !shown()) co_return;
    Boutique shop = args_.boutique;
    try {
        shop = Boutique::fromJson(doc.id(), doc.data());
    } catch (const std::exception&) {
        co_return;
    }
    if (!shop.caisse) {
        co_await Caisse::openDailyCashRegister(shop, 0, ctx_.cash);
        co_return;
    }
    // Held by the coroutine itself, so it can still be read after the controller is destroyed
    // during the question. It must be tested before shown() or any other member.
    std::weak_ptr<bool> alive = alive_;
    const bool opened = co_await neighbours_.checkout.ensureOpen(shop);
    if (alive.expired() || !*alive.lock()) co_return;
    if (opened || !shown()) co_return;
    // Without an open register the cashier may not stay: the screen goes back, or to the dashboard
    // when there is nothing behind it.
    if (hooks_.canGoBack()) nav_.back();
    else nav_.replaceAll(ShellRoutes::dashboard);
}

QCoro::Task<void> SellingController::openCustomerDisplayOnLaunch() {
    const auto result = co_await display_.openOnLaunch();
    if (result == CustomerDisplayOpenResult::failed && shown())
        hooks_.topNotice(AppTranslations::tr("customer_display_menu"), AppTranslations::tr("customer_display_window_failed"), 3000, false);
}

QCoro::Task<void> SellingController::clearCart() {
    if (activeCommande()) {
        hooks_.errorToast(T(QStringLiteral("empty_cart")), T(QStringLiteral("cannot_empty_cart_for_update")));
        co_return;
    }
    if (cart_.lines().empty()) co_return;
    // Asked like every other step that throws work away; no one to ask keeps the cart.
    if (!hooks_.confirm) co_return;
    // Turns null if the controller is destroyed while the question is open; the members below are
    // used only after that test.
    QPointer<SellingController> alive(this);
    auto ask = hooks_.confirm(T(QStringLiteral("empty_cart_confirm_title")), T(QStringLiteral("empty_cart_confirmation")),
                              T(QStringLiteral("empty")), T(QStringLiteral("cancel")));
    const bool ok = co_await ask;
    if (!ok || !alive) co_return;
    co_await Panier::empty(ctx_.store);
    edited_.dismiss();
    // Emptying changes only the store; the lines and totals held in memory follow with this read.
    co_await cart_.readBack();
}

// The way to empty the cart during an edit, since clearCart() refuses while an order is active.
// Without an order, a way to ask or the cashier's agreement, both the edit and the cart stay.
QCoro::Task<void> SellingController::cancelEditingCommande() {
    const auto order = activeCommande();
    if (!order || !hooks_.confirm) co_return;
    const QString text = trParams(QStringLiteral("cancel_editing_message"),
                                  {{QStringLiteral("type"), T(order->proFormat ? QStringLiteral("proforma_label")
                                                                               : QStringLiteral("invoice_label"))},
                                   {QStringLiteral("number"), order->numeroCommande}});
    const bool ok = co_await hooks_.confirm(T(QStringLiteral("cancel_editing_title")), text,
                                            T(QStringLiteral("cancel_editing_confirm")), T(QStringLiteral("keep_editing")));
    if (!ok) co_return;
    edited_.dismiss();
    co_await Panier::empty(ctx_.store);
    co_await cart_.readBack();
}
