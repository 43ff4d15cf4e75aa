/*
 * Derives a pressing order's stored fields, late mark and status SMS from the order and shop
 * passed in, keeping no state of its own. The pick-up reading goes through one helper that yields
 * none unless the stored value is a timestamp, so the date text, the late test and the message
 * agree on what counts as a planned moment. Sending checks the phone, reloads the shop, builds the
 * text from that fresh record and then hands it over.
 */
#include "orders/boutique_pressing.h"

#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "orders/boutique_cargo.h"
#include "session/session_services.h"
#include "session/sms_message.h"

namespace K = CommandeKeys;
using docdb::Map;
using docdb::Value;

namespace BoutiquePressing {

namespace {
bool blank(const std::optional<QString>& text) { return !text || text->trimmed().isEmpty(); }

std::optional<QDateTime> pickup(const Commande& commande) {
    if (!commande.dateRecuperationPrevue.isTimestamp()) return std::nullopt;
    return commande.dateRecuperationPrevue.toDateTime();
}
}  // namespace

const QStringList& statuts() {
    static const QStringList all = {recu, enTraitement, pret, recupere};
    return all;
}

bool isPressingBoutique(const Boutique& shop) { return shop.boutiqueType() == BoutiqueType::pressingBlanchisserie; }

// An absent or unknown status falls through to the "recu" label, matching the default given to new
// orders.
QString statutPressingLabel(const std::optional<QString>& statut) {
    if (statut == enTraitement) return tr(QStringLiteral("pressing_status_en_traitement"));
    if (statut == pret) return tr(QStringLiteral("pressing_status_pret"));
    if (statut == recupere) return tr(QStringLiteral("pressing_status_recupere"));
    return tr(QStringLiteral("pressing_status_recu"));
}

// Derived from the map's "statut_pressing", so call it after that key is set; an earlier call
// would leave "status" on the old value.
Map syncPressingLegacyStatus(Map order) {
    order.insert(K::status, order.value(K::statutPressing) == Value(recupere));
    return order;
}

Map pressingFieldsForNewCommande(const Value& dateRecuperationPrevue, const std::optional<QString>& statut) {
    // With no status given, the result holds "recu" and a false "status". A date of another kind
    // is stored as null, with its key still present.
    Map m{{K::statutPressing, statut.value_or(recu)},
          {K::dateRecuperationPrevue, dateRecuperationPrevue.isTimestamp() ? dateRecuperationPrevue : Value()}};
    return syncPressingLegacyStatus(std::move(m));
}

QDateTime pickupMoment(const QDate& day, const QTime& time) {
    return QDateTime(day, QTime(time.hour(), time.minute(), 0));
}

std::optional<QString> formatDateRecuperationPrevue(const Commande& commande) {
    const auto at = pickup(commande);
    if (!at) return std::nullopt;
    return Dates::formatDateTime(at->toString(Qt::ISODateWithMs));
}

bool pressingOrderOverdue(const Commande& commande, const QDateTime& now) {
    const auto at = pickup(commande);
    // A moment equal to now is not late, and an order with no status counts as not collected.
    return at && commande.statutPressing != recupere && *at < now;
}

bool boutiquePressingReadySmsConfigured(const Boutique& shop) {
    return BoutiqueCargo::boutiqueSmsApiReady(shop) && !blank(shop.modeleMessagePret);
}

QString defaultPressingReadySmsTemplate() { return tr(QStringLiteral("pressing_sms_pret_template")); }

QString pressingReadySmsTemplate(const Boutique& shop) {
    return blank(shop.modeleMessagePret) ? defaultPressingReadySmsTemplate() : shop.modeleMessagePret->trimmed();
}

QString buildPressingReadySmsMessage(const Boutique& shop, const Commande& commande, const QString& statut) {
    const auto at = pickup(commande);
    QString text = pressingReadySmsTemplate(shop);
    text.replace(QStringLiteral("$client"), commande.clientName());
    text.replace(QStringLiteral("$boutique"), shop.nom);
    text.replace(QStringLiteral("$statut"), statutPressingLabel(statut));
    text.replace(QStringLiteral("$numero"), commande.numeroCommande);
    text.replace(QStringLiteral("$date"), at ? Dates::dateFormat(at->toString(Qt::ISODateWithMs)) : QString());
    text.replace(QStringLiteral("$montant"), Money::moneyFormat(Value(commande.montantTotal), shop.devise));
    return text;
}

bool pressingSmsSentForCurrentStatus(const Commande& commande) {
    // The blank test matters: two absent optionals compare equal and would read as sent. A text
    // sent at "pret" stops counting once the order moves to "recupere".
    return !blank(commande.smsPressingStatut) && commande.smsPressingStatut == commande.statutPressing;
}

// The shop, order and status are taken by value so they survive the suspensions; session is a
// reference and must outlive the task. A shop without its own template still sends, using the
// default text.
QCoro::Task<bool> sendPressingStatusSms(const SessionServices& session, Boutique shop, Commande commande, QString statut) {
    const auto phone = BoutiqueCargo::clientPhoneForSms(commande.client);
    if (!phone) co_return false;
    const std::optional<Boutique> own = co_await BoutiqueCargo::loadShopForSms(session.db, session.guard, shop.id);
    if (!own || !BoutiqueCargo::boutiqueSmsApiReady(*own)) co_return false;
    const QString message = buildPressingReadySmsMessage(*own, commande, statut);
    co_return co_await sendStatusFromShopAccount(session, *phone, message, *own);
}

}  // namespace BoutiquePressing
