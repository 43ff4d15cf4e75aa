/*
 * Talks to the back end about mobile-money payments and joins those calls to the sheets on screen.
 * A payment is created first; its reference then feeds a wait whose status question goes back
 * through the API, and status() asks that same question once for a payment left open. Provider
 * answers pass through replyOf(), so a creation and a finished wait reach the checkout in one
 * shape. Failures without a reply travel up as exceptions for the caller to handle.
 */
#include "checkout/mobile_money_api.h"

#include "checkout/djomy_wait_state.h"
#include "mobile_money/mobile_money_request_keys.h"
#include "session/api_service.h"

namespace MMK = MobileMoneyRequestKeys;
using docdb::Map;
using docdb::Value;

// The HTTP client is kept by address and must outlive this object and its running requests.
MobileMoneyApi::MobileMoneyApi(platform::HttpClient& http, TokenSource token) : http_(&http), token_(std::move(token)) {}

QCoro::Task<MobileMoneyPayments::CreateAnswer> MobileMoneyApi::create(MobileMoneyPayments::CreateRequest request) {
    // The token source is asked on each request; no token is kept here.
    QCoro::Task<QString> tokenTask = token_();
    const QString bearer = co_await tokenTask;
    Map body;
    body.insert(MMK::boutiqueId, request.boutiqueId);
    body.insert(MMK::amount, request.amount);
    body.insert(MMK::paymentMethod, request.methodCode);
    body.insert(MMK::phone, request.payerNumber);
    body.insert(MMK::reference, request.merchantReference);
    ApiService api(*http_);
    ApiReply reply;
    std::optional<ApiReply> refused;
    try {
        QCoro::Task<ApiReply> post = api.post(QStringLiteral("mobile-money/create"), body, bearer);
        reply = co_await post;
    } catch (const ApiHttpFailure& f) {
        // Without a reply there is no code to show, so the failure goes on to the caller, which
        // must catch it.
        if (!f.reply()) throw;
        refused = f.reply();
    }
    MobileMoneyPayments::CreateAnswer answer;
    if (refused) {
        // A body that is not a map is read as an empty one, so a missing, empty or non-text code
        // ends in the general failure key.
        const Map m = refused->body.isMap() ? refused->body.toMap() : Map{};
        const Value code = m.value(QStringLiteral("error"));
        answer.reply.errorMessage = code.isString() && !code.toString().isEmpty() ? code.toString()
                                                                                   : QStringLiteral("djomy_payment_failed");
        co_return answer;
    }
    const Map m = reply.body.isMap() ? reply.body.toMap() : Map{};
    answer.reply = BackendMobileMoney::replyOf(DjomyPaymentResponse::fromJson(m));
    // The back end's reference is the one its ledger holds.
    const Value ref = m.value(MMK::reference);
    // A failed reply, or one with no reference, keeps the transaction id that replyOf() copied.
    if (answer.reply.success && ref.isString() && !ref.toString().isEmpty()) answer.reply.transactionId = ref.toString();
    const Value source = m.value(MMK::credentialsSource);
    answer.credentialsSource = source.isString() ? source.toString() : QString();
    co_return answer;
}

QCoro::Task<std::optional<DjomyPaymentResponse>> MobileMoneyApi::status(QString boutiqueId, QString reference) {
    QCoro::Task<QString> tokenTask = token_();
    const QString bearer = co_await tokenTask;
    Map body;
    body.insert(MMK::boutiqueId, boutiqueId);
    body.insert(MMK::reference, reference);
    ApiService api(*http_);
    // Unlike create(), an HTTP failure is not caught here, even when it carries a reply.
    QCoro::Task<ApiReply> post = api.post(QStringLiteral("mobile-money/status"), body, bearer);
    const ApiReply reply = co_await post;
    if (!reply.body.isMap()) co_return std::nullopt;
    DjomyPaymentResponse r = DjomyPaymentResponse::fromJson(reply.body.toMap());
    // An unsuccessful answer says nothing about the payment itself, so it becomes "no status"
    // rather than a failed payment.
    if (!r.success) co_return std::nullopt;
    co_return r;
}

BackendMobileMoney::BackendMobileMoney(std::shared_ptr<MobileMoneyApi> api, std::shared_ptr<MobileMoneySheets> sheets,
                                       platform::Clock& clock)
    : api_(std::move(api)), sheets_(std::move(sheets)), clock_(clock) {}

// Static, so that MobileMoneyApi::create() can share the mapping with the end of a wait.
MobileMoneyCreateReply BackendMobileMoney::replyOf(const DjomyPaymentResponse& r) {
    MobileMoneyCreateReply out;
    out.success = r.success;
    if (r.error) out.errorMessage = r.error->message;
    out.message = r.message;
    out.transactionId = r.transactionId;
    out.merchantPaymentReference = r.merchantPaymentReference;
    out.status = r.status;
    return out;
}

QCoro::Task<std::optional<QString>> BackendMobileMoney::askPayerNumber(qint64 amount, QString devise, Method method) {
    QCoro::Task<std::optional<QString>> ask = sheets_->askPayerNumber(amount, std::move(devise), std::move(method));
    co_return co_await ask;
}

QCoro::Task<MobileMoneyPayments::CreateAnswer> BackendMobileMoney::create(CreateRequest request) {
    QCoro::Task<CreateAnswer> create = api_->create(std::move(request));
    co_return co_await create;
}

QCoro::Task<MobileMoneyPayments::WaitResult> BackendMobileMoney::waitForOutcome(CreateRequest request, Method method,
                                                                               QString reference) {
    const std::shared_ptr<MobileMoneyApi> api = api_;
    const QString shop = request.boutiqueId;
    // The check owns its copies of the API pointer and the shop id, because the wait's coroutine
    // can still call it after this function has returned.
    DjomyShared::StatusCheck check = [api, shop](QString ref) { return api->status(shop, std::move(ref)); };
    // Handed over unstarted: the sheet that shows it has to call start().
    auto wait = std::make_shared<DjomyWaitState>(std::move(check), reference, clock_);
    QCoro::Task<DjomyWaitResult> shown =
        sheets_->showWait(request.amount, request.devise, std::move(method), request.payerNumber, wait);
    const DjomyWaitResult result = co_await shown;
    WaitResult out;
    // There is no default case; out starts as cancelled, so an unmapped outcome would be read as a
    // payment still open, not as paid.
    switch (result.outcome) {
    case DjomyWaitOutcome::validated: out.outcome = Outcome::validated; break;
    case DjomyWaitOutcome::failed: out.outcome = Outcome::failed; break;
    case DjomyWaitOutcome::timedOut: out.outcome = Outcome::timedOut; break;
    case DjomyWaitOutcome::cancelled: out.outcome = Outcome::cancelled; break;
    }
    // A wait that ended without a response leaves last at its defaults, and the page then falls
    // back to its general failure text.
    if (result.response) out.last = replyOf(*result.response);
    co_return out;
}

QCoro::Task<MobileMoneyPayments::Status> BackendMobileMoney::status(QString boutiqueId, QString reference) {
    QCoro::Task<std::optional<DjomyPaymentResponse>> ask = api_->status(std::move(boutiqueId), std::move(reference));
    const std::optional<DjomyPaymentResponse> r = co_await ask;
    if (r && (r->isSuccess() || r->isCaptured())) co_return Status::success;
    if (r && r->isFailed()) co_return Status::failed;
    // No answer and an unknown status both count as pending, so a payment is given up only on a
    // clear failure.
    co_return Status::pending;
}
