/*
 * Receives every callable request and passes it to the handler its name selects. It identifies the
 * caller, parses the body, unwraps the arguments and then compares the name with one group of
 * functions after another. Handlers therefore start with a known caller and a map, and have only
 * their own rights and fields to check.
 */
#include "backend/backend_handlers.h"
#include "backend/backend_context.h"
#include "backend/biometric_clock.h"
#include "backend/meta_handlers.h"
#include "backend/produit_ai_handlers.h"
#include "backend/storefront_domain_handlers.h"
#include "backend/storefront_payment_secrets_handlers.h"
#include "hr/pointage_device_keys.h"
#include "mobile_money/boutique_djomy_keys.h"
#include "session/storefront_payment_secrets_service.h"

#include <QUrl>

using docdb::Map;
using docdb::Value;

namespace backend {

// The back end's callable functions, by name.
QCoro::Task<ApiAnswer> handleCallable(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    // The token before the body: a body of megabytes is read only for someone signed in.
    QCoro::Task<CallerCheck> checking = checkCaller(ctx, req.authorization);
    const CallerCheck check = co_await checking;
    if (!check.caller) {
        // A 401 becomes unauthenticated; any other refusal keeps its status and is reported as
        // permission-denied.
        const bool noToken = check.refusal.status == 401;
        co_return callableError(check.refusal.status, noToken ? QStringLiteral("unauthenticated") : QStringLiteral("permission-denied"),
                                QStringLiteral("The caller is not signed in."));
    }
    ParsedBody parsed = parseBody(req.body);
    if (parsed.error) co_return callableError(400, QStringLiteral("invalid-argument"), QStringLiteral("The body must be a JSON object."));
    const Value data = parsed.map.value(QStringLiteral("data"));
    // Arguments come wrapped in "data". If it is absent or not a map, as in {"data": 5}, the
    // handler gets an empty map and sees each field as missing.
    const Map request = data.isMap() ? data.toMap() : Map{};
    // Decoded before the comparisons, so start%50roductAiAssist also matches startProductAiAssist.
    const QString name = QUrl::fromPercentEncoding(req.pathArg.toUtf8());
    if (name == QLatin1String("startProductAiAssist")) {
        QCoro::Task<ApiAnswer> start = startProductAiAssist(ctx, *check.caller, request);
        co_return co_await start;
    }
    if (name == BoutiqueDjomyKeys::overviewCallable) {
        QCoro::Task<ApiAnswer> overview = boutiqueDjomyOverview(ctx, *check.caller, request);
        co_return co_await overview;
    }
    if (name == StorefrontPaymentSecretsKeys::callable) {
        QCoro::Task<ApiAnswer> save = saveStorefrontPaymentSecrets(ctx, *check.caller, request);
        co_return co_await save;
    }
    if (name == PointageDeviceKeys::addressCallable) {
        QCoro::Task<ApiAnswer> address = biometricDeviceAddress(ctx, *check.caller, request);
        co_return co_await address;
    }
    if (name == BoutiqueDjomyKeys::payoutCallable) {
        QCoro::Task<ApiAnswer> payout = requestBoutiqueDjomyPayout(ctx, *check.caller, request);
        co_return co_await payout;
    }
    // This test covers a group of names, so the name is passed on for the handler to tell them
    // apart.
    if (isStorefrontDomainCallable(name)) {
        QCoro::Task<ApiAnswer> domain = storefrontDomainCallable(ctx, *check.caller, name, request);
        co_return co_await domain;
    }
    // Asked last: an empty optional means the name is not one of its own either, which leads to
    // the 404.
    std::optional<QCoro::Task<ApiAnswer>> meta = metaCallable(name, ctx, *check.caller, request);
    if (meta) {
        const ApiAnswer answer = co_await *meta;
        co_return answer;
    }
    co_return callableError(404, QStringLiteral("not-found"), QStringLiteral("No callable function of that name."));
}

}  // namespace backend
