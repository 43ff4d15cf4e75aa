#include "order_management/storefront_livraison_admin.h"

#include "docdb/database.h"
#include "foundation/app_translations.h"
#include "foundation/sms_phone.h"
#include "orders/boutique_cargo.h"
#include "orders/commande_keys.h"
#include "printing/tickets/storefront_fulfillment.h"

#include <sodium.h>

#include <memory>

namespace K = CommandeKeys;

namespace Tags {
const QString assign = QStringLiteral("storefront.assignLivreur");
const QString dispatch = QStringLiteral("storefront.dispatchToAll");
}  // namespace Tags
using docdb::Map;
using docdb::Value;

namespace StorefrontLivraisonAdmin {

namespace {

const QString enLivraison = QStringLiteral("en_livraison");
const QString livre = QStringLiteral("livre");
const QString pending = QStringLiteral("pending");
const QString expired = QStringLiteral("expired");

docdb::CollectionReference commandes(const docdb::Database& db) { return db.collection(K::collection); }
docdb::CollectionReference offres(const docdb::Database& db) { return db.collection(offresCollection); }

QString link(const QString& configured, const char* path, const QString& token) {
    const QString host = configured.trimmed();
    if (host.isEmpty() || token.isEmpty()) return {};
    return QStringLiteral("https://%1/%2/%3").arg(host, QString::fromLatin1(path), token);
}

bool delivered(const Commande& c) { return c.statutFulfillment.value_or(QString()) == livre; }

QString heldBy(const Commande& c) { return c.livreurId.value_or(QString()).trimmed(); }

// The order's pending offers, read by the shop and the order so that the shared server's
// rule for "livraison_offres" admits the query.
QCoro::Task<std::vector<QString>> pendingOffers(docdb::Database db, QString boutiqueId, QString commandeId) {
    const docdb::QuerySnapshot snap = co_await offres(db)
                                          .whereEqualTo(QStringLiteral("boutique_id"), boutiqueId)
                                          .whereEqualTo(QStringLiteral("commande_id"), commandeId)
                                          .get();
    std::vector<QString> ids;
    for (const docdb::DocumentSnapshot& d : snap.docs())
        if (d.data().value(QStringLiteral("statut")) == Value(pending)) ids.push_back(d.id());
    co_return ids;
}

Map expiry() { return Map{{QStringLiteral("statut"), expired}, {QStringLiteral("expired_at"), docdb::FieldValue::serverTimestamp()}}; }

QString smsText(const char* key, const Boutique& shop, const Commande& order, const QString& url) {
    return trParams(QString::fromLatin1(key),
                    {{QStringLiteral("boutique"), shop.nom}, {QStringLiteral("numero"), order.numeroCommande}, {QStringLiteral("lien"), url}});
}

}  // namespace

Texter defaultTexter(const SessionServices* session) {
    return [session](QString phone, QString message, Boutique shop) -> QCoro::Task<SmsSendResult> {
        if (!session) co_return SmsSendResult{false, QStringLiteral("no session"), {}};
        co_return co_await sendFromShopAccountOnly(*session, phone, message, shop);
    };
}

QString randomToken() {
    unsigned char buf[12];
    randombytes_buf(buf, sizeof buf);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(buf), int(sizeof buf)).toHex());
}

QString Links::course(const QString& token) const { return link(host, "livreur/course", token); }
QString Links::accept(const QString& token) const { return link(host, "livreur/offre", token); }

QCoro::Task<AssignResult> assign(docdb::Database db, WriteGuardService& guard, const platform::Clock& clock, Boutique shop, Commande order,
                                 BoutiqueLivreur livreur, Links links, Texter texter) {
    AssignResult r;
    // The person as stored now, not as the sheet listed them.
    const docdb::DocumentSnapshot stored = co_await db.collection(BoutiqueLivreur::collection).doc(livreur.id).get();
    if (!stored.exists()) {
        r.error = QStringLiteral("livreur_not_found");
        co_return r;
    }
    livreur = BoutiqueLivreur::fromJson(stored.id(), stored.data());
    if (livreur.boutiqueId != shop.id || !livreur.actif) {
        r.error = QStringLiteral("livreur_invalid");
        co_return r;
    }
    if (!StorefrontFulfillment::isStorefrontDelivery(order)) {
        r.error = QStringLiteral("not_delivery");
        co_return r;
    }

    const std::vector<QString> offers = co_await pendingOffers(db, shop.id, order.id);
    const QString token = randomToken();
    auto refusal = std::make_shared<QString>();
    auto read = std::make_shared<Commande>(order);
    const QString path = commandes(db).doc(order.id).path();
    std::function<QCoro::Task<void>(docdb::Transaction&)> body = [db, clock = &clock, path, offers, token, livreur, refusal,
                                                                  read](docdb::Transaction& tx) -> QCoro::Task<void> {
        refusal->clear();
        const docdb::DocumentSnapshot snap = co_await tx.get(path);
        if (!snap.exists()) {
            *refusal = QStringLiteral("not_delivery");
            co_return;
        }
        const Commande now = Commande::fromJson(snap.id(), snap.data(), *clock);
        if (!StorefrontFulfillment::isStorefrontDelivery(now)) *refusal = QStringLiteral("not_delivery");
        else if (delivered(now)) *refusal = QStringLiteral("already_delivered");
        else if (StorefrontFulfillment::commandeHasAssignedLivreur(now) && heldBy(now) != livreur.id)
            *refusal = QStringLiteral("already_assigned");
        if (!refusal->isEmpty()) co_return;
        // Written in the transaction that read the order, as a ledger batch queued into it.
        LedgerBatch ledger(db, Tags::assign);
        for (const QString& id : offers) ledger.update(offres(db).doc(id), expiry());
        ledger.update(db.doc(path), Map{{K::livreurId, livreur.id},
                                        {K::livreurNom, livreur.nom},
                                        {K::livreurTelephone, livreur.telephone},
                                        {QStringLiteral("livreur_course_token"), token},
                                        {QStringLiteral("livreur_assigne_at"), docdb::FieldValue::serverTimestamp()},
                                        {K::livraisonEnAttenteLivreur, false},
                                        {QStringLiteral("livraison_dispatch_at"), docdb::FieldValue::deleteField()},
                                        {K::statutFulfillment, enLivraison}});
        ledger.queueInto(tx);
        *read = now;
    };
    co_await db.runTransaction(std::move(body));
    if (!refusal->isEmpty()) {
        r.error = *refusal;
        co_return r;
    }
    r.success = true;

    const std::optional<Boutique> own = co_await BoutiqueCargo::loadShopForSms(db, guard, shop.id);
    const std::optional<QString> phone = normalizeSmsPhoneNumber(livreur.telephone);
    if (!own || !BoutiqueCargo::boutiqueSmsApiReady(*own)) {
        r.smsError = QStringLiteral("sms_api_not_configured");
    } else if (!phone) {
        r.smsError = QStringLiteral("invalid_phone");
    } else {
        const SmsSendResult sent = co_await texter(*phone, smsText("storefront_livraison_course_sms", *own, *read, links.course(token)), *own);
        r.smsSent = sent.sent;
        if (!sent.sent) r.smsError = QStringLiteral("api_error");
    }
    co_return r;
}

QCoro::Task<DispatchResult> dispatchToAll(docdb::Database db, WriteGuardService& guard, LedgerCommitter committer,
                                          const platform::Clock& clock, Boutique shop, Commande order,
                                          std::optional<Utilisateur> user, Links links, Texter texter) {
    DispatchResult r;
    const docdb::DocumentSnapshot snap = co_await commandes(db).doc(order.id).get();
    const Commande now = snap.exists() ? Commande::fromJson(snap.id(), snap.data(), clock) : order;
    if (!StorefrontFulfillment::isStorefrontDelivery(now)) {
        r.error = QStringLiteral("not_delivery");
        co_return r;
    }
    if (StorefrontFulfillment::commandeHasAssignedLivreur(now)) {
        r.error = QStringLiteral("already_assigned");
        co_return r;
    }
    const std::vector<BoutiqueLivreur> people = co_await BoutiqueLivreur::activeOf(db, shop.id);
    r.livreursCount = int(people.size());
    if (people.empty()) {
        r.error = QStringLiteral("no_livreurs");
        co_return r;
    }

    const std::vector<QString> offers = co_await pendingOffers(db, shop.id, order.id);
    LedgerBatch ledger(db, Tags::dispatch);
    for (const QString& id : offers) ledger.update(offres(db).doc(id), expiry());
    struct Sent {
        QString phone;
        QString token;
    };
    std::vector<std::optional<Sent>> toText;
    for (const BoutiqueLivreur& l : people) {
        const QString token = randomToken();
        ledger.set(offres(db).doc(), Map{{QStringLiteral("commande_id"), order.id},
                                      {QStringLiteral("boutique_id"), shop.id},
                                      {QStringLiteral("livreur_id"), l.id},
                                      {QStringLiteral("livreur_nom"), l.nom},
                                      {QStringLiteral("livreur_telephone"), l.telephone},
                                      {QStringLiteral("accept_token"), token},
                                      {QStringLiteral("statut"), pending},
                                      {QStringLiteral("created_at"), docdb::FieldValue::serverTimestamp()}});
        const std::optional<QString> phone = normalizeSmsPhoneNumber(l.telephone);
        toText.push_back(phone ? std::optional<Sent>(Sent{*phone, token}) : std::nullopt);
    }
    Map patch{{QStringLiteral("livraison_dispatch_at"), docdb::FieldValue::serverTimestamp()}, {K::livraisonEnAttenteLivreur, true}};
    if (user) patch.insert(K::caissier, user->toJson());
    ledger.update(commandes(db).doc(order.id), patch);
    // Bounded: offline, the offers go out with the outbox; a refusal writes none and texts nobody.
    if (!co_await ledger.commit(std::move(committer))) {
        r.error = QStringLiteral("write_refused");
        co_return r;
    }
    r.success = true;

    const std::optional<Boutique> own = co_await BoutiqueCargo::loadShopForSms(db, guard, shop.id);
    const bool gateway = own && BoutiqueCargo::boutiqueSmsApiReady(*own);
    r.smsReady = gateway;
    for (const std::optional<Sent>& s : toText) {
        if (!s) {
            ++r.withoutPhone;
            continue;
        }
        if (!gateway) continue;
        const SmsSendResult sent = co_await texter(s->phone, smsText("storefront_livraison_offer_sms", *own, now, links.accept(s->token)), *own);
        if (sent.sent) ++r.smsSent;
    }
    co_return r;
}

QString errorMessage(const QString& code) {
    static const QHash<QString, QString> keys = {
        {QStringLiteral("sms_not_configured"), QStringLiteral("storefront_livraison_error_sms")},
        {QStringLiteral("no_livreurs"), QStringLiteral("public_website_livreurs_empty")},
        {QStringLiteral("already_assigned"), QStringLiteral("storefront_livraison_error_already_assigned")},
        {QStringLiteral("not_delivery"), QStringLiteral("storefront_livraison_error_not_delivery")},
        {QStringLiteral("livreur_not_found"), QStringLiteral("storefront_livraison_error_livreur")},
        {QStringLiteral("livreur_invalid"), QStringLiteral("storefront_livraison_error_livreur")},
    };
    return tr(keys.value(code, QStringLiteral("storefront_livraison_error_generic")));
}

}  // namespace StorefrontLivraisonAdmin
