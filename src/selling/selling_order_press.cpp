/*
 * Turns a press of the order button into a restaurant save or a checkout, then settles the cart,
 * the edited order and the customer display. press() is a coroutine that can outlive its object,
 * so it keeps a weak reference to alive_ to tell, on resuming, whether members may still be
 * touched. An exception up to the checkout's return is reported as a failed order; after that it
 * is only logged, because the sale already exists.
 */
#include "selling/selling_order_press.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/record_fields.h"
#include "orders/commande_keys.h"
#include "orders/local_panier.h"
#include "selling/after_sale_step.h"
#include "selling/customer_display_feed.h"
#include "selling/restaurant_sale.h"
#include "selling/selling_cart.h"
#include "selling/selling_edited_order.h"

#include <QLoggingCategory>

namespace K = CommandeKeys;

namespace {
Q_LOGGING_CATEGORY(lcSellingPress, "dorvik.selling.press")
}  // namespace

SellingOrderPress::SellingOrderPress(Boutique shop, std::optional<CommandeBrouillon> draft, Navigator& nav,
                                     CheckoutPorts checkout, SellingCart& cart, SellingEditedOrder& edited,
                                     const CustomerDisplayFeed& display, const AfterSaleStep& afterSale,
                                     RestaurantSale& restaurant, Views views, std::function<void()> changed)
    : shop_(std::move(shop)), draft_(std::move(draft)), nav_(nav), checkout_(std::move(checkout)), cart_(cart),
      edited_(edited), display_(display), afterSale_(afterSale), restaurant_(restaurant), views_(std::move(views)),
      changed_(std::move(changed)) {}

// The flag falls before the members are torn down, so a check made during destruction already sees
// the object as gone; afterwards the weak reference has expired.
SellingOrderPress::~SellingOrderPress() { *alive_ = false; }

CheckoutArgs SellingOrderPress::checkoutArgs(bool proformat) const {
    CheckoutArgs a;
    a.boutique = shop_;
    a.proformat = proformat;
    a.historique = edited_.active();
    if (draft_) {
        docdb::Map draft = draft_->toJson();
        draft.insert(K::id, draft_->id);
        a.brouillon = draft;
    }
    // An edited order brings its own wholesale flag, reduction and stock choice, and the cart's
    // are ignored. Without one, a cart reduction below 1 leaves the default of the arguments.
    if (a.historique) {
        a.commandeEnGros = a.historique->commandeEnGros;
        a.reduction = a.historique->reduction;
        a.affecterStock = a.historique->affecterStock;
    } else {
        a.commandeEnGros = cart_.venteEnGros();
        if (cart_.reduction() >= 1) a.reduction = cart_.reduction();
    }
    // The edited order's own source wins. Failing that, a cart reduction of at least 1 is marked
    // as a changed price, even when an order is being edited.
    if (a.historique && a.historique->reductionSource) a.reductionSource = a.historique->reductionSource;
    else if (cart_.reduction() >= 1) a.reductionSource = K::sourcePrixModifie;
    return a;
}

QCoro::Task<void> SellingOrderPress::press(bool fromMobile, bool proformat) {
    if (cart_.lines().isEmpty()) {
        views_.bottomNotice(AppTranslations::tr(QStringLiteral("empty_order")),
                            AppTranslations::tr(QStringLiteral("cannot_place_order_without_product")));
        co_return;
    }
    // Lives in the coroutine's frame, so it can still be read once this object is destroyed.
    std::weak_ptr<bool> alive = alive_;
    const bool hospitality = shop_.isHospitality();
    std::optional<CheckoutResult> result;
    try {
        // A pro-forma needs no open cash register. The wait may last as long as a dialog, so a
        // screen left meanwhile stops the press here.
        if (!proformat) {
            const bool allowed = co_await checkout_.guardSale(shop_, false);
            if (!allowed || gone(alive)) co_return;
        }
        const std::optional<Commande> edited = edited_.active();
        bool skip = false;
        // Only a new restaurant order is asked about its table. Without the question hook skip
        // stays true, and the save goes ahead with a blank assignment.
        if (hospitality && !edited) {
            views_.loadTableFloorPlan();
            skip = true;
            if (views_.shouldSkipHospitalityAssignment) {
                QCoro::Task<bool> question = views_.shouldSkipHospitalityAssignment();
                skip = co_await question;
            }
            if (gone(alive)) co_return;
        }
        if (views_.isMobile() && fromMobile) views_.closeCartSheet();

        if (hospitality) {
            // An edited order keeps its own table, server and customer, and the picker is not
            // shown. For a new order, closing the picker sets userClose and nothing is saved.
            RestaurantAssignment assignment;
            if (edited) {
                if (edited->table) assignment.table = *edited->table;
                if (edited->serveur)
                    assignment.serveur = Utilisateur::fromJson(edited->serveur->value(K::id).toString(), *edited->serveur);
                if (edited->client) assignment.client = Customer::fromJson(edited->client->value(K::id).toString(), *edited->client);
            } else if (!skip && views_.selectTable) {
                assignment = co_await views_.selectTable();
            }
            // The save runs to its end here and reports its own outcome; the button that
            // pressed does not wait on it.
            if (!assignment.userClose) co_await restaurant_.save(proformat, assignment);
            co_return;
        }

        result = co_await nav_.open<CheckoutScreen>(checkoutArgs(proformat));
    } catch (const std::exception& e) {
        // Nothing was saved: the cart stays as it was.
        qCWarning(lcSellingPress) << "order press failed before a save:" << e.what();
        if (!gone(alive)) views_.errorToast(T(QStringLiteral("error")), T(QStringLiteral("error_saving_order")));
        co_return;
    }
    // Unlike gone(), this does not ask whether the screen is shown: a saved sale must be settled
    // even if the cashier has moved elsewhere.
    if (alive.expired() || !*alive.lock()) co_return;
    // From here a result is a saved sale: nothing that follows may fail it or keep its cart.
    // The checkout may have changed the cart (a draft saved there empties it): always read it back.
    QList<Panier> left = cart_.lines();
    try {
        left = co_await LocalPanier::recupererPanier(cart_.store());
    } catch (const std::exception& e) {
        qCWarning(lcSellingPress) << "cart not read back after the checkout:" << e.what();
        // After a sale, an unreadable cart counts as empty so that the sold lines cannot be sold
        // twice. Without a sale the lines in memory stay.
        if (result) left.clear();
    }
    if (alive.expired()) co_return;
    // No sale: the cart takes what was read back, and the edited order is not dismissed.
    if (!result) {
        cart_.setLines(std::move(left));
        co_return;
    }
    if (!proformat) {
        try {
            const docdb::Value commande = result->value(CheckoutResultKeys::commande);
            // The cart's total is the fallback and must be read before setLines() below replaces
            // the sold lines. A total of "12500" gives 12500; a missing one or "12.5" does not
            // parse as a whole number, and the cart's total stands.
            qint64 amount = cart_.total();
            if (commande.isMap()) {
                bool ok = false;
                const qint64 parsed =
                    records::textForm(commande.toMap().value(K::montantTotal)).value_or(QString()).trimmed().toLongLong(&ok);
                if (ok) amount = parsed;
            }
            const docdb::Value number = result->value(CheckoutResultKeys::number);
            display_.thankYou(amount, records::textForm(number).value_or(QString()));
        } catch (const std::exception& e) {
            qCWarning(lcSellingPress) << "thank-you not shown:" << e.what();
        }
    }
    cart_.setLines(std::move(left));
    // Lines still in the cart keep the edited order active.
    if (cart_.lines().isEmpty()) edited_.dismiss();
    // Told before the after-sale step, so the redraw does not wait for it.
    changed_();
    try {
        // Runs for pro-forma results too. No member is used after this wait, so no further alive
        // check is needed.
        co_await afterSale_.run(*result);
    } catch (const std::exception& e) {
        qCWarning(lcSellingPress) << "after-sale step failed:" << e.what();
    }
}
