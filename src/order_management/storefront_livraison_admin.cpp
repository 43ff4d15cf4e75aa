/*
 * Gives an online order to one delivery person, or offers it to the shop's active ones, then texts
 * them links. Assigning reads the person and the pending offers, then decides and writes in one
 * transaction on the order; dispatching reads the order, the people and the offers, then commits
 * one batch. Both expire the offers found pending, so an earlier round does not stay open. Texts
 * come after success is set, and their failure shows in the SMS fields alone. The same random
 * token goes into the stored document and into the link sent.
 */
#include "order_management/storefront_livraison_admin.h"

#include "docdb/database.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/sms_phone.h"
#include "foundation/storefront_urls.h"
#include "foundation/write_guard_service.h"
#include "orders/boutique_cargo.h"
#include "orders/boutique_livreur_keys.h"
#include "orders/client_keys.h"
#include "orders/commande_keys.h"
#include "orders/livraison_offre_keys.h"
#include "printing/tickets/storefront_fulfillment.h"

#include <sodium.h>

#include <memory>

namespace K = CommandeKeys;
namespace LivraisonOK = LivraisonOffreKeys;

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

docdb::CollectionReference commandes(const docdb::Database& db) { return db.collection(K::collection); }
docdb::CollectionReference offres(const docdb::Database& db) { return db.collection(LivraisonOK::collection); }

bool delivered(const Commande& c) { return c.statutFulfillment.value_or(QString()) == livre; }

QString heldBy(const Commande& c) { return c.livreurId.value_or(QString()).trimmed(); }

// The order's pending offers, read by the shop and the order so that the shared server's
// rule for "livraison_offres" admits the query.
QCoro::Task<std::vector<QString>> pendingOffers(WriteGuardService& guard, docdb::Database db, QString boutiqueId, QString commandeId) {
    QCoro::Task<docdb::QuerySnapshot> reading = getQueryOfflineSafe(guard, offres(db)
                                                                               .whereEqualTo(LivraisonOK::boutiqueId, boutiqueId)
                                                                               .whereEqualTo(LivraisonOK::commandeId, commandeId)
                                                                               .whereEqualTo(LivraisonOK::statut, LivraisonOK::pending));
    const docdb::QuerySnapshot snap = co_await reading;
    std::vector<QString> ids;
    // The status is checked again on the data that came back; a document that does not read as
    // pending is left out, so the caller does not expire an offer that has already moved on.
    for (const docdb::DocumentSnapshot& d : snap.docs())
        if (d.data().value(LivraisonOK::statut) == Value(LivraisonOK::pending)) ids.push_back(d.id());
    co_return ids;
}

Map expiry() { return Map{{LivraisonOK::statut, LivraisonOK::expired}, {LivraisonOK::expiredAt, docdb::FieldValue::serverTimestamp()}}; }

QString livraisonShopName(const Boutique& shop) { return shop.siteWeb.nomAffiche(shop.nom); }

// Without a live domain nor a public host there is no page to link to.
QString livraisonLink(const QString& host, const Boutique& shop, const QString& token, bool course) {
    const QString domain = shop.siteWeb.customDomainForSite();
    // A blank token gives no link either, since a link without it could name no delivery. With a
    // live domain the host may be empty; with a host alone, the slug tells which shop is meant.
    if (token.trimmed().isEmpty() || (domain.isEmpty() && host.trimmed().isEmpty())) return {};
    const QString slug = shop.siteWeb.slugParDefaut(shop.nom);
    return course ? StorefrontService::publicLivraisonCourseUrl(host, slug, token, domain)
                  : StorefrontService::publicLivraisonAcceptUrl(host, slug, token, domain);
}

QString livraisonAdresse(const Commande& order) {
    // A missing client, a missing address and one of blanks alone all end as the dash, so that the
    // text has no hole where $adresse stood.
    const QString a =
        order.client ? records::textForm(order.client->value(ClientKeys::adresse)).value_or(QString()).trimmed() : QString();
    return a.isEmpty() ? QStringLiteral("—") : a;
}

QString livraisonMontant(const Boutique& shop, const Commande& order) {
    return Money::moneyFormat(docdb::Value(order.montantTotal), shop.devise);
}

QString shopPropositionTemplate(const Boutique& shop) {
    return shop.siteWeb.smsTemplates.livreurProposition.value_or(QString()).trimmed();
}

QString fillLivreurTemplate(QString text, const QString& link, const Boutique& shop, const Commande& order,
                            const BoutiqueLivreur& livreur) {
    text.replace(QStringLiteral("$livreur"), livreur.nom);
    text.replace(QStringLiteral("$boutique"), livraisonShopName(shop));
    text.replace(QStringLiteral("$numero"), order.numeroCommande);
    text.replace(QStringLiteral("$montant"), livraisonMontant(shop, order));
    text.replace(QStringLiteral("$adresse"), livraisonAdresse(order));
    text.replace(QStringLiteral("$lien"), link);
    return text;
}

// Texts go out only once the server holds what their links open.
bool onlyQueued(const WriteGuardService& guard) {
    return guard.isOffline() || guard.isServerAway() || guard.writesWaitingForServer();
}

}  // namespace

Texter defaultTexter(const SessionServices* session) {
    // The session is held as a bare pointer, so it must outlive the texter and the texts under
    // way. Phone, message and shop are taken by value because the coroutine may go on after the
    // caller's own variables are gone.
    return [session](QString phone, QString message, Boutique shop) -> QCoro::Task<SmsSendResult> {
        if (!session) co_return SmsSendResult{false, QStringLiteral("no session"), {}};
        co_return co_await sendFromShopAccountOnly(*session, SmsPurposes::deliveryOffer, phone, message, shop);
    };
}

QString randomToken() {
    unsigned char buf[12];
    randombytes_buf(buf, sizeof buf);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(buf), int(sizeof buf)).toHex());
}

QString Links::course(const Boutique& shop, const QString& token) const { return livraisonLink(host, shop, token, true); }
QString Links::accept(const Boutique& shop, const QString& token) const { return livraisonLink(host, shop, token, false); }

QString buildLivreurPropositionSmsMessage(const QString& link, const Boutique& shop, const Commande& order,
                                          const BoutiqueLivreur& livreur) {
    QString text = shopPropositionTemplate(shop);
    if (text.isEmpty()) text = tr(QStringLiteral("storefront_sms_livreur_proposition_template"));
    return fillLivreurTemplate(text, link, shop, order, livreur);
}

QString buildLivreurAssignationSmsMessage(const Boutique& shop, const Commande& order, const QString& link,
                                          const BoutiqueLivreur& livreur) {
    const QString own = shopPropositionTemplate(shop);
    // The shop's own wording serves for assignments too; the link put in for $lien is then the
    // course link that assign passes, not an accept link.
    if (!own.isEmpty()) return fillLivreurTemplate(own, link, shop, order, livreur);
    return QStringLiteral("Bonjour ") + livreur.nom + QStringLiteral(", livraison assignée chez ") + livraisonShopName(shop) +
           QStringLiteral(" — Commande n°") + order.numeroCommande + QStringLiteral(" (") + livraisonMontant(shop, order) +
           QStringLiteral("). Adresse : ") + livraisonAdresse(order) + QStringLiteral(". Voir la course : ") + link;
}

QCoro::Task<AssignResult> assign(docdb::Database db, WriteGuardService& guard, const platform::Clock& clock, Boutique shop, Commande order,
                                 BoutiqueLivreur livreur, std::optional<Utilisateur> user, Links links, Texter texter) {
    AssignResult r;
    // The person as stored now, not as the sheet listed them.
    const docdb::DocumentSnapshot stored = co_await db.collection(BoutiqueLivreurKeys::collection).doc(livreur.id).get();
    if (!stored.exists()) {
        r.error = QStringLiteral("livreur_not_found");
        co_return r;
    }
    // Replaces the caller's copy, so the name and phone written to the order and used for the text
    // are the stored ones.
    livreur = BoutiqueLivreur::fromJson(stored.id(), stored.data());
    if (livreur.boutiqueId != shop.id || !livreur.actif) {
        r.error = QStringLiteral("livreur_invalid");
        co_return r;
    }
    // A first check on the caller's copy, to refuse before the offers are read; the transaction
    // repeats it on the stored order, and that answer decides.
    if (!StorefrontFulfillment::isStorefrontDelivery(order)) {
        r.error = QStringLiteral("not_delivery");
        co_return r;
    }

    QCoro::Task<std::vector<QString>> expiring = pendingOffers(guard, db, shop.id, order.id);
    const std::vector<QString> offers = co_await expiring;
    // Drawn before the transaction, so that a body run more than once writes the same token, and
    // the text sent afterwards carries the one that was stored.
    const QString token = randomToken();
    // Shared pointers carry the outcome out of the body, which is moved into the transaction:
    // refusal holds a code or stays empty, and read ends as the order the decision was made on.
    auto refusal = std::make_shared<QString>();
    auto read = std::make_shared<Commande>(order);
    const QString path = commandes(db).doc(order.id).path();
    // Captures are copies, save the clock, which is taken by address and must outlive the
    // transaction.
    std::function<QCoro::Task<void>(docdb::Transaction&)> body = [db, clock = &clock, path, offers, token, livreur, user,
                                                                  refusal, read](docdb::Transaction& tx) -> QCoro::Task<void> {
        // A code left by an earlier run of the body must not outlive a run that finds the order
        // free.
        refusal->clear();
        const docdb::DocumentSnapshot snap = co_await tx.get(path);
        if (!snap.exists()) {
            *refusal = QStringLiteral("not_delivery");
            co_return;
        }
        const Commande now = Commande::fromJson(snap.id(), snap.data(), *clock);
        // The first reason that applies wins. Being held is a refusal only when the holder is
        // someone else: an order held by "L1" can be assigned to "L1" again, which stores a new
        // token, while "L2" gets already_assigned.
        if (!StorefrontFulfillment::isStorefrontDelivery(now)) *refusal = QStringLiteral("not_delivery");
        else if (delivered(now)) *refusal = QStringLiteral("already_delivered");
        else if (StorefrontFulfillment::commandeHasAssignedLivreur(now) && heldBy(now) != livreur.id)
            *refusal = QStringLiteral("already_assigned");
        // Leaving before the batch is built means that a refused order changes nothing, its offers
        // included.
        if (!refusal->isEmpty()) co_return;
        // Written in the transaction that read the order, as a ledger batch queued into it.
        LedgerBatch ledger(db, Tags::assign);
        for (const QString& id : offers) ledger.update(offres(db).doc(id), expiry());
        // As Commande::updatePatch makes it: an online order's cashier stamped, its profit figures.
        ledger.update(db.doc(path), now.updatePatch(*clock, user,
                                                    Map{{K::livreurId, livreur.id},
                                                        {K::livreurNom, livreur.nom},
                                                        {K::livreurTelephone, livreur.telephone},
                                                        {K::livreurCourseToken, token},
                                                        {K::livreurAssigneAt, docdb::FieldValue::serverTimestamp()},
                                                        {K::livraisonEnAttenteLivreur, false},
                                                        {K::livraisonDispatchAt, docdb::FieldValue::deleteField()},
                                                        {K::statutFulfillment, enLivraison}}));
        ledger.queueInto(tx);
        *read = now;
    };
    co_await db.runTransaction(std::move(body));
    if (!refusal->isEmpty()) {
        r.error = *refusal;
        co_return r;
    }
    r.success = true;

    // The shop is loaded afresh for its SMS settings, and this copy, not the caller's, goes to the
    // link, the text and the texter. When it cannot be loaded, the result is the same as for an
    // account that is not set up.
    const std::optional<Boutique> own = co_await BoutiqueCargo::loadShopForSms(db, guard, shop.id);
    const std::optional<QString> phone = normalizeSmsPhoneNumber(livreur.telephone);
    if (!own || !BoutiqueCargo::boutiqueSmsApiReady(*own)) {
        r.smsError = QStringLiteral("sms_api_not_configured");
    } else if (!phone) {
        r.smsError = QStringLiteral("invalid_phone");
    } else {
        const SmsSendResult sent = co_await texter(*phone, buildLivreurAssignationSmsMessage(*own, *read, links.course(*own, token), livreur), *own);
        r.smsSent = sent.sent;
        if (!sent.sent) r.smsError = QStringLiteral("api_error");
    }
    co_return r;
}

QCoro::Task<DispatchResult> dispatchToAll(docdb::Database db, WriteGuardService& guard, LedgerCommitter committer,
                                          const platform::Clock& clock, Boutique shop, Commande order,
                                          std::optional<Utilisateur> user, Links links, Texter texter) {
    DispatchResult r;
    QCoro::Task<docdb::DocumentSnapshot> reading = getDocOfflineSafe(guard, commandes(db).doc(order.id));
    const docdb::DocumentSnapshot snap = co_await reading;
    // When no document comes back, the caller's copy stands in for the checks below and for the
    // texts.
    const Commande now = snap.exists() ? Commande::fromJson(snap.id(), snap.data(), clock) : order;
    if (!StorefrontFulfillment::isStorefrontDelivery(now)) {
        r.error = QStringLiteral("not_delivery");
        co_return r;
    }
    if (StorefrontFulfillment::commandeHasAssignedLivreur(now)) {
        r.error = QStringLiteral("already_assigned");
        co_return r;
    }
    QCoro::Task<docdb::QuerySnapshot> listing =
        getQueryOfflineSafe(guard, db.collection(BoutiqueLivreurKeys::collection).whereEqualTo(BoutiqueLivreurKeys::boutiqueId, shop.id));
    const docdb::QuerySnapshot peopleSnap = co_await listing;
    std::vector<BoutiqueLivreur> people;
    for (const docdb::DocumentSnapshot& d : peopleSnap.docs()) {
        BoutiqueLivreur l = BoutiqueLivreur::fromJson(d.id(), d.data());
        if (l.actif) people.push_back(std::move(l));
    }
    r.livreursCount = int(people.size());
    if (people.empty()) {
        r.error = QStringLiteral("no_livreurs");
        co_return r;
    }

    QCoro::Task<std::vector<QString>> expiring = pendingOffers(guard, db, shop.id, order.id);
    const std::vector<QString> offers = co_await expiring;
    LedgerBatch ledger(db, Tags::dispatch);
    // Old and new offers share one batch, so the order goes from one round to the next in a single
    // commit and the old tokens do not stay pending beside the new.
    for (const QString& id : offers) ledger.update(offres(db).doc(id), expiry());
    // Keeps each person with the token of their own offer, because the texts are sent after the
    // commit and must link to the offer written for that person.
    struct Sent {
        BoutiqueLivreur livreur;
        std::optional<QString> phone;
        QString token;
    };
    std::vector<Sent> toText;
    for (const BoutiqueLivreur& l : people) {
        const QString token = randomToken();
        ledger.set(offres(db).doc(), Map{{LivraisonOK::commandeId, order.id},
                                         {LivraisonOK::boutiqueId, shop.id},
                                         {LivraisonOK::livreurId, l.id},
                                         {LivraisonOK::livreurNom, l.nom},
                                         {LivraisonOK::livreurTelephone, l.telephone},
                                         {LivraisonOK::acceptToken, token},
                                         {LivraisonOK::statut, LivraisonOK::pending},
                                         {LivraisonOK::createdAt, docdb::FieldValue::serverTimestamp()}});
        // A number that cannot be normalised does not stop the offer; it is written all the same
        // and counted later under withoutPhone.
        toText.push_back(Sent{l, normalizeSmsPhoneNumber(l.telephone), token});
    }
    Map patch{{K::livraisonDispatchAt, docdb::FieldValue::serverTimestamp()}, {K::livraisonEnAttenteLivreur, true}};
    if (user) patch.insert(K::caissier, user->toJson());
    ledger.update(commandes(db).doc(order.id), patch);
    // Bounded: offline, the offers go out with the outbox; a refusal writes none and texts nobody.
    if (!co_await ledger.commit(std::move(committer))) {
        r.error = QStringLiteral("write_refused");
        co_return r;
    }
    r.success = true;

    const bool queued = onlyQueued(guard);
    QCoro::Task<std::optional<Boutique>> loading = BoutiqueCargo::loadShopForSms(db, guard, shop.id);
    const std::optional<Boutique> own = co_await loading;
    const bool gateway = own && BoutiqueCargo::boutiqueSmsApiReady(*own);
    r.smsReady = gateway;
    for (const Sent& s : toText) {
        // Counted before the gateway and the queue are looked at, so the figure is right even when
        // no text goes out. With three active people, one without a usable number, and both texts
        // sent, the result is livreursCount 3, withoutPhone 1, smsSent 2; when the batch is only
        // queued, smsSent is 0 and the other two are the same.
        if (!s.phone) {
            ++r.withoutPhone;
            continue;
        }
        if (!gateway || queued) continue;
        const SmsSendResult sent =
            co_await texter(*s.phone, buildLivreurPropositionSmsMessage(links.accept(*own, s.token), *own, now, s.livreur), *own);
        if (sent.sent) ++r.smsSent;
    }
    co_return r;
}

QString errorMessage(const QString& code) {
    // A code with no entry, such as write_refused, falls back to the generic message. The two
    // livreur codes share one text, since for the user both mean that this person cannot be
    // chosen.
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
