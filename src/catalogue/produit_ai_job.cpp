/*
 * Turns a stored job document into a ProduitAiJob, then answers what to call it and which form it
 * belongs to. fromSnapshot passes the id and fields to fromMap, which reads the status and result
 * first and the request last, handing the analysis part to ProduitAiAnalysis::fromMap. Fields are
 * read leniently: one that is missing or of the wrong shape leaves a default or an empty text
 * instead of stopping the read.
 */
#include "catalogue/produit_ai_job.h"

#include "catalogue/wholesale_prices.h"
#include "foundation/app_translations.h"
#include "foundation/record_fields.h"

namespace AiK = ProduitAiKeys;

namespace {
QString text(const docdb::Value& v) { return records::textForm(v).value_or(QString()); }

std::optional<QString> trimmedOrNone(const docdb::Value& v) {
    const auto t = records::textForm(v);
    if (!t) return std::nullopt;
    return t->trimmed();
}

// Only a stored boolean false gives false, so a missing field, a null or the text "false" still
// means yes. exactlyTrue is the mirror image: only a stored boolean true gives true.
bool notFalse(const docdb::Value& v) { return !(v.isBool() && !v.toBool()); }
bool exactlyTrue(const docdb::Value& v) { return v.isBool() && v.toBool(); }
}  // namespace

ProduitAiAnalysis ProduitAiAnalysis::fromMap(const docdb::Map& m) {
    ProduitAiAnalysis a;
    a.nom = trimmedOrNone(m.value(QStringLiteral("nom")));
    a.description = trimmedOrNone(m.value(QStringLiteral("description")));
    // Kept as stored, unlike the texts around it; resolveCategoryId trims it before comparing.
    a.categorieId = records::textForm(m.value(QStringLiteral("categorie_id")));
    a.categorieNom = trimmedOrNone(m.value(QStringLiteral("categorie_nom")));
    a.prixVente = WholesalePrices::parseGrosInt(m.value(QStringLiteral("prix_vente_suggestion")));
    a.prixAchat = WholesalePrices::parseGrosInt(m.value(QStringLiteral("prix_achat_suggestion")));
    return a;
}

ProduitAiJob ProduitAiJob::fromSnapshot(const docdb::DocumentSnapshot& doc) {
    // A document that does not exist becomes an empty map, so the caller gets a job with the id,
    // status pending and no request rather than an error.
    return fromMap(doc.id(), doc.exists() ? doc.data() : docdb::Map{});
}

ProduitAiJob ProduitAiJob::fromMap(const QString& id, const docdb::Map& m) {
    ProduitAiJob j;
    j.id = id;
    const QString status = text(m.value(AiK::status));
    // Any other text, or none, leaves the status at pending.
    if (status == QStringLiteral("processing")) j.status = ProduitAiJobStatus::processing;
    else if (status == QStringLiteral("completed")) j.status = ProduitAiJobStatus::completed;
    else if (status == QStringLiteral("failed")) j.status = ProduitAiJobStatus::failed;
    const docdb::Value result = m.value(AiK::result);
    if (result.isMap()) {
        const docdb::Map r = result.toMap();
        if (r.value(QStringLiteral("analysis")).isMap()) j.analysis = ProduitAiAnalysis::fromMap(r.value(QStringLiteral("analysis")).toMap());
        const QString b64 = text(r.value(QStringLiteral("generatedImageBase64")));
        if (!b64.isEmpty()) j.generatedImageBytes = QByteArray::fromBase64(b64.toLatin1());
        j.generatedImageUrl = text(r.value(QStringLiteral("generatedImageUrl")));
        j.imageGenerationError = text(r.value(QStringLiteral("imageGenerationError")));
    }
    j.error = text(m.value(AiK::error));
    if (m.value(AiK::createdAt).isTimestamp()) j.createdAt = m.value(AiK::createdAt).toDateTime();
    j.clientApplied = exactlyTrue(m.value(AiK::clientApplied));
    j.createdProduitId = text(m.value(AiK::createdProduitId));
    const docdb::Value request = m.value(AiK::request);
    // Without a request map the request stays none and the flags keep their header defaults:
    // analyzeFields, generateImage and autoApply true, the others false. retryJob refuses such a
    // job.
    if (!request.isMap()) return j;
    const docdb::Map q = request.toMap();
    j.request = q;
    j.productName = text(q.value(QStringLiteral("productName")));
    j.analyzeFields = notFalse(q.value(QStringLiteral("analyzeFields")));
    j.generateImage = notFalse(q.value(QStringLiteral("generateImage")));
    const docdb::Value inline64 = q.value(QStringLiteral("imageBase64"));
    const docdb::Value source = q.value(QStringLiteral("sourceImageUrl"));
    // An inline text of 99 characters does not count as a photo and one of 100 does, while an
    // address counts as soon as it is not empty.
    j.hasSourceImage = (inline64.isString() && inline64.toString().size() >= kMinSourceImageChars) ||
                       (source.isString() && !source.toString().isEmpty());
    j.autoApply = notFalse(q.value(QStringLiteral("autoApply")));
    j.boutiqueId = text(q.value(QStringLiteral("boutiqueId")));
    j.entrepriseId = text(q.value(QStringLiteral("entrepriseId")));
    j.produitId = text(q.value(QStringLiteral("produitId")));
    j.createProduct = exactlyTrue(q.value(QStringLiteral("createProduct")));
    j.lockProductName = exactlyTrue(q.value(QStringLiteral("lockProductName")));
    return j;
}

QString ProduitAiJob::displayTitle() const {
    if (!productName.trimmed().isEmpty()) return productName.trimmed();
    if (analysis && analysis->nom && !analysis->nom->trimmed().isEmpty()) return analysis->nom->trimmed();
    return AppTranslations::tr(QStringLiteral("product_ai_job_unnamed"));
}

bool ProduitAiJob::matchesFormContext(const QString& shopId, const std::optional<QString>& formProduitId) const {
    if (boutiqueId != shopId) return false;
    const QString form = formProduitId.value_or(QString()).trimmed();
    // A job made for product "p1" matches only the form editing "p1"; a job without a product
    // matches only a form without one.
    if (!produitId.trimmed().isEmpty()) return produitId.trimmed() == form;
    return form.isEmpty();
}
