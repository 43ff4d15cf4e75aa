/*
 * Turns the stored cart into a restaurant order and saves it by one of two routes. An open order
 * is committed without moving stock or cash and then goes to the kitchen; a paid one first passes
 * the sale guard, the cash question for an older order and, when something is due, the payment
 * modal. On both routes the stored cart is emptied only after the commit has succeeded, so a
 * failed save can be tried again. A save may outlive the screen that started it: what is needed
 * afterwards is copied or bound before the waits, and a weak pointer to alive_ tells whether the
 * members still exist.
 */
#include "selling/restaurant_sale.h"

#include "cash/caisse.h"
#include "catalogue/wholesale_prices.h"
#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "orders/commande_keys.h"
#include "orders/editing_commande_session.h"
#include "orders/local_panier.h"
#include "selling/after_sale_step.h"
#include "selling/customer_display_feed.h"
#include "selling/selling_cart.h"
#include "selling/selling_edited_order.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"
#include "ledger/stock_write.h"

#include <QLoggingCategory>

#include <memory>

namespace K = CommandeKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// Carries failures that come after a commit, which are logged instead of being shown as a failed
// save.
Q_LOGGING_CATEGORY(lcRestaurantSave, "dorvik.selling.restaurant.save")

using Held = RestaurantSale::Held;

// The stored document wins over the screen's copy of the order, because payments may have been
// recorded since the copy was made. The copy serves only when the document is missing or empty.
QCoro::Task<Held> readHeld(docdb::Database db, WriteGuardService& guard, Commande edited) {
    Held h;
    const docdb::DocumentSnapshot stored = co_await getDocOfflineSafe(guard, db.collection(K::collection).doc(edited.id));
    if (stored.exists() && !stored.data().isEmpty()) {
        const Map& d = stored.data();
        h.paid = StockWrite::parseQty(d.value(K::montantPayer));
        // Only whether any sold quantity is recorded matters here, not how many.
        h.stockApplied = !StockWrite::soldQtysFromCommandeData(d).empty();
        h.paiements = d.value(K::paiements).toArray();
        h.methodes = d.value(K::methodes).toArray();
    } else {
        h.paid = edited.montantPayer;
        // The copy must affect stock, not be a pro-forma, and have at least one line that yields a
        // sold quantity.
        h.stockApplied = edited.affecterStock && !edited.proFormat && !StockWrite::soldQtysFromLignes(edited.lignes).empty();
        h.paiements = edited.paiements;
        for (const QString& m : edited.methodes) h.methodes.push_back(m);
    }
    co_return h;
}

}  // namespace

// The lines are given by the caller, but the wholesale switch and the reduction come from cart_ in
// memory, so both must describe the same cart.
SaleDraft RestaurantSale::orderOf(const QList<Panier>& lines, const RestaurantAssignment& assignment) const {
    SaleDraft order;
    order.kind = SaleDraft::Kind::Restaurant;
    order.shop = shop_;
    for (const Panier& line : lines) {
        // The unit price depends on the quantity and the wholesale switch, so it is worked out per
        // line: 3 at 500 add 1500 to the total.
        const qint64 unit = WholesalePrices::calculerPrixVente(line.conditionnement, line.quantite, line.produit, cart_.venteEnGros());
        order.amounts.total += unit * line.quantite;
        order.items.push_back(SaleDraft::Line{line.id, line.produit, line.quantite, line.conditionnement, line.course, {}});
    }
    order.lines = Panier::groupQuantiteByProduit(lines);
    order.table = {assignment.table, assignment.serveur};
    order.customer = assignment.client;
    // Hand-lowered prices are already in the total: the profit must not take them off again.
    order.discount = {cart_.reduction(), K::sourcePrixModifie};
    return order;
}

// The clock, cart, edited order, customer display and after-sale step are held by reference and
// must outlive this object. The printing and display services are shared, so a running save can
// keep them alive by itself.
RestaurantSale::RestaurantSale(Boutique shop, platform::Clock& clock, CashDevice cash,
                               std::function<SaleWrite(SaleWrite::Committer)> saleWrite, CheckoutPorts checkout,
                               std::shared_ptr<PrintingServices> printing, std::shared_ptr<DisplayServices> displays,
                               SellingCart& cart, SellingEditedOrder& edited, const CustomerDisplayFeed& display,
                               const AfterSaleStep& afterSale, Views views)
    : shop_(std::move(shop)), clock_(clock), cash_(std::move(cash)), saleWrite_(std::move(saleWrite)),
      checkout_(std::move(checkout)), printing_(std::move(printing)), displays_(std::move(displays)), cart_(cart),
      edited_(edited), display_(display), afterSale_(afterSale), views_(std::move(views)) {}

// The flag is lowered before it is released, so gone() answers true even if another owner still
// holds the pointer at that moment.
RestaurantSale::~RestaurantSale() { *alive_ = false; }

bool RestaurantSale::isPriorOpenOrder(const Commande& c) const {
    if (!c.restaurant && !shop_.isHospitality()) return false;
    // A dateOnly of 0 counts as missing; the day is then taken from the full date, in the same
    // integer form as today's.
    const qint64 day = c.dateOnly != 0 ? c.dateOnly : Dates::dateTimeToInt(c.dateCommande);
    if (day == Dates::dateTimeToInt(clock_.now())) return false;
    // A pro-forma counts whatever its credit. Another order needs something left to pay: one from
    // yesterday with 3000 of credit asks where its cash goes, a settled one does not.
    if (c.proFormat) return true;
    return c.credit > 0;
}

QCoro::Task<void> RestaurantSale::save(bool proformat, RestaurantAssignment assignment) {
    const Boutique shop = shop_;
    platform::KeyValueStore& store = cart_.store();  // the cart goes even after the screen
    // Taken before the first wait, so the stored edit can still be cleared when edited_ is out of
    // reach.
    const EditingCommandeSession remembered = edited_.remembered();
    // The kitchen is told after the screen is gone.
    const std::shared_ptr<PrintingServices> printing = printing_;
    const std::shared_ptr<DisplayServices> displays = displays_;
    // A weak pointer does not prolong the flag's life: once it has expired, the object is
    // destroyed and its members must not be touched.
    std::weak_ptr<bool> alive = alive_;
    const std::optional<Commande> edited = edited_.active();
    const bool isEdit = edited && !edited->id.isEmpty();
    const SaleWrite writer = saleWrite_(views_.commitBatch);
    try {
        const QList<Panier> lines = co_await LocalPanier::recupererPanier(store);
        const std::optional<Utilisateur> user = writer.session().user();
        const bool serveur = user && user->isServeur();
        // A server never takes payment here. Their save is an open order whatever proformat says,
        // and it is not marked as a pro-forma either.
        const bool paidKind = !serveur && !proformat;

        Held held;
        if (isEdit) held = co_await readHeld(writer.db(), writer.guard(), *edited);
        const bool holds = isEdit && (held.paid > 0 || held.stockApplied);
        // An order that has already taken money or stock cannot become a pro-forma, and it is
        // refused before anything is written. A server passes this test because their save never
        // sets the pro-forma mark.
        if (holds && !serveur && proformat) {
            views_.errorToast(T(QStringLiteral("error")), T(QStringLiteral("paid_order_not_proforma")));
            co_return;
        }

        SaleDraft order = orderOf(lines, assignment);
        order.proFormat = !serveur && proformat;
        const qint64 total = order.amounts.total;
        // With a total of 8000 and 3000 already paid, an open save keeps 3000 as paid and 5000 as
        // credit, while a paid save has 8000 and 0. If the total drops to 2000, the credit stops
        // at 0 instead of going negative.
        order.paid = paidKind ? total : (holds ? held.paid : 0);
        order.date = writer.clock().now();
        QCoro::Task<QString> numbering = writer.nextOrderNumber(shop);
        order.numero = co_await numbering;
        order.credit.amount = paidKind ? 0 : std::max<qint64>(0, total - (holds ? held.paid : 0));

        if (!paidKind) {
            const Map saved = co_await commitBatch(false, std::move(order), edited, {});
            // Only destruction counts here, not a hidden screen. The static helpers work from the
            // locals, so the cart is still emptied and the kitchen still told; with the object
            // alive, afterOpenOrderSaved also refreshes the screen.
            if (alive.expired()) {
                co_await emptySoldCart(store, remembered);
                co_await sendOpenOrderToKitchen(printing, displays, shop, saved, writer.clock());
                co_return;
            }
            co_await afterOpenOrderSaved(saved);
            co_return;
        }

        QCoro::Task<bool> guard = checkout_.guardSale(shop, false);
        const bool allowed = co_await guard;
        // A refusal ends the save without a message from here and leaves the cart as it was.
        if (!allowed) co_return;
        if (gone(alive)) co_return;
        BatchOptions options;
        if (isEdit && isPriorOpenOrder(*edited)) {
            const auto target = co_await checkout_.askSellingPriorCashTarget(edited->dateCommande);
            // Closing the question without a choice cancels the save; no payment has been asked
            // for yet.
            if (!target || gone(alive)) co_return;
            if (*target == SellingPriorCashTarget::Today) {
                options.moveOrderToToday = true;
            } else {
                options.postCashOnOrderDate = true;
                const std::optional<QString> cashier =
                    edited->caissier.contains(K::id) ? std::optional<QString>(edited->caissier.value(K::id).toString())
                                                     : std::nullopt;
                // The register found is not kept. The lookup stops the save before the customer
                // pays when that day has none; commitBatch passes the day and the cashier to the
                // writer itself.
                const auto caisseId = co_await Caisse::resolveCaisseIdForDate(shop.id, edited->dateCommande.date(), cashier, cash_);
                if (!caisseId) {
                    if (!gone(alive))
                        views_.errorToast(T(QStringLiteral("register_not_found")),
                                          trParams(QStringLiteral("register_not_found_message"),
                                                   {{QStringLiteral("date"),
                                                     Dates::dateFormat(Caisse::isoText(edited->dateCommande))}}));
                    co_return;
                }
                if (gone(alive)) co_return;
            }
        }

        // An edit pays only what is left; an edit that lowers the total refunds the difference
        // in cash without asking for a payment.
        const qint64 due = total - (isEdit ? held.paid : 0);
        // Carries the payments already held along with the order, so that finishPaidSave can add
        // the new one without reading the order again.
        PaidSave save{order, edited, total, options, held.paiements, held.methodes};
        // Shared because finishPaidSave fills it from inside the modal's action and this method
        // reads it after the modal closes. Empty means that the payment was abandoned or the
        // commit failed.
        auto saved = std::make_shared<std::optional<Map>>();
        // For a total of 8000 with 3000 paid, the modal asks for 5000. For 2500 with 3000 paid,
        // due is -500 and the save goes on without a payment entry, as it does when due is 0.
        if (due >= 1) {
            PaymentModalRequest request;
            request.boutiqueId = shop.id;
            request.currency = shop.devise;
            request.amount = due;
            request.title = T(QStringLiteral("order_payment"));
            request.subtitle = T(QStringLiteral("amount_to_pay")) + QStringLiteral(": ") + Money::moneyFormat(Value(due), shop.devise);
            const auto build = checkout_.buildPaiementEntry;
            // Each call hands over a copy of save, so a second try after a failed commit starts
            // from the payments held at first and does not add the failed one twice.
            PaymentAction action = [this, save, saved, build](qint64 amount, QString methode, std::optional<QString> cheque) {
                return finishPaidSave(save, build(amount, methode, cheque), methode, saved);
            };
            // The callable is copied into this coroutine's frame, so it lives as long as the modal
            // it runs, even if checkout_ goes away.
            auto modal = checkout_.showPaymentModal;
            co_await modal(std::move(request), std::move(action));
        } else {
            co_await finishPaidSave(save, std::nullopt, QString(), saved);
        }
        if (*saved && !gone(alive)) {
            CheckoutResult result;
            result.insert(CheckoutResultKeys::commande, **saved);
            // The sale is saved: a failing print step is not a failed save.
            try {
                co_await afterSale_.run(std::move(result));
            } catch (const std::exception& e) {
                qCWarning(lcRestaurantSave) << "after-sale step failed:" << e.what();
            }
        }
    } catch (const std::exception&) {
        // Covers the reads, the questions and the commit of an open order. A failed paid commit
        // was already reported by finishPaidSave, which does not pass it on.
        if (!gone(alive)) views_.errorToast(T(QStringLiteral("error")), T(QStringLiteral("error_saving_order")));
    }
}

// Uses no member, so it can run after the object is gone. The edit is cleared first, so it is gone
// even when emptying the cart throws.
QCoro::Task<void> RestaurantSale::emptySoldCart(platform::KeyValueStore& store, EditingCommandeSession remembered) {
    try {
        // The edit it was goes too: the next opening must not resume a sold order.
        remembered.clear();
        co_await Panier::empty(store);
    } catch (const std::exception& e) {
        qCWarning(lcRestaurantSave) << "cart of a saved sale not emptied:" << e.what();
    }
}

// A failed commit ends this normally, not with an exception; the caller learns the outcome from
// saved alone.
QCoro::Task<void> RestaurantSale::finishPaidSave(PaidSave save, std::optional<Map> entry, QString methode,
                                                   std::shared_ptr<std::optional<Map>> saved) {
    std::weak_ptr<bool> alive = alive_;
    const CustomerDisplayFeed display = display_;  // the customer is thanked after the screen is gone
    platform::KeyValueStore& store = cart_.store();
    const EditingCommandeSession remembered = edited_.remembered();
    SaleDraft order = save.order;
    Map committed;
    try {
        Array paiements = save.paiements;
        Array methodes = save.methodes;
        if (entry) {
            // Both answers to the cash question mark the payment as belonging to an earlier day
            // and keep the order's first date. Without a new payment there is no entry to mark.
            if (save.options.moveOrderToToday || save.options.postCashOnOrderDate) {
                entry->insert(QStringLiteral("jour_anterieur"), true);
                entry->insert(QStringLiteral("date_origine"), save.edited->dateCommande);
            }
            // The two arrays grow together, one method for each payment added.
            paiements.push_back(*entry);
            methodes.push_back(methode);
        }
        // The new payment joins those the order already holds; together they pay the total.
        order.payments = {paiements, methodes};
        order.paid = save.total;
        // Passing true makes this commit move the stock and post the cash. The order goes in as a
        // copy because it is still read below.
        committed = co_await commitBatch(true, order, save.edited, save.options);
    } catch (const std::exception&) {
        // Nothing was saved: the cart stays for another try.
        if (!alive.expired()) views_.errorToast(T(QStringLiteral("error")), T(QStringLiteral("error_saving_order")));
        // saved stays empty, which keeps save() from running the after-sale step.
        co_return;
    }
    // Saved from here on: what follows may fail, the sale is still reported saved and its cart goes.
    *saved = committed;
    display.thankYou(save.total, order.numero);
    co_await emptySoldCart(store, remembered);
    if (alive.expired()) co_return;
    // Dismissed only after the check above, since edited_ may not be used once the object is gone.
    edited_.dismiss();
    co_await readBackAfterSale(alive, false);
}

QCoro::Task<void> RestaurantSale::readBackAfterSale(std::weak_ptr<bool> alive, bool publish) {
    QList<Panier> left;
    try {
        // The store is read again instead of assuming an empty cart: if emptying it failed, the
        // lines that remain are shown. If this read fails too, the cart shows as empty.
        left = co_await LocalPanier::recupererPanier(cart_.store());
    } catch (const std::exception& e) {
        qCWarning(lcRestaurantSave) << "cart not read back after a sale:" << e.what();
    }
    if (alive.expired()) co_return;
    // Without publish the customer display keeps its thank-you: the emptied cart is not shown.
    if (publish) cart_.setLines(std::move(left));
    else cart_.setLinesAfterSale(std::move(left));
}

QCoro::Task<void> RestaurantSale::afterOpenOrderSaved(Map commande) {
    std::weak_ptr<bool> alive = alive_;
    const Boutique shop = shop_;
    platform::Clock& clock = clock_;  // outlives the screen
    // The kitchen is told after the screen is gone.
    const std::shared_ptr<PrintingServices> printing = printing_;
    const std::shared_ptr<DisplayServices> displays = displays_;
    co_await emptySoldCart(cart_.store(), edited_.remembered());
    if (!alive.expired()) {
        edited_.dismiss();
        // There is no thank-you to keep for an open order, so the emptied cart goes to the
        // customer display. This call waits too, hence the second check before the toast.
        co_await readBackAfterSale(alive, true);
        if (!alive.expired())
            views_.successToast(T(QStringLiteral("operation_successful")), T(QStringLiteral("order_saved_success")));
    }
    // Outside the block above on purpose: the kitchen is told whether or not the screen is still
    // there.
    co_await sendOpenOrderToKitchen(printing, displays, shop, commande, clock);
}

QCoro::Task<void> RestaurantSale::sendOpenOrderToKitchen(std::shared_ptr<PrintingServices> printing,
                                                         std::shared_ptr<DisplayServices> displays, Boutique shop,
                                                         Map commande, const platform::Clock& clock) {
    try {
        // Rebuilt from the map the commit returned, so the kitchen gets the order as saved and not
        // the cart it came from.
        const Commande order = Commande::fromJson(commande.value(K::id).toString(), commande, clock);
        co_await printing->printKitchenOnDraft(shop, order);
        // Skipped when printing throws, but commitBatch has already tried to feed this display
        // with the same order.
        displays->syncFromCommande(shop, order);
    } catch (const std::exception& e) {
        // kitchen printing and the second display never fail the save
        qCWarning(lcRestaurantSave) << "open order not sent to the kitchen:" << e.what();
    }
}
