#pragma once

#include "docdb/value.h"
#include "orders/commande.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// Telling an online-shop order, its delivery and its cashier, as the tickets print them and
// the order screens show them.
struct SessionServices;

namespace StorefrontFulfillment {
inline const QString livraisonMode = QStringLiteral("livraison");
inline const QString magasinMode = QStringLiteral("magasin");

inline const QString enAttente = QStringLiteral("en_attente");
inline const QString enPreparation = QStringLiteral("en_preparation");
inline const QString enLivraison = QStringLiteral("en_livraison");
inline const QString livre = QStringLiteral("livre");
inline const QString annulee = QStringLiteral("annulee");
// The fulfilment statuses in the order the status dialog offers them.
const QStringList& statuts();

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

// The translated label of a fulfilment status in pick-up or delivery wording; a missing or
// unknown status reads as waiting.
QString storefrontFulfillmentLabel(const std::optional<QString>& statut, bool pickup);
// "sms_fulfillment_statut" set and exactly the current "statut_fulfillment".
bool storefrontFulfillmentSmsSentForCurrentStatus(const Commande& commande);
// "status" (delivered) true exactly when the patch's "statut_fulfillment" is "livre".
docdb::Map syncStorefrontLegacyStatus(docdb::Map patch);

// The storefront's own "fulfillment" template, else the shipment template, else the default.
QString storefrontFulfillmentSmsTemplate(const Boutique& shop);
// The tracking page on the shop's live custom domain when the order has a token, else the
// stored short or long link; empty without any.
QString storefrontTrackingLinkForSms(const Boutique& shop, const Commande& commande);
QString buildStorefrontFulfillmentSmsMessage(const Boutique& shop, const Commande& commande, const QString& statut);
// Reads the shop's own document before it tests and sends, as the cargo and pressing texts do;
// true only when the text was accepted.
QCoro::Task<bool> sendStorefrontFulfillmentSms(const SessionServices& session, Boutique shop, Commande commande, QString statut);
}  // namespace StorefrontFulfillment
