/*
 * Resolves the edited order: the dismissed flag hides opened_, which dismiss() itself leaves in
 * place.
 */
#include "selling/selling_edited_order.h"

std::optional<Commande> SellingEditedOrder::active() const {
    if (dismissed_) return std::nullopt;
    if (opened_) return opened_;
    return restored_;
}

void SellingEditedOrder::dismiss() {
    dismissed_ = true;
    remembered_.clear();
    restored_.reset();
}
