/*
 * Decides how the selling screen is split and which order buttons it offers. A window width
 * becomes an arrangement and then shares; separately, the user's role and the kind of shop become
 * a primary and a secondary button. An absent user counts as neither role and gets the ordinary
 * buttons.
 */
#include "selling/selling_screen_layout.h"

#include "foundation/device_helpers.h"
#include "orders/boutique_pressing.h"

namespace SellingScreenLayout {

Arrangement arrangementFor(double width) {
    switch (dorvikDeviceType(width)) {
    case DeviceType::desktop: return Arrangement::desktop;
    case DeviceType::tablet: return Arrangement::tablet;
    case DeviceType::mobile: break;
    }
    return Arrangement::mobile;
}

// Shares are relative to their sum: on desktop the catalogue takes 6 of 9, about 67%, and on
// tablet 7 of 10, or 70%.
Shares sharesFor(Arrangement a) {
    switch (a) {
    case Arrangement::desktop: return {6, 3};
    case Arrangement::tablet: return {7, 3};
    case Arrangement::mobile: break;
    }
    return {};
}

// The shop's kind outranks the role: a "Commerciale" in a hospitality shop gets "save", not
// "order_form".
QString secondaryKey(const std::optional<Utilisateur>& user, const Boutique& shop) {
    if (shop.isHospitality()) return QStringLiteral("save");
    if (BoutiquePressing::isPressingBoutique(shop)) return QStringLiteral("pressing_deposit_ticket");
    if (user && user->isCommerciale()) return QStringLiteral("order_form");
    return QStringLiteral("proforma");
}

OrderButtons cartButtons(const std::optional<Utilisateur>& user, const Boutique& shop) {
    OrderButtons out;
    if (user && user->isServeur()) {
        out.primary = OrderButton{QStringLiteral("save"), true};
        return out;
    }
    if (!(user && user->isCommerciale())) out.primary = OrderButton{QStringLiteral("pay"), false};
    out.secondary = OrderButton{secondaryKey(user, shop), true};
    return out;
}

OrderButtons mobileButtons(const std::optional<Utilisateur>& user, const Boutique& shop) {
    OrderButtons out;
    if (user && user->isServeur()) {
        out.primary = OrderButton{QStringLiteral("save"), true};
        return out;
    }
    if (user && user->isCommerciale()) {
        out.primary = OrderButton{secondaryKey(user, shop), true};
        return out;
    }
    out.primary = OrderButton{QStringLiteral("pay"), false, false};
    // Ends in "proforma_invoice" where secondaryKey() gives "proforma", and that label alone is
    // not upper-cased below.
    const QString second = shop.isHospitality()                               ? QStringLiteral("save")
                           : BoutiquePressing::isPressingBoutique(shop) ? QStringLiteral("pressing_deposit_ticket")
                                                                              : QStringLiteral("proforma_invoice");
    out.secondary = OrderButton{second, true, second != QLatin1String("proforma_invoice")};
    return out;
}

}  // namespace SellingScreenLayout
