/*
 * Reads an order's stored fields to tell whether it came from the online shop, whether it is
 * delivered or collected, and who delivers and cashes it, then words its fulfilment status and the
 * text message about it. The tests build on one another: delivery checks the online origin first,
 * pick-up is what remains of the online orders, and waiting for a delivery person needs a delivery
 * with nobody assigned. The message draws its template, label and link from the functions above
 * it, and the sending coroutine is the one step that touches the database and the SMS account.
 */
#include "printing/tickets/storefront_fulfillment.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/record_fields.h"
#include "foundation/storefront_urls.h"
#include "orders/boutique_cargo.h"
#include "orders/client_keys.h"
#include "orders/commande_keys.h"
#include "session/boutique_keys.h"
#include "session/session_services.h"
#include "session/sms_message.h"
#include "session/utilisateur_keys.h"

namespace StorefrontFulfillment {

namespace {
// A missing key or a value without a text form reads as empty, so the placeholder it fills
// disappears from the message instead of staying in it.
QString mapText(const docdb::Map& m, const QString& key) {
    return records::textForm(m.value(key)).value_or(QString());
}
}  // namespace

const QStringList& statuts() {
    static const QStringList all = {enAttente, enPreparation, enLivraison, livre, annulee};
    return all;
}

bool isStorefrontCommande(const Commande& commande) {
    if (commande.vitrine || commande.source == CommandeKeys::sourceStorefront) return true;
    return commande.client && records::isExactlyTrue(*commande.client, ClientKeys::vitrine);
}

bool isStorefrontDelivery(const Commande& commande) {
    if (!isStorefrontCommande(commande)) return false;
    // Only the two known modes decide; a stray word must not turn a tracked delivery into a pick-up.
    const QString mode = commande.client
                             ? records::textForm(commande.client->value(ClientKeys::modeRetrait)).value_or(QString()).trimmed().toLower()
                             : QString();
    // The mode was trimmed and lowercased, so " Livraison " is a delivery even when
    // suivreLivraison is false, and "magasin" a pick-up even when it is true. An empty or unknown
    // word falls through to the flag.
    if (mode == livraisonMode) return true;
    if (mode == magasinMode) return false;
    return commande.suivreLivraison;
}

// For an online order exactly one of delivery and pick-up holds; for a counter order both are
// false, so a false here does not mean a delivery.
bool isStorefrontPickup(const Commande& commande) { return isStorefrontCommande(commande) && !isStorefrontDelivery(commande); }

// A phone number alone does not count as an assignment: it takes an id or a name that is not
// blank.
bool commandeHasAssignedLivreur(const Commande& commande) {
    return !commande.livreurId.value_or(QString()).trimmed().isEmpty() || !commande.livreurNom.value_or(QString()).trimmed().isEmpty();
}

bool commandeAwaitingLivreur(const Commande& commande) {
    // The waiting flag is not enough by itself: one left on an order that has a delivery person,
    // or on a pick-up, is ignored.
    return isStorefrontDelivery(commande) && !commandeHasAssignedLivreur(commande) && commande.livraisonEnAttenteLivreur;
}

std::optional<QString> commandeLivreurDisplay(const Commande& commande) {
    if (!commandeHasAssignedLivreur(commande)) return std::nullopt;
    const QString nom = commande.livreurNom.value_or(QString()).trimmed();
    const QString phone = commande.livreurTelephone.value_or(QString()).trimmed();
    // An order assigned by id alone, with neither name nor phone, returns an empty text here and
    // not nullopt, so a set result can still be blank.
    if (nom.isEmpty()) return phone;
    if (phone.isEmpty()) return nom;
    return nom + QStringLiteral(" · ") + phone;
}

QString commandeCashierLabel(const Commande& commande) {
    const docdb::Map& c = commande.caissier;
    const QString id = records::textForm(c.value(UtilisateurKeys::id)).value_or(QString());
    const QString nom = records::textForm(c.value(UtilisateurKeys::nom)).value_or(QString()).trimmed();
    // Either mark of the site is enough: the id "storefront" under any name, or the name "Site
    // web" under any id. The id is compared as stored, the name after trimming.
    if (c.isEmpty() || id.isEmpty() || id == QLatin1String("storefront") || nom == QLatin1String("Site web") || nom.isEmpty())
        return AppTranslations::tr(QStringLiteral("not_defined"));
    return nom;
}

QString storefrontFulfillmentLabel(const std::optional<QString>& statut, bool pickup) {
    const QString s = statut.value_or(QString());
    // The waiting key is the starting value, and a missing or unknown status keeps it. One stored
    // status serves both wordings: enLivraison reads as ready for a pick-up and as under way for a
    // delivery, while preparing and cancelled have a single wording.
    const char* key = pickup ? "storefront_status_pickup_waiting" : "storefront_status_delivery_waiting";
    if (s == enPreparation) key = "storefront_status_preparing";
    else if (s == enLivraison) key = pickup ? "storefront_status_ready_pickup" : "storefront_status_delivering";
    else if (s == livre) key = pickup ? "storefront_status_picked_up" : "storefront_status_delivered";
    else if (s == annulee) key = "storefront_status_cancelled";
    return AppTranslations::tr(QString::fromLatin1(key));
}

bool storefrontFulfillmentSmsSentForCurrentStatus(const Commande& commande) {
    // An absent or empty mark is ruled out before the comparison, so an order whose current status
    // is empty too does not pass for texted. Once the status moves on the two differ, and the new
    // status counts as not yet texted.
    return commande.smsFulfillmentStatut && !commande.smsFulfillmentStatut->isEmpty() &&
           commande.smsFulfillmentStatut == commande.statutFulfillment;
}

docdb::Map syncStorefrontLegacyStatus(docdb::Map patch) {
    // The flag is written in both directions: a patch without a fulfilment status gets false, so
    // pass only patches that carry one.
    patch.insert(CommandeKeys::status, patch.value(CommandeKeys::statutFulfillment) == docdb::Value(livre));
    return patch;
}

QString storefrontFulfillmentSmsTemplate(const Boutique& shop) {
    // A template of spaces trims to nothing and counts as none, here and for the shipment template
    // below.
    const QString own = shop.siteWeb.smsTemplates.fulfillment.value_or(QString()).trimmed();
    if (!own.isEmpty()) return own;
    const QString expedition = shop.modeleMessageExpedition.value_or(QString()).trimmed();
    if (!expedition.isEmpty()) return expedition;
    return AppTranslations::tr(QStringLiteral("storefront_sms_fulfillment_template"));
}

QString storefrontTrackingLinkForSms(const Boutique& shop, const Commande& commande) {
    const QString token = commande.storefrontTrackingToken.value_or(QString()).trimmed();
    // Only on the shop's own live domain: the default host's page is not texted.
    const QString domain = shop.siteWeb.customDomainForSite();
    // Built from the shop's present domain and slug, so it goes before any link stored on the
    // order. Without a domain or a token the stored links are tried, a blank short one giving way
    // to the long one.
    if (!domain.isEmpty() && !token.isEmpty())
        return StorefrontService::publicTrackingUrl(QString(), shop.siteWeb.slugParDefaut(shop.nom), token, domain);
    if (commande.storefrontTrackingShortUrl && !commande.storefrontTrackingShortUrl->trimmed().isEmpty())
        return commande.storefrontTrackingShortUrl->trimmed();
    return commande.storefrontTrackingUrl.value_or(QString()).trimmed();
}

QString buildStorefrontFulfillmentSmsMessage(const Boutique& shop, const Commande& commande, const QString& statut) {
    QString text = storefrontFulfillmentSmsTemplate(shop);
    text.replace(QStringLiteral("$client"), commande.client ? mapText(*commande.client, ClientKeys::nom) : QString());
    text.replace(QStringLiteral("$boutique"), shop.nom);
    // The label comes from the status passed in and not from the order's own field, so the text
    // can be worded for a status the order does not hold yet; the order decides just the pick-up
    // or delivery wording.
    text.replace(QStringLiteral("$statut"), storefrontFulfillmentLabel(statut, isStorefrontPickup(commande)));
    text.replace(QStringLiteral("$numero"), commande.numeroCommande);
    // Each placeholder is replaced wherever its letters occur, so a new one that begins with an
    // existing name, such as "$lienCourt", has to be replaced before the shorter "$lien".
    text.replace(QStringLiteral("$lien"), storefrontTrackingLinkForSms(shop, commande));
    text.replace(QStringLiteral("$montant"), Money::moneyFormat(docdb::Value(commande.montantTotal), shop.devise));
    return text;
}

// The shop, order and status are taken by value because the coroutine still needs them after it
// suspends; the session is a reference and must outlive the task.
QCoro::Task<bool> sendStorefrontFulfillmentSms(const SessionServices& session, Boutique shop, Commande commande, QString statut) {
    const auto phone = BoutiqueCargo::clientPhoneForSms(commande.client);
    if (!phone) co_return false;
    // Of the shop passed in only the id is used: the template, currency and sending account come
    // from the document read here. An order without a usable phone has already ended above, before
    // any read.
    const std::optional<Boutique> own = co_await BoutiqueCargo::loadShopForSms(session.db, session.guard, shop.id);
    if (!own || !BoutiqueCargo::boutiqueSmsApiReady(*own)) co_return false;
    const QString message = buildStorefrontFulfillmentSmsMessage(*own, commande, statut);
    co_return co_await sendStatusFromShopAccount(session, *phone, message, *own);
}

}  // namespace StorefrontFulfillment
