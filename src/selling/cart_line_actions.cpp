/*
 * Turns the plus, minus, keypad and course controls of one cart line into calls on the selling
 * controller. The quantity actions rebuild the product from the map stored in the line and pass
 * it, with the line's packaging, to addOrRemoveItemInCart. The course goes another way: it is
 * written to the local cart, which the controller then reloads.
 */
#include "selling/cart_line_actions.h"

#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "orders/local_panier.h"
#include "selling/selling_controller.h"
#include "selling/selling_neighbours.h"

namespace {

Produit produitOf(const Panier& line) {
    return Produit::fromJson(line.produit.value(ProduitKeys::id).toString(), line.produit);
}
}  // namespace

CartLineActions::CartLineActions(SellingController& controller, ErrorToast errorToast)
    : controller_(controller), errorToast_(std::move(errorToast)) {}

QCoro::Task<void> CartLineActions::plus(Panier line) {
    auto task = controller_.addOrRemoveItemInCart(produitOf(line), line.conditionnement);
    co_await task;
}

// All three conditions must hold: a single line, one unit on it and an active order. With two
// units left, minus still goes through and leaves one.
bool CartLineActions::minusRefused(const Panier& line) const {
    return controller_.panier().size() == 1 && line.quantite == 1 && controller_.activeCommande().has_value();
}

QCoro::Task<void> CartLineActions::minus(Panier line) {
    if (minusRefused(line)) {
        if (errorToast_) errorToast_(T("empty_cart"), T("cannot_empty_cart_for_update"));
        co_return;
    }
    SellingController::CartChange change;
    change.add = false;
    auto task = controller_.addOrRemoveItemInCart(produitOf(line), line.conditionnement, change);
    co_await task;
}

QCoro::Task<void> CartLineActions::typeQuantity(Panier line) {
    auto ask = controller_.neighbours().checkout.keyPad(T("edit_quantity"), false, controller_.boutique().devise);
    const qint64 typed = co_await ask;
    // Zero or a negative number stops here, so the keypad cannot be used to remove the line.
    if (typed <= 0) co_return;
    SellingController::CartChange change;
    change.quantite = typed;
    // Marks the number as the new quantity and not an addition: 5 typed on a line of 3 is meant to
    // give 5, not 8.
    change.reset = true;
    auto task = controller_.addOrRemoveItemInCart(produitOf(line), line.conditionnement, change);
    co_await task;
}

QCoro::Task<void> CartLineActions::cycleCourse(Panier line) {
    auto write = LocalPanier::updatePanierCourse(controller_.context().store, nextCourse(line.course), line.id);
    // The write must finish before the reload, or the cart could be read back with the old course.
    co_await write;
    auto reload = controller_.loadPanier();
    co_await reload;
}
