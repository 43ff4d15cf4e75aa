#pragma once

#include "orders/commande.h"

#include <QString>

// Telling an online-shop order and naming its cashier, as the tickets print them.
namespace StorefrontFulfillment {
// "vitrine" true, "source" "storefront", or a customer map with "vitrine" true.
bool isStorefrontCommande(const Commande& commande);
// The cashier's trimmed name; "not_defined" translated for the storefront or no cashier.
QString commandeCashierLabel(const Commande& commande);
}  // namespace StorefrontFulfillment
