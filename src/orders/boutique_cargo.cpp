/*
 * Computes what is specific to a cargo shop's orders: shipment fields, line amounts, the reference
 * shown in lists and the texts sent to customers. Most functions are plain calculations over a
 * shop, an order or a map, and keep no state. The two send functions tie them together: pick a
 * phone number, load the shop's own document, check its SMS settings, then hand over to the
 * session's SMS senders. A failed step ends the send with false, so callers see no difference
 * between a missing number and an unconfigured shop.
 */
#include "orders/boutique_cargo.h"

#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/record_fields.h"
#include "orders/client_keys.h"
#include "orders/commande_readings.h"
#include "session/session_services.h"
#include "session/sms_message.h"

#include <cmath>

namespace K = CommandeKeys;
using docdb::Map;
using docdb::Value;

namespace BoutiqueCargo {

namespace {

// None, an empty string and spaces alone all count as blank, so optional settings need no separate
// tests.
bool blank(const std::optional<QString>& text) { return !text || text->trimmed().isEmpty(); }

// The order of the keys is the order of preference: the first one holding non-blank text wins and
// comes back trimmed. The number's format is not checked here.
std::optional<QString> firstPhone(const std::optional<Map>& client, const QStringList& keys) {
    if (!client) return std::nullopt;
    for (const QString& key : keys) {
        const QString phone = OrderReadings::looseText(*client, key).value_or(QString()).trimmed();
        if (!phone.isEmpty()) return phone;
    }
    return std::nullopt;
}

}  // namespace

// A shop that fails to load becomes "none", so the send functions can answer false instead of
// throwing. The id is taken by value because the coroutine may outlive the caller's string.
QCoro::Task<std::optional<Boutique>> loadShopForSms(docdb::Database db, WriteGuardService& guard, QString id) {
    try {
        co_return co_await Boutique::loadWithSecrets(db, guard, id);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

const QStringList& statuts() {
    static const QStringList all = {enAttente, enTransit, enDouane, livre, annule};
    return all;
}

bool isCargoBoutique(const Boutique& shop) { return shop.boutiqueType() == BoutiqueType::entrepriseCargo; }

bool allowsFreeInvoiceBoutique(const Boutique& shop) { return shop.factureLibre || isCargoBoutique(shop); }

// An empty optional equals none of the constants, so it falls through to the last line like an
// unknown status.
QString statutExpeditionLabel(const std::optional<QString>& statut) {
    if (statut == enTransit) return tr(QStringLiteral("cargo_status_en_transit"));
    if (statut == enDouane) return tr(QStringLiteral("cargo_status_en_douane"));
    if (statut == livre) return tr(QStringLiteral("cargo_status_livre"));
    if (statut == annule) return tr(QStringLiteral("cargo_status_annule"));
    return tr(QStringLiteral("cargo_status_en_attente"));
}

// Works on its own copy and overwrites any "status" already there. A map without a shipment status
// gets false, since a missing value never equals "livre".
Map syncLegacyStatus(Map order) {
    order.insert(K::status, order.value(K::statutExpedition) == Value(livre));
    return order;
}

qint64 calculerMontantLigneCargo(const Map& produit, qint64 quantite) {
    const Value prix = produit.value(ProduitKeys::prixVente);
    // A missing, non-numeric, infinite or NaN price counts as 0, so the line amounts to 0. A price
    // of 1500.75 for 3 units gives 1500 × 3 = 4500.
    const qint64 price = prix.isNumber() && std::isfinite(prix.toDouble()) ? prix.toInt() : 0;
    if (produit.value(ProduitKeys::tarifAuPoids) == Value(true))
        return Money::roundHalfAwayFromZero(double(price) * double(quantite));
    return price * quantite;
}

// Absent values are stored as explicit nulls, so the keys are present in every new order. Without
// a status the order starts as "en_attente" and the sync sets "status" to false; with "livre" it
// becomes true.
Map cargoFieldsForNewCommande(const std::optional<QString>& paysProvenance, const std::optional<QString>& referenceSuivi,
                              const std::optional<QString>& statut, std::optional<double> poidsTotalKg) {
    Map m{{K::paysProvenance, records::nullable(paysProvenance)},
          {K::paysDestination, Value()},
          {K::referenceSuivi, records::nullable(referenceSuivi)},
          {K::poidsTotalKg, poidsTotalKg ? Value(*poidsTotalKg) : Value()},
          {K::statutExpedition, statut.value_or(enAttente)}};
    return syncLegacyStatus(std::move(m));
}

// Number "N1" with reference " TRK9 " gives "TRK9"; with a blank reference it gives "N1".
QString cargoCommandeListReference(const QString& numero, const std::optional<QString>& referenceSuivi) {
    return blank(referenceSuivi) ? numero : referenceSuivi->trimmed();
}

bool boutiqueSmsApiReady(const Boutique& shop) {
    return shop.sid.has_value() && shop.smsTokenSet() && !blank(shop.senderName);
}

// Receipts also need the shop's own purchase template. Shipment texts do not, because
// expeditionStatusSmsTemplate falls back to a translated default.
bool boutiqueSmsConfigured(const Boutique& shop) { return boutiqueSmsApiReady(shop) && !blank(shop.modeleMessageAchat); }

std::optional<QString> clientPhoneForSms(const std::optional<Map>& client) {
    return firstPhone(client, {ClientKeys::telephone, ClientKeys::telephoneDestinataire});
}

// The recipient comes first here, the client second: the reverse of clientPhoneForSms, as shipment
// news concerns whoever receives the parcel.
std::optional<QString> clientPhoneForExpeditionSms(const std::optional<Map>& client) {
    return firstPhone(client, {ClientKeys::telephoneDestinataire, ClientKeys::telephone});
}

QString defaultExpeditionStatusSmsTemplate() { return tr(QStringLiteral("cargo_sms_expedition_template")); }

QString expeditionStatusSmsTemplate(const Boutique& shop) {
    return blank(shop.modeleMessageExpedition) ? defaultExpeditionStatusSmsTemplate() : shop.modeleMessageExpedition->trimmed();
}

// The label comes from the statut argument, not from the order's stored status, so a text can be
// built for a status the given order does not carry yet. Without a client the name stays empty.
QString buildExpeditionStatusSmsMessage(const Boutique& shop, const Commande& commande, const QString& statut) {
    QString name;
    if (commande.client) {
        const QString recipient =
            OrderReadings::looseText(*commande.client, ClientKeys::nomDestinataire).value_or(QString()).trimmed();
        name = recipient.isEmpty() ? commande.clientName() : recipient;
    }
    QString text = expeditionStatusSmsTemplate(shop);
    text.replace(QStringLiteral("$client"), name);
    text.replace(QStringLiteral("$boutique"), shop.nom);
    text.replace(QStringLiteral("$statut"), statutExpeditionLabel(statut));
    text.replace(QStringLiteral("$reference"), cargoCommandeListReference(commande.numeroCommande, commande.referenceSuivi));
    text.replace(QStringLiteral("$numero"), commande.numeroCommande);
    text.replace(QStringLiteral("$montant"), Money::moneyFormat(Value(commande.montantTotal), shop.devise));
    return text;
}

// The blank test matters: two unset statuses would compare equal and an order never texted would
// read as sent. After a move from "en_transit" to "en_douane" the stored values differ, so the
// answer is false again.
bool expeditionSmsSentForCurrentStatus(const Commande& commande) {
    return !blank(commande.smsExpeditionStatut) && commande.smsExpeditionStatut == commande.statutExpedition;
}

// The phone is tested first, which spares a document read when there is nobody to text. From the
// shop argument only the id is used; settings and token come from the loaded document. The session
// is held by reference and must outlive the task.
QCoro::Task<bool> sendExpeditionStatusSms(const SessionServices& session, Boutique shop, Commande commande, QString statut) {
    const auto phone = clientPhoneForExpeditionSms(commande.client);
    if (!phone) co_return false;
    const std::optional<Boutique> own = co_await loadShopForSms(session.db, session.guard, shop.id);
    if (!own || !boutiqueSmsApiReady(*own)) co_return false;
    const QString message = buildExpeditionStatusSmsMessage(*own, commande, statut);
    co_return co_await sendStatusFromShopAccount(session, *phone, message, *own);
}

QCoro::Task<bool> sendOrderSmsToClient(const SessionServices& session, Boutique shop, Commande commande) {
    const auto phone = clientPhoneForSms(commande.client);
    if (!phone) co_return false;
    const std::optional<Boutique> own = co_await loadShopForSms(session.db, session.guard, shop.id);
    if (!own || !boutiqueSmsConfigured(*own)) co_return false;
    co_return co_await sendMessage(session, SmsPurposes::receipt, *phone, QString(), *own, commande.toJson());
}

}  // namespace BoutiqueCargo
