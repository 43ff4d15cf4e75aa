#pragma once

#include "orders/commande.h"

#include <QString>

#include <optional>

// Telling an online-shop order, its delivery and its cashier, as the tickets print them and
// the order screens show them.
namespace StorefrontFulfillment {
inline const QString livraisonMode = QStringLiteral("livraison");

// "vitrine" true, "source" "storefront", or a customer map with "vitrine" true.
bool isStorefrontCommande(const Commande& commande);
// An online order to be delivered: the customer's "mode_retrait" is "livraison", else, without
// one, the order follows its delivery ("suivre_livraison").
bool isStorefrontDelivery(const Commande& commande);
// An online order that is no delivery.
bool isStorefrontPickup(const Commande& commande);
// "livreur_id" or "livreur_nom" is not blank.
bool commandeHasAssignedLivreur(const Commande& commande);
// An online delivery without a delivery person, offered and waiting for one.
bool commandeAwaitingLivreur(const Commande& commande);
// The delivery person's trimmed name, " · " and the phone when there is one; none without a
// delivery person. Assigned without a name, the phone alone.
std::optional<QString> commandeLivreurDisplay(const Commande& commande);
// The cashier's trimmed name; "not_defined" translated for the storefront or no cashier.
QString commandeCashierLabel(const Commande& commande);
}  // namespace StorefrontFulfillment
