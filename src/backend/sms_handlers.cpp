/*
 * Sends texts on behalf of the tills: handleSmsSend takes one text for one number or a short list,
 * handleSmsCampaign one text for a long list, cut into batches. Both identify the caller and read
 * the body first, then go through rights, limits and the shop, each in its own order, and return
 * at the first refusal, before the gateway is called. A single send starts from the system's
 * account and may switch to the shop's, while a campaign uses the shop's alone. The gateway's
 * outcome then becomes the answer through sent, notSent or campaignAnswer. The counts of past
 * sends live in the context's limits, not here.
 */
#include "backend/backend_handlers.h"

#include "clock/clock.h"
#include "foundation/record_fields.h"
#include "foundation/sms_phone.h"
#include "session/boutique.h"
#include "session/boutique_keys.h"
#include "session/sms_message.h"
#include "session/sms_request_keys.h"
#include "session/utilisateur_keys.h"

#include <QSet>

#include <vector>

namespace backend {

namespace {
namespace SK = SmsRequestKeys;
// A longer list is refused whole, not cut: 50 numbers pass, 51 do not.
constexpr int kMaxRecipients = 50;
constexpr int kCampaignBatch = 30;
// The pauses add up: 5000 numbers make 167 batches with 166 pauses between them, so 83 seconds of
// waiting on top of the calls.
constexpr int kCampaignPauseMs = 500;
constexpr int kMaxCampaignRecipients = 5000;

ApiAnswer sent() {
    ApiAnswer a;
    a.body.insert(QStringLiteral("sent"), docdb::Value(true));
    return a;
}
// The answer carries both the error and "sent": false. gateway_status is added only when the
// gateway gave a status, so its absence also covers the cases where no call was made.
ApiAnswer notSent(const QString& gatewayStatus = {}) {
    ApiAnswer a = errorAnswer(503, QStringLiteral("sms_not_sent"), BackendText::smsNotSent);
    a.body.insert(QStringLiteral("sent"), docdb::Value(false));
    if (!gatewayStatus.isEmpty()) a.body.insert(QStringLiteral("gateway_status"), docdb::Value(gatewayStatus));
    return a;
}

// One number, or a list of at most kMaxRecipients numbers (one staff message): each counts
// against the sender's budget. False for another kind, an empty or too long list.
bool recipientsOf(const docdb::Map& m, QStringList* out) {
    // On false, out may already hold the numbers read before the bad entry, so the caller must
    // drop it, as handleSmsSend does by returning.
    const docdb::Value* v = m.find(SK::to);
    if (!v) return false;
    // A single text is taken as it is, even when empty; blank or unreadable numbers are dealt with
    // later, where the recipients are gathered.
    if (v->isString()) {
        *out << v->toString();
        return true;
    }
    if (!v->isArray() || v->toArray().empty() || v->toArray().size() > size_t(kMaxRecipients)) return false;
    for (const docdb::Value& n : v->toArray()) {
        if (!n.isString()) return false;
        *out << n.toString();
    }
    return true;
}

// What each feature that texts may send: the right its screen checks (any of them; none for
// one every signed-in user has), and whether its recipients must be users of the enterprise.
struct SmsPurpose {
    // A reference, so each entry must name a string that lives as long as the table; a temporary
    // would dangle once the entry is built.
    const QString& key;
    std::vector<UserAction> rights;
    bool toUsers = false;
};
const std::vector<SmsPurpose>& smsPurposes() {
    using A = UserAction;
    namespace P = SmsPurposes;
    // Built on the first call and kept for the life of the process, which is what lets purposeOf
    // hand out pointers into it.
    static const std::vector<SmsPurpose> purposes{
        {P::receipt, {A::vendreDesProduits, A::modifierCommande}},
        {P::orderStatus, {A::modifierCommande}},
        {P::deliveryOffer, {A::modifierCommande}},
        {P::teamReport, {A::consulterLesVentes}, true},
        // The profile's report: any user's own day, to a user of the shop.
        {P::dayReport, {}, true},
        {P::rentReminder, {A::ajouterPaiementsImmobiliers}},
        {P::welcome, {A::gererLesUtilisateurs}},
    };
    return purposes;
}

// Null for a purpose that is absent, not a text or not in the table, so a new feature can text
// only after it gets an entry in smsPurposes.
const SmsPurpose* purposeOf(const docdb::Map& m) {
    const docdb::Value v = m.value(SK::purpose);
    if (!v.isString()) return nullptr;
    for (const SmsPurpose& p : smsPurposes())
        if (p.key == v.toString()) return &p;
    return nullptr;
}

// One right is enough, and the search stops at the first one held. The caller and the purpose are
// taken by reference across the awaits, so both must outlive this task; handleSmsSend keeps the
// first in its frame and the second is in the static table.
QCoro::Task<bool> mayUse(std::shared_ptr<BackendContext> ctx, const Caller& caller, const SmsPurpose& purpose) {
    if (purpose.rights.empty()) co_return true;
    for (UserAction a : purpose.rights) {
        auto asking = callerMay(ctx, caller.record, caller.entrepriseId, a);
        if (co_await asking) co_return true;
    }
    co_return false;
}

// Whether every number is one of a user of the enterprise, as his record holds it.
QCoro::Task<bool> allUsersOf(std::shared_ptr<BackendContext> ctx, QString entrepriseId, QStringList to) {
    // One query fetches the enterprise's users, then each number is looked up in a set. Both sides
    // are normalised first, so a number stored in one notation matches the same number sent in
    // another.
    auto reading = ctx->db().collection(UtilisateurKeys::collection).whereEqualTo(records::entrepriseIdPath, entrepriseId).get();
    const docdb::QuerySnapshot users = co_await reading;
    QSet<QString> phones;
    for (const docdb::DocumentSnapshot& u : users.docs()) {
        const docdb::Value v = u.data().value(UtilisateurKeys::telephone);
        if (const auto n = v.isString() ? normalizeSmsPhoneNumber(v.toString()) : std::nullopt; n && !n->isEmpty()) phones.insert(*n);
    }
    // A number that reads as none is sent to nobody.
    for (const QString& number : to)
        if (const auto n = normalizeSmsPhoneNumber(number); n && !n->isEmpty() && !phones.contains(*n)) co_return false;
    co_return true;
}

ApiAnswer tooMany(int retryAfterSecs) {
    // The text gives minutes, rounded up, while retry_after keeps the exact seconds: 61 seconds
    // read as (61 + 59) / 60 = 2 minutes, 1 second as 1 minute.
    ApiAnswer a = errorAnswer(429, QStringLiteral("too_many_requests"), BackendText::tooManyRequests.arg((retryAfterSecs + 59) / 60));
    a.body.insert(QStringLiteral("retry_after"), docdb::Value(qint64(retryAfterSecs)));
    return a;
}

// An optional text field: absent or null is none; another kind is a bad request.
bool optionalText(const docdb::Map& m, const QString& key, QString* out) {
    // When the field is absent or null, out is left untouched, so the caller's initial value
    // stands.
    const docdb::Value* v = m.find(key);
    if (!v || v->isNull()) return true;
    if (!v->isString()) return false;
    *out = v->toString();
    return true;
}

// Absent, of another kind and blank all come back as the empty text, so one isEmpty test covers
// the three.
QString nonEmptyText(const docdb::Map& shop, const QString& key) {
    const docdb::Value v = shop.value(key);
    return v.isString() ? v.toString().trimmed() : QString();
}

// A report the till sends from the shop's own account and nothing else: the numbers as the
// shop stored them, no system account to fall back on, the gateway's refusal passed back.
QCoro::Task<ApiAnswer> sendFromShopAccountOnly(std::shared_ptr<BackendContext> ctx, QString entrepriseId, QString shopId,
                                               QStringList to, QString text) {
    if (shopId.isEmpty()) co_return missingField(SK::boutiqueId);
    // A slash would make the joined path point at some other place in the database than a shop, so
    // it is turned away before the read.
    if (shopId.contains(QLatin1Char('/'))) co_return errorAnswer(404, QStringLiteral("shop_not_found"));
    const docdb::DocumentSnapshot shop = co_await ctx->db().doc(BoutiqueKeys::collection + QLatin1Char('/') + shopId).get();
    if (!shop.exists()) co_return errorAnswer(404, QStringLiteral("shop_not_found"));
    if (entrepriseIdOf(shop.data()) != entrepriseId) co_return errorAnswer(403, QStringLiteral("other_enterprise"));
    const QString sid = nonEmptyText(shop.data(), BoutiqueKeys::sid);
    const QString token = nonEmptyText(shop.data(), BoutiqueKeys::token);
    const QString sender = nonEmptyText(shop.data(), BoutiqueKeys::senderName);
    // The sender name is required here as well, whereas handleSmsSend lets an account without one
    // through with an empty name.
    if (sid.isEmpty() || token.isEmpty() || sender.isEmpty())
        co_return errorAnswer(412, QStringLiteral("shop_not_configured_sms"));
    QStringList recipients;
    // The trim serves the test only: a blank number is dropped, any other goes out exactly as it
    // was given.
    for (const QString& n : to)
        if (!n.trimmed().isEmpty()) recipients << n;
    const std::shared_ptr<AccountSmsSender> account =
        AccountSmsSender::forShopAccount(ctx->deps.smsSettings.apiBaseUrl, sid, token, sender);
    // The account is null when the deployment has no SMS API address, and the answer is then the
    // same 503 as for a blank text or an empty list.
    if (recipients.isEmpty() || !account || text.trimmed().isEmpty()) co_return notSent();
    const SmsOutcome outcome = co_await account->sendAsStored(recipients, text);
    co_return outcome.accepted ? sent() : notSent(outcome.gatewayStatus);
}
}  // namespace

// Tills hold neither the shops' SMS tokens nor the system's account, so the text is sent from
// here. The texts are never written anywhere: a welcome message holds a password.
QCoro::Task<ApiAnswer> handleSmsSend(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    CallerCheck check = co_await checkCaller(ctx, req.authorization);
    if (!check.caller) co_return check.refusal;
    ParsedBody parsed = parseBody(req.body);
    if (parsed.error) co_return *parsed.error;
    QStringList to;
    if (!recipientsOf(parsed.map, &to)) co_return missingField(SK::to);
    // Numbers are counted, not requests: a list of 50 asks the limit 50 times, and the first
    // refusal answers for the whole request. This comes before the purpose and rights checks, so a
    // request they refuse has been counted too.
    for (qsizetype i = 0; i < to.size(); ++i)
        if (const auto wait = ctx->smsLimits.allow(check.caller->uid, check.caller->entrepriseId)) co_return tooMany(*wait);
    // Each feature texts with its screen's right, to whom it texts.
    const SmsPurpose* purpose = purposeOf(parsed.map);
    if (!purpose) co_return missingField(SK::purpose);
    auto allowed = mayUse(ctx, *check.caller, *purpose);
    // Rights are settled before the message or the shop is looked at, so a caller without them
    // learns nothing about either.
    if (!co_await allowed) co_return forbidden(QStringLiteral("access_denied"));
    if (purpose->toUsers) {
        auto known = allUsersOf(ctx, check.caller->entrepriseId, to);
        if (!co_await known) co_return forbidden(QStringLiteral("recipient_not_allowed"));
    }
    const bool receipt = purpose->key == SmsPurposes::receipt;
    std::optional<ApiAnswer> error;
    // A message is required even for a receipt, whose text is later replaced by the shop's
    // template. The error is tested before the message is dereferenced.
    const auto message = textField(parsed.map, SK::message, &error);
    if (error) co_return *error;
    QString shopId, shopText;
    if (!optionalText(parsed.map, SK::boutiqueId, &shopId)) co_return missingField(SK::boutiqueId);
    if (!optionalText(parsed.map, SK::shopText, &shopText)) co_return missingField(SK::shopText);
    const docdb::Value commande = parsed.map.value(SK::commande);
    // A receipt is the shop's thanks, one text from its own account and its template.
    if (receipt && (to.size() != 1 || shopId.isEmpty() || !commande.isMap())) co_return missingField(SK::commande);
    // Only a true boolean takes this path; absent, false or another kind goes on below. It leaves
    // before the system's account is picked, so that account can't stand in for the shop's.
    if (const docdb::Value only = parsed.map.value(SK::shopAccountOnly); only.isBool() && only.toBool())
        co_return co_await sendFromShopAccountOnly(ctx, check.caller->entrepriseId, shopId, to, *message);
    // Numbers that don't normalise are left out and the rest still go; the request fails only when
    // none remains.
    QStringList recipients;
    for (const QString& n : to)
        if (const auto r = normalizeSmsPhoneNumber(n); r && !r->isEmpty()) recipients << *r;
    if (recipients.isEmpty()) co_return notSent();

    // The system's account is the default and may be null when none is configured. A shop whose
    // identifier and token are both texts replaces it below.
    std::shared_ptr<SmsSender> sender = ctx->sms;
    QString text = *message;
    if (!shopId.isEmpty()) {
        if (shopId.contains(QLatin1Char('/'))) co_return errorAnswer(404, QStringLiteral("shop_not_found"));
        const docdb::DocumentSnapshot shop = co_await ctx->db().doc(BoutiqueKeys::collection + QLatin1Char('/') + shopId).get();
        if (!shop.exists()) co_return errorAnswer(404, QStringLiteral("shop_not_found"));
        // Checked before the credentials are read, so no one sends from the account of another
        // enterprise's shop.
        if (entrepriseIdOf(shop.data()) != check.caller->entrepriseId)
            co_return errorAnswer(403, QStringLiteral("other_enterprise"));
        const docdb::Value sid = shop.data().value(BoutiqueKeys::sid);
        const docdb::Value token = shop.data().value(BoutiqueKeys::token);
        // An empty identifier or token still names the shop's own account.
        if (sid.isString() && token.isString()) {
            const docdb::Value name = shop.data().value(BoutiqueKeys::senderName);
            // This may return null, when no API address is set; the test before the send catches
            // it.
            sender = AccountSmsSender::forShop(ctx->deps.smsSettings.apiBaseUrl, sid.toString(), token.toString(),
                                               name.isString() ? name.toString() : QString());
            // The till's second wording applies only when the shop's own account sends; through
            // the system's account the message stays. Presence decides, not content: a shopText
            // that is present but empty replaces the message, and nothing is sent.
            if (parsed.map.has(SK::shopText)) text = shopText;
            if (receipt) {
                const Boutique own = Boutique::fromJson(shopId, shop.data());
                // The template comes from the shop's record, not from the request. A shop without
                // one gets an empty text, which ends in notSent.
                text = own.modeleMessageAchat ? fillPurchaseTemplate(*own.modeleMessageAchat, commande.toMap(), own) : QString();
            }
        } else if (receipt) {
            // A receipt never falls back on the system's account, unlike the other purposes.
            co_return notSent();
        }
    }
    if (!sender || text.trimmed().isEmpty()) co_return notSent();
    const SmsOutcome outcome = co_await sender->sendTo(recipients, text);
    co_return outcome.accepted ? sent() : notSent(outcome.gatewayStatus);
}

namespace {
// Status 200 gives a plain answer and ignores the code. sent_count is present either way, so a
// campaign that stops midway still tells how many numbers were accepted.
ApiAnswer campaignAnswer(int status, const QString& code, qint64 sentCount, const QString& gatewayStatus = {}) {
    ApiAnswer a = status == 200 ? ApiAnswer{} : errorAnswer(status, code, BackendText::smsNotSent);
    a.body.insert(QStringLiteral("sent_count"), docdb::Value(sentCount));
    if (!gatewayStatus.isEmpty()) a.body.insert(QStringLiteral("gateway_status"), docdb::Value(gatewayStatus));
    return a;
}

// The "to" of a campaign: a non-empty list of texts, at most kMaxCampaignRecipients.
bool campaignRecipientsOf(const docdb::Map& m, QStringList* out) {
    // Unlike recipientsOf, a lone text is refused: a campaign's numbers must come as a list.
    const docdb::Value* v = m.find(SK::to);
    if (!v || !v->isArray() || v->toArray().empty() || v->toArray().size() > size_t(kMaxCampaignRecipients)) return false;
    for (const docdb::Value& n : v->toArray()) {
        if (!n.isString()) return false;
        *out << n.toString();
    }
    return true;
}
}  // namespace

// The right is checked before the limit, so a caller without it uses up nothing. The limit is
// asked once for a campaign, whatever the length of its list.
QCoro::Task<ApiAnswer> handleSmsCampaign(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    CallerCheck check = co_await checkCaller(ctx, req.authorization);
    if (!check.caller) co_return check.refusal;
    const Caller caller = *check.caller;
    ParsedBody parsed = parseBody(req.body);
    if (parsed.error) co_return *parsed.error;
    std::optional<ApiAnswer> error;
    const auto shopId = textField(parsed.map, SK::boutiqueId, &error);
    if (error) co_return *error;
    const auto message = textField(parsed.map, SK::message, &error);
    if (error) co_return *error;
    if (message->trimmed().isEmpty()) co_return missingField(SK::message);
    QStringList to;
    if (!campaignRecipientsOf(parsed.map, &to)) co_return missingField(SK::to);
    if (shopId->isEmpty() || shopId->contains(QLatin1Char('/'))) co_return errorAnswer(404, QStringLiteral("shop_not_found"));
    const docdb::DocumentSnapshot shop = co_await ctx->db().doc(BoutiqueKeys::collection + QLatin1Char('/') + *shopId).get();
    if (!shop.exists()) co_return errorAnswer(404, QStringLiteral("shop_not_found"));
    if (entrepriseIdOf(shop.data()) != caller.entrepriseId) co_return errorAnswer(403, QStringLiteral("other_enterprise"));
    const bool may = co_await callerMay(ctx, caller.record, caller.entrepriseId, UserAction::gererReseaux);
    if (!may) co_return forbidden(QStringLiteral("access_denied"));
    if (const auto wait = ctx->smsCampaignLimits.allow(caller.uid, caller.entrepriseId)) co_return tooMany(*wait);
    // The shop's own account and nothing else: a campaign is the shop's to pay.
    const QString sid = nonEmptyText(shop.data(), BoutiqueKeys::sid);
    const QString token = nonEmptyText(shop.data(), BoutiqueKeys::token);
    const QString sender = nonEmptyText(shop.data(), BoutiqueKeys::senderName);
    if (sid.isEmpty() || token.isEmpty() || sender.isEmpty())
        co_return errorAnswer(412, QStringLiteral("shop_not_configured_sms"));
    // One badly written number would make the gateway refuse its whole batch.
    QStringList recipients;
    for (const QString& n : to)
        if (const auto r = normalizeSmsPhoneNumber(n); r && !r->isEmpty()) recipients << *r;
    // Numbers were given but none could be read: that is a finished campaign with a count of 0,
    // not an error.
    if (recipients.isEmpty()) co_return campaignAnswer(200, {}, 0);
    const std::shared_ptr<AccountSmsSender> account =
        AccountSmsSender::forShopAccount(ctx->deps.smsSettings.apiBaseUrl, sid, token, sender);
    if (!account) co_return campaignAnswer(503, QStringLiteral("sms_not_sent"), 0);
    qint64 sentCount = 0;
    // With 65 numbers, from takes 0, 30 and 60 and the batches hold 30, 30 and 5, since mid stops
    // at the end of the list.
    for (qsizetype from = 0; from < recipients.size(); from += kCampaignBatch) {
        // The pause falls between two batches, so a campaign of one batch doesn't wait.
        if (from > 0) {
            auto pause = platform::sleepFor(kCampaignPauseMs, ctx->clock());
            co_await pause;
        }
        const QStringList batch = recipients.mid(from, kCampaignBatch);
        // The numbers were normalised above, so they go out as they stand.
        auto sending = account->sendAsStored(batch, *message);
        const SmsOutcome outcome = co_await sending;
        // The first refused batch ends the campaign. If the second of three is refused, the answer
        // is 502 with sent_count 30, and the third is not tried; sending the same list again would
        // text the first 30 twice.
        if (!outcome.accepted) co_return campaignAnswer(502, QStringLiteral("sms_not_sent"), sentCount, outcome.gatewayStatus);
        sentCount += batch.size();
    }
    co_return campaignAnswer(200, {}, sentCount);
}

}  // namespace backend
