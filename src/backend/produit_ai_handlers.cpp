/*
 * Answers the callable functions of the backend and runs the product assistant's jobs. A call is
 * checked for a signed-in caller, its body is parsed, and its name picks the handler. Starting the
 * assistant tests the enterprise, the caller's rights and the configuration, stores a "pending"
 * job and answers with its id while the work goes on in the background. The job document is the
 * link between the two: the background work reports its progress and its end there through setJob.
 */
#include "backend/backend_handlers.h"
#include "backend/biometric_clock.h"
#include "backend/meta_handlers.h"

#include "backend/djomy_payment_service.h"
#include "backend/storefront_payment_secrets_handlers.h"
#include "backend/produit_ai_creation.h"
#include "catalogue/produit_ai_job_keys.h"
#include "hr/pointage_device_keys.h"
#include "docdb/json.h"
#include "foundation/offline_safe.h"
#include "mobile_money/boutique_djomy_keys.h"
#include "foundation/record_fields.h"
#include "platform/deployment_settings.h"
#include "platform/http_client.h"
#include "session/entreprise.h"
#include "session/entreprise_keys.h"
#include "session/storefront_payment_secrets_service.h"

#include <QUrl>

using docdb::Map;
using docdb::Value;

namespace backend {

// The body is {"error": {"code", "message"}}: the code is for programs to test, and the HTTP
// status is set beside it.
ApiAnswer callableError(int status, const QString& code, const QString& message) {
    ApiAnswer a;
    a.status = status;
    a.body.insert(QStringLiteral("error"), Map{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}});
    return a;
}

// Leaves the status at the answer's default and puts the result under "result", the counterpart of
// "error" above.
ApiAnswer callableResult(const Map& result) {
    ApiAnswer a;
    a.body.insert(QStringLiteral("result"), result);
    return a;
}

namespace {
// The reply may carry a picture inline as base64, which takes 4 characters for 3 bytes: 32 MiB of
// text holds at most about 24 MiB of picture.
constexpr qint64 kMaxAiReplyBytes = 32 * 1024 * 1024;
// Two minutes, in milliseconds.
constexpr int kAiTimeoutMs = 120000;

struct AiService {
    QString url, key;
};

// The AI service of the deployment: none when unset, or when it is not HTTPS and not on this
// machine (the key never travels in clear).
std::optional<AiService> aiService(const platform::DeploymentSettings& s) {
    AiService ai{s.value(platform::Setting::productAiServiceUrl).trimmed(), s.value(platform::Setting::productAiApiKey)};
    if (ai.url.isEmpty() || !DjomyPaymentService::isSafeBase(ai.url)) return std::nullopt;
    return ai;
}

// A missing key or a value of another type, such as the text "true", counts as off.
bool flag(const Map& m, const QString& key) {
    const Value v = m.value(key);
    return v.isBool() && v.toBool();
}

// Merges the fields into the job, so keys not given here, such as the request and the owner's uid,
// stay as they were. Each call also renews the update time.
QCoro::Task<void> setJob(docdb::Database db, QString id, Map fields) {
    fields.insert(ProduitAiKeys::updatedAt, docdb::FieldValue::serverTimestamp());
    docdb::SetOptions merge;
    merge.merge = true;
    const docdb::DocumentReference ref = db.collection(ProduitAiKeys::collection).doc(id);
    QCoro::Task<void> write = ref.set(fields, merge);
    co_await write;
}

// What the AI service answered, kept to the fields of the job's result.
std::optional<Map> resultOf(const platform::HttpResponse& r) {
    // Any status but 200 counts as a failure, other 2xx ones included.
    if (!r.replied() || r.status != 200) return std::nullopt;
    QString error;
    const Value v = docdb::json::read(r.body, &error);
    if (!error.isEmpty() || !v.isMap()) return std::nullopt;
    Map out;
    // Other fields of the reply are dropped and null ones left out, so the service cannot add keys
    // of its own to the stored result.
    for (const char* key : {"analysis", "generatedImageBase64", "generatedImageUrl", "imageGenerationError"})
        if (const Value* field = v.toMap().find(QString::fromLatin1(key)); field && !field->isNull())
            out.insert(QString::fromLatin1(key), *field);
    return out;
}

Map failure(const QString& why) {
    return Map{{ProduitAiKeys::status, QStringLiteral("failed")}, {ProduitAiKeys::error, why}};
}

// Works one job to its end: "processing", the AI service, then "completed" or "failed"; a
// create job completes once its product exists. A failed job keeps its request for a retry.
QCoro::Task<void> workJob(std::shared_ptr<BackendContext> ctx, QString id, Map request, AiService ai, Caller caller) {
    QCoro::Task<void> processing = setJob(ctx->db(), id, Map{{ProduitAiKeys::status, QStringLiteral("processing")}});
    co_await processing;
    platform::HttpRequest req;
    req.method = QByteArrayLiteral("POST");
    req.url = QUrl(ai.url);
    req.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    // Without a configured key the header is left out altogether, so no empty bearer token is
    // sent.
    if (!ai.key.isEmpty()) req.headers.append({QByteArrayLiteral("Authorization"), "Bearer " + ai.key.toUtf8()});
    req.body = docdb::json::write(Value(Map{{QStringLiteral("request"), request}}));
    req.timeoutMs = kAiTimeoutMs;
    req.maxBodyBytes = kMaxAiReplyBytes;
    QCoro::Task<platform::HttpResponse> exchange = ctx->http().send(std::move(req));
    const platform::HttpResponse reply = co_await exchange;
    const std::optional<Map> result = resultOf(reply);
    Map end;
    // No reply, a wrong status and an unreadable body all end here, with one text for the user.
    if (!result) {
        // Neither the service's body nor the request goes to the log: they may hold the photo.
        qWarning("backend: product AI job failed (HTTP %d)", reply.status);
        end = failure(QStringLiteral("Le service IA n'a pas pu traiter la demande."));
    } else if (flag(request, QStringLiteral("createProduct"))) {
        QCoro::Task<AiProduitCreation> creating = createProductForJob(ctx, caller, id, request, *result);
        AiProduitCreation created;
        // An exception from the creation surfaces at the co_await. Caught here, it still leads to
        // the final write below; otherwise the job would stay at "processing".
        try {
            created = co_await creating;
        } catch (const std::exception&) {
            // Not the error's text: a refused write may quote the request's fields.
            qWarning("backend: the product of an AI job could not be written");
            created.refusal = AiCreationText::notCreated;
        }
        // A refusal marks the whole job as failed, and the AI service's result is then not stored.
        if (created.refusal) {
            end = failure(*created.refusal);
        } else {
            end.insert(ProduitAiKeys::status, QStringLiteral("completed"));
            end.insert(ProduitAiKeys::result, *result);
            end.insert(ProduitAiKeys::createdProduitId, created.produitId);
        }
    } else {
        end.insert(ProduitAiKeys::status, QStringLiteral("completed"));
        end.insert(ProduitAiKeys::result, *result);
    }
    // Each branch above has filled the end state, so the job is closed by this single write. If it
    // fails, the error goes to the handler given to runInBackground.
    QCoro::Task<void> done = setJob(ctx->db(), id, end);
    co_await done;
}

// Every refusal comes before the job is stored, so a refused call leaves no "pending" document
// that nobody works on.
QCoro::Task<ApiAnswer> startProductAiAssist(std::shared_ptr<BackendContext> ctx, Caller caller, Map request) {
    const docdb::DocumentReference entRef = ctx->db().collection(EntrepriseKeys::collection).doc(caller.entrepriseId);
    QCoro::Task<docdb::DocumentSnapshot> readEnt = entRef.get();
    const docdb::DocumentSnapshot ent = co_await readEnt;
    // An enterprise that does not exist is refused like one whose switch is off.
    if (!ent.exists() || !records::parseSwitch(ent.data().value(EntrepriseKeys::moduleProductAi)))
        co_return callableError(403, QStringLiteral("permission-denied"), QStringLiteral("The product assistant is off for this enterprise."));
    // Only a job that creates a product needs this right and a valid shop; a plain analysis goes
    // on without either.
    if (flag(request, QStringLiteral("createProduct"))) {
        QCoro::Task<bool> may = callerMay(ctx, caller.record, caller.entrepriseId, UserAction::ajouterModifierDesProduits);
        const bool allowed = co_await may;
        if (!allowed) co_return callableError(403, QStringLiteral("permission-denied"), QStringLiteral("The caller may not add products."));
        // The product goes only into a shop of the caller's own enterprise.
        QCoro::Task<std::optional<Map>> readShop =
            callersShop(ctx, caller.entrepriseId, records::textForm(request.value(QStringLiteral("boutiqueId"))).value_or(QString()));
        const std::optional<Map> shop = co_await readShop;
        if (!shop) co_return callableError(403, QStringLiteral("permission-denied"), AiCreationText::noShop);
    }
    const std::optional<AiService> ai = aiService(ctx->settings());
    if (!ai) co_return callableError(404, QStringLiteral("not-found"), QStringLiteral("No AI service is configured."));

    const docdb::DocumentReference ref = ctx->db().collection(ProduitAiKeys::collection).doc();
    Map job;
    job.insert(ProduitAiKeys::uid, caller.uid);
    job.insert(ProduitAiKeys::status, QStringLiteral("pending"));
    job.insert(ProduitAiKeys::request, request);
    job.insert(ProduitAiKeys::createdAt, docdb::FieldValue::serverTimestamp());
    QCoro::Task<void> write = ref.set(job);
    // The "pending" write has to finish before the work starts, or it could overwrite the
    // "processing" status the work sets.
    co_await write;
    // The caller does not wait for the AI service; errors that escape the work arrive in this
    // handler, since no answer is left to carry them.
    runInBackground(workJob(ctx, ref.id(), request, *ai, caller), [](std::exception_ptr) {
        qWarning("backend: a product AI job could not be finished");
    });
    co_return callableResult(Map{{QStringLiteral("jobId"), ref.id()}});
}
}  // namespace

QCoro::Task<ApiAnswer> handleCallable(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    // The token before the body: a body of megabytes is read only for someone signed in.
    QCoro::Task<CallerCheck> checking = checkCaller(ctx, req.authorization);
    const CallerCheck check = co_await checking;
    if (!check.caller) {
        // A 401 means nobody is identified; any other refusal is reported as a lack of permission,
        // with its own status kept.
        const bool noToken = check.refusal.status == 401;
        co_return callableError(check.refusal.status, noToken ? QStringLiteral("unauthenticated") : QStringLiteral("permission-denied"),
                                QStringLiteral("The caller is not signed in."));
    }
    ParsedBody parsed = parseBody(req.body);
    if (parsed.error) co_return callableError(400, QStringLiteral("invalid-argument"), QStringLiteral("The body must be a JSON object."));
    const Value data = parsed.map.value(QStringLiteral("data"));
    // Missing or non-object data becomes an empty map, which leaves each handler to judge the
    // fields it lacks.
    const Map request = data.isMap() ? data.toMap() : Map{};
    // The name arrives percent-encoded from the path and is decoded before it is compared.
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
    // Asked last: an empty optional means the name is not one of its functions either, and the
    // call ends as not found.
    std::optional<QCoro::Task<ApiAnswer>> meta = metaCallable(name, ctx, *check.caller, request);
    if (meta) {
        const ApiAnswer answer = co_await *meta;
        co_return answer;
    }
    co_return callableError(404, QStringLiteral("not-found"), QStringLiteral("No callable function of that name."));
}

}  // namespace backend
