#pragma once

#include "docdb/value.h"
#include "orders/commande.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of a cargo shop's orders: shipment statuses, weight-priced lines, the list
// reference, and the SMS to the customer or the recipient. Nothing here throws on missing
// data; the send functions answer false instead and never write the order.
struct SessionServices;

namespace BoutiqueCargo {

inline const QString enAttente = QStringLiteral("en_attente");
inline const QString enTransit = QStringLiteral("en_transit");
inline const QString enDouane = QStringLiteral("en_douane");
inline const QString livre = QStringLiteral("livre");
inline const QString annule = QStringLiteral("annule");
// In the order pickers list them.
const QStringList& statuts();

bool isCargoBoutique(const Boutique& shop);
bool allowsFreeInvoiceBoutique(const Boutique& shop);
// Any other value, none included, is labelled as waiting.
QString statutExpeditionLabel(const std::optional<QString>& statut);
// "status" (delivered) true exactly when "statut_expedition" is "livre".
docdb::Map syncLegacyStatus(docdb::Map order);
// The whole line: the whole part of "prix_vente" × the quantity (rounded half away from
// zero when priced by weight).
qint64 calculerMontantLigneCargo(const docdb::Map& produit, qint64 quantite);
docdb::Map cargoFieldsForNewCommande(const std::optional<QString>& paysProvenance,
                                     const std::optional<QString>& referenceSuivi,
                                     const std::optional<QString>& statut,
                                     std::optional<double> poidsTotalKg = std::nullopt);
QString cargoCommandeListReference(const QString& numero, const std::optional<QString>& referenceSuivi);

// The shop's own SMS account: "sid" present, "token" and "sender_name" not blank. Embedded
// shop copies never hold the token.
bool boutiqueSmsApiReady(const Boutique& shop);
bool boutiqueSmsConfigured(const Boutique& shop);
std::optional<QString> clientPhoneForSms(const std::optional<docdb::Map>& client);
std::optional<QString> clientPhoneForExpeditionSms(const std::optional<docdb::Map>& client);

QString defaultExpeditionStatusSmsTemplate();
QString expeditionStatusSmsTemplate(const Boutique& shop);
QString buildExpeditionStatusSmsMessage(const Boutique& shop, const Commande& commande, const QString& statut);
bool expeditionSmsSentForCurrentStatus(const Commande& commande);

// The shop's own document, secrets included; none when it is missing or cannot be read.
QCoro::Task<std::optional<Boutique>> loadShopForSms(docdb::Database db, WriteGuardService& guard, QString id);
// Both read the shop's own document (secrets included) before they test and send; true
// only when the SMS was accepted.
QCoro::Task<bool> sendExpeditionStatusSms(const SessionServices& session, Boutique shop, Commande commande, QString statut);
QCoro::Task<bool> sendOrderSmsToClient(const SessionServices& session, Boutique shop, Commande commande);

}  // namespace BoutiqueCargo
