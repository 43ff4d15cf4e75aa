/*
 * Changes an order's delivery, shipment, pressing or online status. Each operation checks the
 * user's right, builds a patch of the changed fields, hands it to the ledger and answers with an
 * Outcome holding the order as patched locally. The last three can text the customer in between,
 * so that the patch can also record the text. The write runs in the background, so a successful
 * Outcome means it was handed over, not that the database has confirmed it.
 */
#include "order_management/order_statuses.h"

#include "foundation/app_translations.h"
#include "errors/error.h"
#include "ledger/ledger_batch.h"
#include "orders/boutique_cargo.h"
#include "orders/boutique_pressing.h"
#include "orders/commande_keys.h"
#include "printing/tickets/storefront_fulfillment.h"
#include "session/session_user_source.h"

namespace K = CommandeKeys;
using docdb::Map;
using docdb::Value;

namespace {

// A status is a change of the order: the ledger's, handed to the database at once as a single
// write is, a refusal reaching the guard.
void writeStatus(const CashDevice& device, const Commande& order, Map patch) {
    // The caller must have passed mayChange(), which refuses when device.user is unset; it is
    // called here without a test. The patch is taken by value because callers use their own copy
    // again in applied(). Only what throws before or during the hand-over reaches their catch
    // blocks.
    LedgerBatch ledger(device.db, QStringLiteral("commande_statut"));
    ledger.update(device.db.collection(K::collection).doc(order.id), order.updatePatch(device.clock, device.user(), std::move(patch)));
    ledger.commitInBackground(LedgerCommitter(device.guard.get()));
}

// Builds the order to show without reading it back: the patch is laid over the order's own JSON
// and the result decoded again. It uses the bare patch, not what updatePatch makes of it. If the
// result cannot be decoded the unchanged order is returned, and the operation still counts as done
// because the write has already been handed over.
Commande applied(const Commande& order, const Map& patch, const platform::Clock& clock) {
    Map m = order.toJson();
    for (const auto& [k, v] : patch) m.insert(k, v);
    try {
        return Commande::fromJson(order.id, m, clock);
    } catch (const std::exception&) {
        return order;
    }
}

// A text that fails is only not sent.
QCoro::Task<bool> sentOrNot(OrderStatuses::Sender send, Boutique shop, Commande order, QString statut) {
    try {
        // The default senders are coroutine lambdas, whose captures live in the function object
        // and not in the coroutine's frame. Taking send by value keeps that object alive in this
        // frame until the text has been answered; a reference to a temporary would not.
        QCoro::Task<bool> sending = send(std::move(shop), std::move(order), std::move(statut));
        co_return co_await sending;
    } catch (const std::exception&) {
        co_return false;
    }
}

// An error's own words, without the code that prefixes what() for the logs.
QString personText(const std::exception& e) {
    // Prefers the error's detail, then the translation of its key. Other exceptions have only
    // what() to show.
    if (const auto* d = dynamic_cast<const dorvik::Error*>(&e)) return d->detail().isEmpty() ? AppTranslations::tr(d->translationKey()) : d->detail();
    return QString::fromUtf8(e.what());
}

QString withSmsLine(QString text, bool asked, bool sent) {
    // A text that was asked for but had no sender also gets the failure line, since sent is then
    // still false.
    if (asked) text += QLatin1Char('\n') + T(sent ? "cargo_sms_sent_ok" : "cargo_sms_sent_failed");
    return text;
}
}  // namespace

OrderStatuses::Senders OrderStatuses::Senders::defaults(const SessionServices* session) {
    using Send = QCoro::Task<bool> (*)(const SessionServices&, Boutique, Commande, QString);
    // The three sends share one signature, so one wrapper serves them all. The session pointer is
    // kept as it is and must stay valid as long as the senders are used; when null, each sender
    // answers false.
    const auto through = [session](Send send) -> Sender {
        return [session, send](Boutique shop, Commande order, QString statut) -> QCoro::Task<bool> {
            if (!session) co_return false;
            co_return co_await send(*session, std::move(shop), std::move(order), std::move(statut));
        };
    };
    return Senders{through(&BoutiqueCargo::sendExpeditionStatusSms), through(&BoutiquePressing::sendPressingStatusSms),
                   through(&StorefrontFulfillment::sendStorefrontFulfillmentSms)};
}

// The device is copied and not moved, because the other argument reads device.session and C++ does
// not fix which argument is evaluated first.
OrderStatuses::OrderStatuses(CashDevice device, Boutique shop)
    : OrderStatuses(device, std::move(shop), Senders::defaults(device.session ? device.session->services() : nullptr)) {}

OrderStatuses::OrderStatuses(CashDevice device, Boutique shop, Senders senders)
    : device_(std::move(device)), shop_(std::move(shop)), senders_(std::move(senders)) {}

bool OrderStatuses::mayChange() const {
    // The user and the permissions are asked for at each call, so a change of rights counts from
    // the next operation. No user means no right.
    const std::optional<Utilisateur> user = device_.user ? device_.user() : std::nullopt;
    return user && user->can(UserAction::modifierCommande, device_.permissions());
}

OrderStatuses::Outcome OrderStatuses::refused() const {
    return Outcome{false, std::nullopt, T("error"), T("action_not_permitted")};
}

OrderStatuses::SmsBox OrderStatuses::cargoSms(const Commande& order) const {
    // Shipment texts use their own phone check, clientPhoneForExpeditionSms; the other two boxes
    // use clientPhoneForSms.
    const bool available = BoutiqueCargo::boutiqueSmsApiReady(shop_) && BoutiqueCargo::clientPhoneForExpeditionSms(order.client);
    return SmsBox{available, available};
}

OrderStatuses::SmsBox OrderStatuses::pressingSms(const Commande& order) const {
    const bool available = BoutiqueCargo::boutiqueSmsApiReady(shop_) && BoutiqueCargo::clientPhoneForSms(order.client);
    // With the gateway and a phone in place but no ready text configured, the box is offered but
    // not ticked.
    return SmsBox{available, available && BoutiquePressing::boutiquePressingReadySmsConfigured(shop_)};
}

OrderStatuses::SmsBox OrderStatuses::fulfillmentSms(const Commande& order) const {
    const bool available = BoutiqueCargo::boutiqueSmsApiReady(shop_) && BoutiqueCargo::clientPhoneForSms(order.client);
    return SmsBox{available, available};
}

QCoro::Task<OrderStatuses::Outcome> OrderStatuses::setDelivered(Commande order, std::optional<QDateTime> at) const {
    if (!mayChange()) co_return refused();
    // The date starts out null, so marking an order as not delivered also clears the earlier
    // delivery date.
    Map patch{{K::status, at.has_value()}, {K::dateLivraison, Value()}};
    QString message = T("order_marked_not_delivered");
    if (at) {
        // 14:05:37 becomes 14:05:00. The rebuilt value is in local time whatever the zone of at,
        // so at should be given in local time.
        const QDateTime minute(at->date(), QTime(at->time().hour(), at->time().minute()));
        patch.insert(K::dateLivraison, Value(minute));
        message = T("order_marked_delivered").replace(QStringLiteral("{date}"), minute.toString(QStringLiteral("dd/MM/yyyy à HH:mm")));
    }
    try {
        // The write never waits for the network: what can fail here fails at once.
        writeStatus(device_, order, patch);
    } catch (const std::exception& e) {
        co_return Outcome{false, std::nullopt, QStringLiteral("Erreur"),
                          QStringLiteral("Impossible de modifier le statut de livraison: ") + personText(e)};
    }
    co_return Outcome{true, applied(order, patch, device_.clock), T("delivery_status"), message};
}

// The order and the status are taken by value so that they outlive the wait for the text. The
// OrderStatuses object must outlive the task as well, since its device is used after that wait.
QCoro::Task<OrderStatuses::Outcome> OrderStatuses::updateCargo(Commande order, QString statut, bool sendSms) const {
    if (!mayChange()) co_return refused();
    try {
        // Whatever syncLegacyStatus puts in the patch goes out in the same write as the new
        // status.
        Map patch = BoutiqueCargo::syncLegacyStatus(Map{{K::statutExpedition, statut}});
        bool sent = false;
        if (sendSms && senders_.expedition) {
            // The text goes first because its result belongs in the patch. If it is refused, the
            // status is still written, smsExpeditionStatut is left out and the message ends with
            // the failure line. The sender gets the order as it was before the change, with the
            // new status beside it.
            sent = co_await sentOrNot(senders_.expedition, shop_, order, statut);
            if (sent) patch.insert(K::smsExpeditionStatut, statut);
        }
        writeStatus(device_, order, patch);
        co_return Outcome{true, applied(order, patch, device_.clock), T("cargo_update_status"),
                          withSmsLine(BoutiqueCargo::statutExpeditionLabel(statut), sendSms, sent)};
    } catch (const std::exception& e) {
        co_return Outcome{false, std::nullopt, T("error"), QString::fromUtf8(e.what())};
    }
}

QCoro::Task<OrderStatuses::Outcome> OrderStatuses::updatePressing(Commande order, QString statut, bool sendSms) const {
    if (!mayChange()) co_return refused();
    try {
        Map patch = BoutiquePressing::syncPressingLegacyStatus(Map{{K::statutPressing, statut}});
        bool sent = false;
        // Same order as for cargo: the mark smsPressingStatut joins the patch only after an
        // accepted text, so it has to be settled before writeStatus.
        if (sendSms && senders_.pressing) {
            sent = co_await sentOrNot(senders_.pressing, shop_, order, statut);
            if (sent) patch.insert(K::smsPressingStatut, statut);
        }
        writeStatus(device_, order, patch);
        co_return Outcome{true, applied(order, patch, device_.clock), T("pressing_update_status"),
                          withSmsLine(BoutiquePressing::statutPressingLabel(statut), sendSms, sent)};
    } catch (const std::exception& e) {
        co_return Outcome{false, std::nullopt, T("error"), QString::fromUtf8(e.what())};
    }
}

QCoro::Task<OrderStatuses::Outcome> OrderStatuses::updateFulfillment(Commande order, QString statut, bool sendSms) const {
    namespace F = StorefrontFulfillment;
    if (!mayChange()) co_return refused();
    try {
        Map patch = F::syncStorefrontLegacyStatus(Map{{K::statutFulfillment, statut}});
        bool sent = false;
        if (sendSms && senders_.fulfillment) {
            sent = co_await sentOrNot(senders_.fulfillment, shop_, order, statut);
            if (sent) patch.insert(K::smsFulfillmentStatut, statut);
        }
        writeStatus(device_, order, patch);
        // The label and the test below read the patched order, so they see the new status and
        // whatever the sync added to it.
        const Commande updated = applied(order, patch, device_.clock);
        Outcome out{true, updated, T("operation_successful"),
                    withSmsLine(F::storefrontFulfillmentLabel(statut, F::isStorefrontPickup(updated)), sendSms, sent)};
        // All four conditions must hold: moving a delivery to enPreparation opens the picker, but
        // not if it already has a delivery person or is waiting for one to answer. Pickup orders
        // do not open it.
        out.openLivreurPicker = statut == F::enPreparation && F::isStorefrontDelivery(updated) &&
                                !F::commandeHasAssignedLivreur(updated) && !F::commandeAwaitingLivreur(updated);
        co_return out;
    } catch (const std::exception& e) {
        co_return Outcome{false, std::nullopt, T("error"),
                          trParams(QStringLiteral("storefront_status_update_failed"), {{QStringLiteral("error"), QString::fromUtf8(e.what())}})};
    }
}
