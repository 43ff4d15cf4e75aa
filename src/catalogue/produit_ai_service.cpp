/*
 * Carries the product assistant's traffic with the back end: starting a job through the callable,
 * following the user's jobs, repeating and deleting them. A start goes through buildRequest and
 * callStart, and its answer must hold a job id. retryJob rebuilds a ProduitAiStart from the stored
 * request and takes the same path. Refusals and failed calls become a ProduitAiException whose
 * text can be shown, with callableErrorMessage choosing the words for errors the callable reports.
 * Listing and deleting go by the id of the session's user.
 */
#include "catalogue/produit_ai_service.h"

#include "catalogue/categorie_keys.h"
#include "foundation/app_translations.h"
#include "foundation/record_fields.h"
#include "platform/http_client.h"
#include "session/session_user_source.h"

#include <QLoggingCategory>
#include <QUrl>

namespace AiK = ProduitAiKeys;

namespace {
Q_LOGGING_CATEGORY(lcAi, "dorvik.catalogue.ai")

QString aiText(const docdb::Value& v) { return records::textForm(v).value_or(QString()); }
// The same rule as notFalse in the job reader. The two must agree, or a retry would run with other
// options than the job shows.
bool aiNotFalse(const docdb::Value& v) { return !(v.isBool() && !v.toBool()); }
bool aiExactlyTrue(const docdb::Value& v) { return v.isBool() && v.toBool(); }

QString sessionUid(const CatalogueSources& sources) {
    const auto user = sources.session.user();
    // Empty without a user; both deletions test for that before they touch the database.
    return user ? user->id : QString();
}

docdb::CollectionReference jobs(const docdb::Database& db) { return db.collection(AiK::collection); }

// Diagnostics only: the code and message, never the request, the photo or a key.
void logCallable(const CallableError& e) {
    qCWarning(lcAi).noquote() << "[ProductAI] callable error" << e.code() << e.message();
}

QCoro::Task<docdb::Map> callStart(CallableFunctions& callable, docdb::Map request) {
    auto task = callable.call(AiK::callable, std::move(request));
    co_return co_await task;
}
}  // namespace

namespace ProduitAiService {

// Free texts and ids are trimmed here, so callers may pass them as typed. Categories, currency,
// shop type, locale and barcodes go as given.
docdb::Map buildRequest(const ProduitAiStart& s) {
    docdb::Map m;
    m.insert(QStringLiteral("categories"), s.categories);
    m.insert(QStringLiteral("currency"), s.currency);
    m.insert(QStringLiteral("boutiqueType"), s.boutiqueType);
    m.insert(QStringLiteral("locale"), s.locale);
    m.insert(QStringLiteral("analyzeFields"), s.analyzeFields);
    m.insert(QStringLiteral("generateImage"), s.generateImage);
    m.insert(QStringLiteral("mimeType"), s.mimeType);
    m.insert(QStringLiteral("productName"), s.productName.trimmed());
    m.insert(QStringLiteral("productDescription"), s.productDescription.trimmed());
    m.insert(QStringLiteral("boutiqueId"), s.boutiqueId.trimmed());
    m.insert(QStringLiteral("entrepriseId"), s.entrepriseId.trimmed());
    m.insert(QStringLiteral("produitId"), s.produitId.trimmed());
    m.insert(QStringLiteral("autoApply"), s.autoApply);
    m.insert(QStringLiteral("createProduct"), s.createProduct);
    m.insert(QStringLiteral("lockProductName"), s.lockProductName);
    docdb::Array codes;
    for (const QString& c : s.barcodes) codes.push_back(docdb::Value(c));
    m.insert(QStringLiteral("barcodes"), codes);
    // The optional parts are left out when absent rather than sent as null.
    if (s.boutique) m.insert(QStringLiteral("boutique"), *s.boutique);
    if (s.productDraft) m.insert(QStringLiteral("productDraft"), *s.productDraft);
    // Base64 is plain ASCII, so Latin-1 loses nothing. It grows the photo by a third: 3,000,000
    // bytes become 4,000,000 characters.
    if (!s.imageBytes.isEmpty()) m.insert(QStringLiteral("imageBase64"), QString::fromLatin1(s.imageBytes.toBase64()));
    return m;
}

// Looks for the most telling text in order: a missing function, the error's own message, its
// details, then a generic text.
QString callableErrorMessage(const CallableError& e) {
    if (e.code() == QStringLiteral("not-found")) return T("product_ai_function_not_deployed");
    const QString message = e.message().trimmed();
    // A bare "INTERNAL", in any letter case, tells the user nothing, so the details are tried.
    // Message " internal " with details {message: "Quota"} gives "Quota".
    if (!message.isEmpty() && message.toUpper() != QStringLiteral("INTERNAL")) return message;
    const docdb::Value d = e.details();
    if (d.isString() && !d.toString().trimmed().isEmpty()) return d.toString().trimmed();
    if (d.isMap()) {
        const docdb::Map m = d.toMap();
        // "error" is read only when there is no "message" key; a "message" that is present but
        // blank leads to the generic text.
        const QString inner = aiText(m.contains(QStringLiteral("message")) ? m.value(QStringLiteral("message"))
                                                                        : m.value(QStringLiteral("error")))
                                  .trimmed();
        if (!inner.isEmpty()) return inner;
    }
    return T("product_ai_error_generic");
}

QCoro::Task<QString> startAssist(CatalogueSources sources, ProduitAiStart start) {
    docdb::Map answer;
    // Both handlers fill this in and the throw follows the try block, so either kind of failure
    // leaves as the same exception type. Other exceptions pass through unchanged.
    std::optional<QString> refusal;
    try {
        auto call = callStart(sources.callable, buildRequest(start));
        answer = co_await call;
    } catch (const CallableError& e) {
        logCallable(e);
        refusal = callableErrorMessage(e);
    } catch (const CallableTransportError& e) {
        qCWarning(lcAi).noquote() << "[ProductAI] MetaFunctionException:" << e.message();
        // Here the missing function is recognised by the wording alone: "HTTP 404" or "Not Found"
        // gives the not-deployed text, and other wordings are shown as they are.
        const bool missing = e.message().contains(QStringLiteral("404")) ||
                             e.message().toLower().contains(QStringLiteral("not found"));
        refusal = missing ? T("product_ai_function_not_deployed") : e.message();
    }
    if (refusal) throw ProduitAiException(*refusal);
    const QString id = aiText(answer.value(QStringLiteral("jobId")));
    // An answer without a job id counts as a failure, because the caller would have nothing to
    // follow.
    if (id.isEmpty()) throw ProduitAiException(T("product_ai_error_generic"));
    co_return id;
}

// Prefers the id at the top of the request and falls back to boutique.entreprise.id. A blank id
// counts as absent in both places.
std::optional<QString> entrepriseIdFromRequest(const docdb::Map& request) {
    const QString direct = aiText(request.value(QStringLiteral("entrepriseId"))).trimmed();
    if (!direct.isEmpty()) return direct;
    const docdb::Value shop = request.value(QStringLiteral("boutique"));
    if (shop.isMap() && shop.toMap().value(QStringLiteral("entreprise")).isMap()) {
        const QString id = aiText(shop.toMap().value(QStringLiteral("entreprise")).toMap().value(QStringLiteral("id"))).trimmed();
        if (!id.isEmpty()) return id;
    }
    return std::nullopt;
}

QStringList parseBarcodes(const docdb::Value& value) {
    QStringList out;
    if (!value.isArray()) return out;
    for (const docdb::Value& v : value.toArray()) {
        // Blank codes are dropped; order and duplicates are kept, so ["12 ", "", "12"] gives
        // ["12", "12"].
        const QString code = aiText(v).trimmed();
        if (!code.isEmpty()) out.append(code);
    }
    return out;
}

// Ends in one of three ways: the bytes, none when the address or the answer is unusable, or an
// exception when no reply came. http is held by reference and must outlive the task.
QCoro::Task<std::optional<QByteArray>> fetchPicture(platform::HttpClient& http, QString address) {
    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) || url.host().isEmpty())
        co_return std::nullopt;
    platform::HttpRequest req;
    req.url = url;
    req.timeoutMs = kPictureTimeoutMs;
    // Stopped at the limit rather than held whole.
    req.maxBodyBytes = kMaxPictureBytes;
    auto send = http.send(std::move(req));
    const platform::HttpResponse res = co_await send;
    if (!res.replied()) throw ProduitAiException(res.errorText);
    // Only status 200 counts as a picture. A body of exactly kMaxPictureBytes is accepted, and one
    // byte more gives none.
    if (res.status != 200 || res.body.size() > kMaxPictureBytes) co_return std::nullopt;
    co_return res.body;
}

// Starts a job from the stored request of an earlier one and returns the id the back end answers.
// The earlier job's document is not changed here.
QCoro::Task<QString> retryJob(CatalogueSources sources, ProduitAiJob job) {
    if (!job.request || job.request->isEmpty()) throw ProduitAiException(T("product_ai_job_not_found"));
    const docdb::Map q = *job.request;
    ProduitAiStart s;
    const QString source = aiText(q.value(QStringLiteral("sourceImageUrl"))).trimmed();
    if (!source.isEmpty()) {
        auto fetch = fetchPicture(sources.http, source);
        const std::optional<QByteArray> photo = co_await fetch;
        // Without its photo the retry would ask for something else than the first run did, so it
        // stops here. When no reply came, fetchPicture has already thrown with its own text.
        if (!photo) throw ProduitAiException(T("product_ai_retry_image_failed"));
        s.imageBytes = *photo;
    }
    const docdb::Value cats = q.value(QStringLiteral("categories"));
    if (cats.isArray())
        for (const docdb::Value& c : cats.toArray()) {
            if (!c.isMap()) continue;
            const QString id = aiText(c.toMap().value(CategorieKeys::id));
            const QString nom = aiText(c.toMap().value(CategorieKeys::nom));
            // Passes on only the id and name of each category and skips an entry that lacks
            // either.
            if (!id.isEmpty() && !nom.isEmpty()) s.categories.push_back(docdb::Map{{CategorieKeys::id, id}, {CategorieKeys::nom, nom}});
        }
    // Also finds an id held only inside the stored shop, so the new request carries it at the top
    // level.
    s.entrepriseId = entrepriseIdFromRequest(q).value_or(QString());
    s.productName = aiText(q.value(QStringLiteral("productName")));
    s.productDescription = aiText(q.value(QStringLiteral("productDescription")));
    s.boutiqueId = aiText(q.value(QStringLiteral("boutiqueId")));
    s.produitId = aiText(q.value(QStringLiteral("produitId")));
    // The fallback replaces only a missing or null value. A locale stored as "" stays "", while an
    // absent one becomes "fr".
    const auto orDefault = [&](const char* key, const QString& fallback) {
        const QString v = aiText(q.value(QString::fromUtf8(key)));
        return q.contains(QString::fromUtf8(key)) && !q.value(QString::fromUtf8(key)).isNull() ? v : fallback;
    };
    s.currency = orDefault("currency", QStringLiteral("GNF"));
    s.boutiqueType = orDefault("boutiqueType", QString());
    s.locale = orDefault("locale", QStringLiteral("fr"));
    s.mimeType = orDefault("mimeType", QStringLiteral("image/jpeg"));
    // Absent flags take the same defaults as in ProduitAiJob::fromMap: the first three on, the
    // next two off.
    s.analyzeFields = aiNotFalse(q.value(QStringLiteral("analyzeFields")));
    s.generateImage = aiNotFalse(q.value(QStringLiteral("generateImage")));
    s.autoApply = aiNotFalse(q.value(QStringLiteral("autoApply")));
    s.createProduct = aiExactlyTrue(q.value(QStringLiteral("createProduct")));
    s.lockProductName = aiExactlyTrue(q.value(QStringLiteral("lockProductName")));
    // A value that is not a map leaves the option unset, and buildRequest then omits the key.
    if (q.value(QStringLiteral("boutique")).isMap()) s.boutique = q.value(QStringLiteral("boutique")).toMap();
    if (q.value(QStringLiteral("productDraft")).isMap()) s.productDraft = q.value(QStringLiteral("productDraft")).toMap();
    s.barcodes = parseBarcodes(q.value(QStringLiteral("barcodes")));
    auto start = startAssist(sources, std::move(s));
    co_return co_await start;
}

QCoro::Task<void> deleteJob(CatalogueSources sources, QString jobId) {
    const QString uid = sessionUid(sources);
    if (jobId.isEmpty() || uid.isEmpty()) throw ProduitAiException(T("product_ai_job_not_found"));
    docdb::DocumentReference ref = jobs(sources.db).doc(jobId);
    // Read first because the owner is known only from the document. A job that does not exist and
    // one owned by another user give the same message.
    auto read = ref.get();
    const docdb::DocumentSnapshot snap = co_await read;
    if (!snap.exists() || aiText(snap.data().value(AiK::uid)) != uid) throw ProduitAiException(T("product_ai_job_not_found"));
    auto removal = ref.remove();
    co_await removal;
}

QCoro::Task<int> deleteAllJobs(CatalogueSources sources) {
    const QString uid = sessionUid(sources);
    // Without a user there is nothing to delete, so this counts as zero rather than as a failure,
    // unlike deleteJob.
    if (uid.isEmpty()) co_return 0;
    auto read = jobs(sources.db).whereEqualTo(AiK::uid, uid).get();
    const docdb::QuerySnapshot snap = co_await read;
    const auto& docs = snap.docs();
    // Walks the documents in slices, the last one possibly shorter: with a batch size of 2, five
    // documents go as 2, 2 and 1. Each commit is awaited before the next slice, so a failure
    // leaves the earlier slices deleted and the count is not returned.
    for (std::size_t from = 0; from < docs.size(); from += kDeleteBatchSize) {
        docdb::WriteBatch batch = sources.db.batch();
        const std::size_t to = std::min(docs.size(), from + kDeleteBatchSize);
        for (std::size_t i = from; i < to; ++i) batch.remove(sources.db.doc(docs[i].path()));
        auto commit = batch.commit();
        co_await commit;
    }
    co_return int(docs.size());
}

docdb::ListenerRegistration watchUserJobs(const CatalogueSources& sources, const QString& boutiqueId, const std::optional<QString>& entrepriseId,
                                          std::function<void(std::vector<ProduitAiJob>)> onJobs,
                                          docdb::ErrorCallback onError) {
    const QString shop = boutiqueId.trimmed();
    const QString entreprise = entrepriseId.value_or(QString()).trimmed();
    // The query selects by user only; the shop is filtered afterwards in the callback. kWatchLimit
    // therefore counts jobs of all the user's shops, and one shop's list can be shorter than the
    // limit.
    return jobs(sources.db)
        .whereEqualTo(AiK::uid, sessionUid(sources))
        .orderBy(AiK::createdAt, true)
        .limit(kWatchLimit)
        .addSnapshotListener(
            [shop, entreprise, onJobs = std::move(onJobs)](const docdb::QuerySnapshot& snap) {
                std::vector<ProduitAiJob> list;
                for (const docdb::DocumentSnapshot& doc : snap.docs()) {
                    ProduitAiJob j = ProduitAiJob::fromSnapshot(doc);
                    // A shop id decides alone, and entreprise is looked at only without one. With
                    // both empty, every job passes. The ids are compared with the trimmed
                    // arguments, while the job's own are taken as stored.
                    if (!shop.isEmpty() ? j.boutiqueId == shop : (entreprise.isEmpty() || j.entrepriseId == entreprise))
                        list.push_back(std::move(j));
                }
                if (onJobs) onJobs(std::move(list));
            },
            std::move(onError));
}

}  // namespace ProduitAiService
