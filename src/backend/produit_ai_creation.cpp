/*
 * Turns the answer of an AI job into a stored product. The shop, the name and the category are
 * settled in that order, and the first one that cannot be settled ends the work with a refusal
 * text. The product's fields are then built and checked, the picture is stored under the new
 * product's id, and the product itself is written last. A missing picture does not stop the
 * creation, while an error from a database call is left to the caller.
 */
#include "backend/produit_ai_creation.h"

#include "catalogue/catalogue_creation.h"
#include "catalogue/produit.h"
#include "catalogue/produit_ai_job.h"
#include "catalogue/produit_ai_service.h"
#include "foundation/money.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "platform/file_storage.h"
#include "session/boutique.h"
#include "session/boutique_keys.h"

#include <QLoggingCategory>

namespace backend {

namespace {
Q_LOGGING_CATEGORY(lcAiCreate, "dorvik.backend.ai")

namespace P = ProduitKeys;
namespace CatK = CategorieKeys;
// The form's chosen category in a request's "productDraft".
const QString kDraftCategorie = QStringLiteral("categorie_id");

QString text(const docdb::Value& v) { return records::textForm(v).value_or(QString()).trimmed(); }

// The form's switches a draft carries; a key it lacks keeps the record's default.
docdb::Map draftSwitches(const docdb::Map& draft) {
    // A default-built product supplies the fallbacks, so the defaults are not written a second
    // time here.
    const Produit defaults;
    const std::pair<QString, bool> switches[] = {
        {P::suivreStock, defaults.suivreStock},     {P::suivrePeremption, defaults.suivrePeremption},
        {P::sendSms, defaults.sendSms},             {P::includePrice, defaults.includePrice},
        {P::publieEnLigne, defaults.publieEnLigne}, {P::tarifAuPoids, defaults.tarifAuPoids},
        {P::passageCuisine, defaults.passageCuisine}, {P::tva, defaults.tva},
    };
    docdb::Map out;
    for (const auto& [key, fallback] : switches) {
        const docdb::Value v = draft.value(key);
        // Only a real boolean is taken from the draft: a text "true" or a number gives the
        // record's default instead.
        out.insert(key, v.isBool() ? v.toBool() : fallback);
    }
    // Expiry dates are followed only on tracked stock, as the form saves it.
    if (!out.value(P::suivreStock).toBool()) out.insert(P::suivrePeremption, false);
    return out;
}

// categories/<id> when it is a category of the shop.
QCoro::Task<std::optional<Categorie>> shopCategory(docdb::Database db, QString id, QString boutiqueId) {
    // An empty id, or one holding a slash, counts as no category before any read is made.
    if (id.isEmpty() || id.contains(QLatin1Char('/'))) co_return std::nullopt;
    QCoro::Task<docdb::DocumentSnapshot> read = db.collection(CatK::collection).doc(id).get();
    const docdb::DocumentSnapshot snap = co_await read;
    if (!snap.exists()) co_return std::nullopt;
    try {
        Categorie c = Categorie::fromJson(snap.id(), snap.data());
        // A category of another shop is treated like a missing one, so a request cannot attach it
        // to this product.
        if (text(c.boutique.value(QStringLiteral("id"))) == boutiqueId) co_return c;
    } catch (const records::RecordError&) {
        qCWarning(lcAiCreate) << "unreadable category" << id << "left out";
    }
    co_return std::nullopt;
}

// The candidates for the category, an unset one being skipped. Blank texts are dealt with where
// they are used.
struct CategoryChoice {
    std::optional<QString> draftId, suggestedId, suggestedNom;
};

// The draft's category, else the suggested one by id, by name, or made anew for a caller who
// may add categories; none otherwise.
QCoro::Task<std::optional<Categorie>> chooseCategory(std::shared_ptr<BackendContext> ctx, Caller caller,
                                                     Boutique shop, CategoryChoice choice) {
    const docdb::Database db = ctx->db();
    const std::vector<std::optional<QString>> ids{choice.draftId, choice.suggestedId};
    // An id that finds nothing usable does not end the search. If the draft names a category of
    // another shop and the suggestion names one of this shop, the suggested one is taken.
    for (const std::optional<QString>& id : ids) {
        if (!id) continue;
        QCoro::Task<std::optional<Categorie>> lookup = shopCategory(db, id->trimmed(), shop.id);
        std::optional<Categorie> found = co_await lookup;
        if (found) co_return found;
    }
    const QString nom = choice.suggestedNom.value_or(QString()).trimmed();
    if (nom.isEmpty()) co_return std::nullopt;
    // The query is limited to this shop, so a category of the same name elsewhere is not picked
    // up.
    QCoro::Task<docdb::QuerySnapshot> list = db.collection(CatK::collection).whereEqualTo(CatK::boutiqueId, shop.id).get();
    const docdb::QuerySnapshot categories = co_await list;
    if (std::optional<Categorie> same = CatalogueCreation::categorieByName(categories, nom)) co_return same;
    // The right is asked for only once a new category is needed; a caller without it can still use
    // the categories that exist.
    QCoro::Task<bool> may = callerMay(ctx, caller.record, caller.entrepriseId, UserAction::ajouterModifierCategorie);
    const bool allowed = co_await may;
    if (!allowed) co_return std::nullopt;
    const docdb::Map data = CatalogueCreation::categorieData(docdb::Map{
        {CatK::nom, nom}, {CatK::description, QString()}, {CatK::boutique, shop.toJson()}});
    const docdb::DocumentReference ref = db.collection(CatK::collection).doc();
    QCoro::Task<void> write = ref.set(data);
    co_await write;
    // Built from the data just written, which spares a second read.
    co_return Categorie::fromJson(ref.id(), data);
}

// The generated picture (inline, else downloaded), else the photo the request sent.
QCoro::Task<QByteArray> pictureOf(platform::HttpClient& http, ProduitAiJob job) {
    // Sources are tried from best to last resort, and an empty result means no picture at all.
    if (!job.generatedImageBytes.isEmpty()) co_return job.generatedImageBytes;
    if (!job.generatedImageUrl.trimmed().isEmpty()) {
        try {
            // A download that fails or brings no bytes falls through to the photo sent with the
            // request.
            QCoro::Task<std::optional<QByteArray>> fetch = ProduitAiService::fetchPicture(http, job.generatedImageUrl);
            const std::optional<QByteArray> bytes = co_await fetch;
            if (bytes && !bytes->isEmpty()) co_return *bytes;
        } catch (const ProduitAiException&) {
            // Not the failure's text: it may quote the address, which can carry a token.
            qCWarning(lcAiCreate) << "generated picture not downloaded";
        }
    }
    const docdb::Value sent = job.request ? job.request->value(QStringLiteral("imageBase64")) : docdb::Value();
    // A text below the minimum length is taken as no photo, without trying to decode it.
    if (!sent.isString() || sent.toString().size() < ProduitAiJob::kMinSourceImageChars) co_return QByteArray();
    // Decoding stops at the first invalid character and gives nothing, so a damaged photo is
    // dropped whole and not stored as partly decoded bytes.
    const auto decoded = QByteArray::fromBase64Encoding(sent.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    co_return decoded ? *decoded : QByteArray();
}

// The picture's download address once stored at the product's picture path; none without a
// picture or a storage, or when storing failed (the product keeps the placeholder).
QCoro::Task<std::optional<QString>> storePicture(platform::FileStorage* storage, QString produitId, QByteArray bytes) {
    if (bytes.isEmpty()) co_return std::nullopt;
    if (!storage) {
        qCWarning(lcAiCreate) << "no file storage: product" << produitId << "keeps the placeholder picture";
        co_return std::nullopt;
    }
    // The path comes from the product's id, so the id has to be chosen before the product is
    // written.
    const QString path = CatalogueCreation::produitImagePath(produitId);
    try {
        QCoro::Task<void> put = storage->putBytes(path, bytes, CatalogueCreation::imageContentType);
        co_await put;
        // The address is asked for only after the bytes are stored, since it is the address of
        // that stored file.
        QCoro::Task<QString> address = storage->downloadUrl(path);
        const QString url = co_await address;
        co_return url;
    } catch (const platform::StorageError& e) {
        qCWarning(lcAiCreate) << "picture of product" << produitId << "not stored:" << e.what();
    }
    co_return std::nullopt;
}
}  // namespace

QCoro::Task<std::optional<docdb::Map>> callersShop(std::shared_ptr<BackendContext> ctx, QString entrepriseId,
                                                   QString boutiqueId) {
    boutiqueId = boutiqueId.trimmed();
    if (boutiqueId.isEmpty() || boutiqueId.contains(QLatin1Char('/'))) co_return std::nullopt;
    QCoro::Task<docdb::DocumentSnapshot> read = ctx->db().collection(BoutiqueKeys::collection).doc(boutiqueId).get();
    const docdb::DocumentSnapshot snap = co_await read;
    // A shop of another enterprise gives the same empty answer as one that does not exist, so
    // callers need only one test.
    if (!snap.exists() || entrepriseIdOf(snap.data()) != entrepriseId) co_return std::nullopt;
    co_return snap.data();
}

QCoro::Task<AiProduitCreation> createProductForJob(std::shared_ptr<BackendContext> ctx, Caller caller, QString jobId,
                                                   docdb::Map request, docdb::Map result) {
    AiProduitCreation out;
    // The request and result are put through the job's own reader, so their fields are understood
    // here as they are for a stored job.
    const ProduitAiJob job = ProduitAiJob::fromMap(jobId, docdb::Map{{ProduitAiKeys::request, request},
                                                                     {ProduitAiKeys::result, result}});
    // The shop is read here even if it was checked when the job was started: its content is needed
    // for the currency and the product's copy of the shop, and it may have changed since.
    QCoro::Task<std::optional<docdb::Map>> readShop = callersShop(ctx, caller.entrepriseId, job.boutiqueId);
    const std::optional<docdb::Map> shopData = co_await readShop;
    std::optional<Boutique> shop;
    try {
        if (shopData) shop = Boutique::fromJson(job.boutiqueId.trimmed(), *shopData);
    } catch (const records::RecordError&) {
        qCWarning(lcAiCreate) << "unreadable shop" << job.boutiqueId;
    }
    // Covers a shop that was not found and one whose record could not be read.
    if (!shop) {
        out.refusal = AiCreationText::noShop;
        co_return out;
    }
    const ProduitAiAnalysis analysis = job.analysis.value_or(ProduitAiAnalysis{});
    const QString typed = job.productName.trimmed();
    // The typed name wins only when it is locked and not blank. With "Riz 5 kg" typed and "Riz
    // long" suggested, a locked name gives "Riz 5 kg" and an unlocked one "Riz long"; without a
    // suggestion the typed name is used either way.
    const QString nom = job.lockProductName && !typed.isEmpty() ? typed : analysis.nom.value_or(typed).trimmed();
    if (nom.isEmpty()) {
        out.refusal = AiCreationText::noName;
        co_return out;
    }
    const docdb::Value draftValue = request.value(QStringLiteral("productDraft"));
    const docdb::Map draft = draftValue.isMap() ? draftValue.toMap() : docdb::Map{};
    CategoryChoice choice;
    // A blank id leaves the draft's choice unset, so the search starts with the suggestion.
    if (const QString id = text(draft.value(kDraftCategorie)); !id.isEmpty()) choice.draftId = id;
    choice.suggestedId = analysis.categorieId;
    choice.suggestedNom = analysis.categorieNom;
    QCoro::Task<std::optional<Categorie>> choosing = chooseCategory(ctx, caller, *shop, choice);
    const std::optional<Categorie> categorie = co_await choosing;
    if (!categorie) {
        out.refusal = AiCreationText::noCategory;
        co_return out;
    }

    docdb::Map data{{P::nom, nom}};
    const QString description = analysis.description.value_or(text(request.value(QStringLiteral("productDescription"))));
    if (!description.isEmpty()) data.insert(P::description, description);
    // Suggested prices are in major units of the shop's currency and are converted before storing.
    // A missing, zero or negative suggestion is stored as 0.
    const auto stored = [&](const std::optional<qint64>& typedAmount) {
        return typedAmount && *typedAmount > 0 ? Money::montantMajeurToStored(double(*typedAmount), shop->devise) : qint64(0);
    };
    data.insert(P::prixVente, stored(analysis.prixVente));
    data.insert(P::prixAchat, stored(analysis.prixAchat));
    docdb::Array codes;
    for (const QString& c : SearchTerms::dedupeBarcodes(ProduitAiService::parseBarcodes(request.value(QStringLiteral("barcodes")))))
        codes.push_back(docdb::Value(c));
    data.insert(P::codeBarres, codes);
    for (const auto& [key, value] : draftSwitches(draft)) data.insert(key, value);
    data.insert(QStringLiteral("boutique"), shop->toJson());
    data.insert(P::categorie, categorie->toJson());
    // The fields are checked before the picture is fetched or stored, so a refused product leaves
    // no picture behind. The log names the field at fault, not its value.
    try {
        data = CatalogueCreation::produitData(std::move(data));
    } catch (const records::RecordError& e) {
        qCWarning(lcAiCreate) << "product of job" << jobId << "not created: field" << e.field();
        out.refusal = AiCreationText::notCreated;
        co_return out;
    }

    // Only the reference is made here, for its id; the document is written further down, once the
    // picture is dealt with.
    const docdb::DocumentReference ref = ctx->db().collection(P::collection).doc();
    QCoro::Task<QByteArray> picking = pictureOf(ctx->http(), job);
    const QByteArray picture = co_await picking;
    QCoro::Task<std::optional<QString>> storing = storePicture(ctx->storage(), ref.id(), picture);
    const std::optional<QString> url = co_await storing;
    // Set after produitData has prepared the record, so the stored picture's address replaces any
    // image value already there.
    if (url) data.insert(P::image, *url);
    QCoro::Task<void> write = ref.set(data);
    co_await write;
    out.produitId = ref.id();
    co_return out;
}

}  // namespace backend
