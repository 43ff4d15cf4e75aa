/*
 * Two coroutine handlers that start a mobile money payment for a shop's sale and later ask the
 * provider how it ended. Both identify the caller, parse the body, check the shop through
 * checkShop, then resolve its credentials and the provider's base address, and return the first
 * refusal they meet. A successful creation writes a ledger entry. The status call finds that entry
 * by reference, requires it to belong to the same shop, and records it again once the provider
 * reports a final outcome, so creation has to come first.
 */
#include "backend/backend_handlers.h"

#include "backend/djomy_credentials.h"
#include "backend/djomy_payment_ledger.h"
#include "backend/djomy_payment_service.h"
#include "mobile_money/djomy_payment_response.h"
#include "foundation/record_fields.h"
#include "mobile_money/mobile_money_request_keys.h"
#include "session/boutique.h"

using docdb::Map;
using docdb::Value;

namespace backend {

namespace {
namespace MMK = MobileMoneyRequestKeys;

// The checked shop of a request: it exists, it is the caller's enterprise's, and the caller
// may take payments.
struct ShopCheck {
    // Set only when all the checks passed; while it is empty, refusal holds the answer to send
    // back.
    std::optional<Boutique> shop;
    ApiAnswer refusal;
};

// The caller is held by reference across the awaits, so it must outlive the task: both handlers
// keep it in their own frame and await the task there. The enterprise is compared before the right
// is looked up, so another enterprise's shop answers other_enterprise whatever the caller's role.
QCoro::Task<ShopCheck> checkShop(std::shared_ptr<BackendContext> ctx, const Caller& caller, QString shopId) {
    ShopCheck out;
    // The id comes from the request and is checked before it names a document; an unusable one
    // gets the same answer as a shop that does not exist.
    if (!usableDjomyId(shopId)) {
        out.refusal = errorAnswer(404, QStringLiteral("shop_not_found"));
        co_return out;
    }
    const docdb::DocumentReference shopRef = ctx->db().collection(BoutiqueKeys::collection).doc(shopId);
    QCoro::Task<docdb::DocumentSnapshot> read = shopRef.get();
    const docdb::DocumentSnapshot snap = co_await read;
    if (!snap.exists()) {
        out.refusal = errorAnswer(404, QStringLiteral("shop_not_found"));
        co_return out;
    }
    if (entrepriseIdOf(snap.data()) != caller.entrepriseId) {
        out.refusal = errorAnswer(403, QStringLiteral("other_enterprise"));
        co_return out;
    }
    QCoro::Task<bool> may = callerMay(ctx, caller.record, caller.entrepriseId, UserAction::effectuerDesPaiements);
    const bool allowed = co_await may;
    if (!allowed) {
        out.refusal = errorAnswer(403, QStringLiteral("permission_denied"));
        co_return out;
    }
    // An unreadable record leaves shop empty and becomes a 422; an exception of another type
    // passes through to the handler's own caller.
    try {
        out.shop = Boutique::fromJson(shopId, snap.data());
    } catch (const records::RecordError&) {
        out.refusal = errorAnswer(422, QStringLiteral("shop_unreadable"));
    }
    co_return out;
}

// Three separate codes for three causes: no credentials resolved for the shop (412), no base
// address in the settings (503), and a provider call that threw (502).
ApiAnswer notConfigured() { return errorAnswer(412, QStringLiteral("djomy_global_not_configured")); }
ApiAnswer providerUnset() { return errorAnswer(503, QStringLiteral("djomy_api_not_configured")); }
ApiAnswer unreachable() { return errorAnswer(502, QStringLiteral("djomy_unreachable")); }

QString entrepriseOf(const Boutique& shop) {
    return records::textForm(shop.entreprise.value(QStringLiteral("id"))).value_or(QString());
}

// Picks the provider's transaction id, then its merchant reference, then the caller's fallback.
// Blank text counts as absent: a transactionId of "  " with a merchantPaymentReference of "M-7"
// gives "M-7".
QString reference(const DjomyPaymentResponse& r, const QString& own) {
    const auto usable = [](const std::optional<QString>& t) { return t && !t->trimmed().isEmpty(); };
    if (usable(r.transactionId)) return *r.transactionId;
    if (usable(r.merchantPaymentReference)) return *r.merchantPaymentReference;
    return own;
}

// A value with no text form reads as an empty string, so an incomplete ledger entry does not stop
// the status handler.
QString textOf(const Map& m, const QString& key) { return records::textForm(m.value(key)).value_or(QString()); }
}  // namespace

QCoro::Task<ApiAnswer> handleMobileMoneyCreate(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    QCoro::Task<CallerCheck> checking = checkCaller(ctx, req.authorization);
    CallerCheck check = co_await checking;
    if (!check.caller) co_return check.refusal;
    ParsedBody parsed = parseBody(req.body);
    if (parsed.error) co_return *parsed.error;
    std::optional<ApiAnswer> error;
    const auto shopId = textField(parsed.map, MMK::boutiqueId, &error);
    const auto method = textField(parsed.map, MMK::paymentMethod, &error);
    const auto phone = textField(parsed.map, MMK::phone, &error);
    const auto merchantRef = textField(parsed.map, MMK::reference, &error);
    // The four fields share one error, tested once here; the dereferences below rely on this
    // return.
    if (error) co_return *error;
    const Value amount = parsed.map.value(MMK::amount);
    // Only a positive integer passes: 0, -500 and an amount sent as text are all refused before
    // anything reaches the provider.
    if (!amount.isInt() || amount.toInt() <= 0) co_return errorAnswer(400, QStringLiteral("invalid_amount"));
    // The comparison is exact, so "om" is refused where "OM" passes.
    if (*method != QLatin1String("OM") && *method != QLatin1String("MOMO"))
        co_return errorAnswer(400, QStringLiteral("invalid_payment_method"));
    if (!DjomyShared::isValidGuineaMobilePhone(*phone)) co_return errorAnswer(400, QStringLiteral("phone_format_error"));
    if (!usableDjomyId(*merchantRef)) co_return errorAnswer(400, QStringLiteral("invalid_reference"));

    QCoro::Task<ShopCheck> shopCheck = checkShop(ctx, *check.caller, *shopId);
    const ShopCheck shop = co_await shopCheck;
    if (!shop.shop) co_return shop.refusal;
    QCoro::Task<std::optional<DjomyCredentials>> resolve = resolveCredentials(ctx, *shop.shop);
    const std::optional<DjomyCredentials> creds = co_await resolve;
    if (!creds) co_return notConfigured();
    const auto base = DjomyPaymentService::baseFromSettings(ctx->settings());
    if (!base) co_return providerUnset();

    DjomyPaymentService client(creds->clientId, creds->clientSecret, creds->partnerDomain, *base, ctx->http());
    DjomyPaymentResponse response;
    // The await has to stay inside the try, since a failure of the call surfaces there. Whatever
    // standard exception it throws is answered as an unreachable provider, and nothing is written
    // to the ledger.
    try {
        QCoro::Task<DjomyPaymentResponse> create = client.createPayment(
            amount.toInt(), QStringLiteral("Vente ") + shop.shop->nom, *method, *phone, *merchantRef);
        response = co_await create;
    } catch (const std::exception&) {
        co_return unreachable();
    }
    ApiAnswer answer;
    answer.body = response.toJson();
    // Added before the success test, so a payment the provider declined also tells which
    // credentials were used.
    answer.body.insert(MMK::credentialsSource, creds->source);
    // A declined payment hands back the provider's answer and leaves no ledger entry.
    if (!response.success) co_return answer;

    // The fallback is the client's own payment reference, or the request's when the client has
    // none. The result goes both into the answer and into the ledger entry, because the status
    // handler looks the payment up by the reference it is sent.
    const QString ref = reference(response, client.paymentReference().value_or(*merchantRef));
    answer.body.insert(MMK::reference, ref);
    DjomyPaymentLedger::PosPayment entry;
    entry.amount = amount.toInt();
    entry.boutiqueId = shop.shop->id;
    entry.boutiqueNom = shop.shop->nom;
    entry.credentialsSource = creds->source;
    entry.devise = shop.shop->devise;
    entry.entrepriseId = entrepriseOf(*shop.shop);
    entry.methodCode = *method;
    entry.phone = *phone;
    entry.reference = ref;
    // A missing or empty provider status is recorded as PENDING.
    entry.status = response.status && !response.status->isEmpty() ? *response.status : QStringLiteral("PENDING");
    QCoro::Task<void> record = DjomyPaymentLedger::recordPosPayment(ctx->db(), entry, true);
    // The answer waits for the ledger write: a status request sent right after it needs the entry
    // to be there.
    co_await record;
    co_return answer;
}

QCoro::Task<ApiAnswer> handleMobileMoneyStatus(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    QCoro::Task<CallerCheck> checking = checkCaller(ctx, req.authorization);
    CallerCheck check = co_await checking;
    if (!check.caller) co_return check.refusal;
    ParsedBody parsed = parseBody(req.body);
    if (parsed.error) co_return *parsed.error;
    std::optional<ApiAnswer> error;
    const auto shopId = textField(parsed.map, MMK::boutiqueId, &error);
    const auto ref = textField(parsed.map, MMK::reference, &error);
    if (error) co_return *error;
    QCoro::Task<ShopCheck> shopCheck = checkShop(ctx, *check.caller, *shopId);
    const ShopCheck shop = co_await shopCheck;
    if (!shop.shop) co_return shop.refusal;

    // Only a payment this shop started here can be asked about.
    if (!usableDjomyId(*ref)) co_return errorAnswer(404, QStringLiteral("payment_not_found"));
    const docdb::DocumentReference entryRef = ctx->db().collection(DjomyPaymentLedger::kCollection).doc(*ref);
    QCoro::Task<docdb::DocumentSnapshot> readEntry = entryRef.get();
    const docdb::DocumentSnapshot entry = co_await readEntry;
    // An entry of another shop gets the same 404 as a missing one, so the answer does not reveal
    // that the reference exists elsewhere.
    if (!entry.exists() || textOf(entry.data(), MMK::boutiqueId) != shop.shop->id)
        co_return errorAnswer(404, QStringLiteral("payment_not_found"));

    QCoro::Task<std::optional<DjomyCredentials>> resolve = resolveCredentials(ctx, *shop.shop);
    const std::optional<DjomyCredentials> creds = co_await resolve;
    if (!creds) co_return notConfigured();
    const auto base = DjomyPaymentService::baseFromSettings(ctx->settings());
    if (!base) co_return providerUnset();

    DjomyPaymentService client(creds->clientId, creds->clientSecret, creds->partnerDomain, *base, ctx->http());
    std::optional<DjomyPaymentResponse> response;
    try {
        QCoro::Task<std::optional<DjomyPaymentResponse>> ask = client.checkPaymentStatus(*ref);
        response = co_await ask;
    } catch (const std::exception&) {
        co_return unreachable();
    }
    ApiAnswer answer;
    // No response from the client means no known outcome: the answer says only that it did not
    // succeed, and the ledger entry keeps its state.
    if (!response) {
        answer.body.insert(QStringLiteral("success"), false);
        co_return answer;
    }
    answer.body = response->toJson();
    // Success, capture and failure are final; with anything else the provider's answer is returned
    // and the ledger is left alone, so the till can ask again.
    const bool done = response->isSuccess() || response->isCaptured() || response->isFailed();
    if (!done) co_return answer;

    // The amount, currency, method, phone and credentials source are carried over from the entry
    // written at creation, not from the provider's answer or the credentials just resolved. Shop
    // and enterprise details come from the shop as it reads now.
    const Map& stored = entry.data();
    DjomyPaymentLedger::PosPayment p;
    const Value storedAmount = stored.value(MMK::amount);
    // A stored amount that is not a number is carried over as 0.
    p.amount = storedAmount.isNumber() ? storedAmount.toInt() : 0;
    p.boutiqueId = shop.shop->id;
    p.boutiqueNom = shop.shop->nom;
    p.credentialsSource = textOf(stored, MMK::credentialsSource);
    p.devise = textOf(stored, QStringLiteral("devise"));
    p.entrepriseId = entrepriseOf(*shop.shop);
    p.methodCode = textOf(stored, MMK::paymentMethod);
    p.phone = textOf(stored, MMK::phone);
    p.reference = *ref;
    // Failure is tested first, so it wins if the response reports several outcomes; a captured
    // payment is recorded as SUCCESS like a successful one.
    p.status = response->isFailed() ? QStringLiteral("FAILED") : QStringLiteral("SUCCESS");
    QCoro::Task<void> record = DjomyPaymentLedger::recordPosPayment(ctx->db(), p, false);
    co_await record;
    co_return answer;
}

}  // namespace backend
