/*
 * Turns the digital section of the product form into database fields and sends its files to
 * storage. For a file, uploadAsset returns the storage path, assetMap describes the file under
 * that path, and buildDigitalPatch puts the asset list into the product's patch together with the
 * delivery mode and limits. carryOver fills in stored settings that the form does not edit, so it
 * has to run on a map before that map goes into the patch. The remaining functions derive
 * extensions, content types, error texts and readable sizes.
 */
#include "catalogue/digital_produit_service.h"

#include "catalogue/catalogue_rights.h"
#include "catalogue/catalogue_storage.h"
#include "catalogue/asset_digital_keys.h"
#include "catalogue/produit_keys.h"
#include "catalogue/produit_livraison.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "platform/file_storage.h"

#include <QFileInfo>
#include <QHash>
#include <QUuid>

#include <algorithm>

namespace K = ProduitKeys;

namespace DigitalProduitService {

namespace {
// Counts the dot, so at most eleven characters may follow it.
constexpr int kMaxExtensionLength = 12;

docdb::Value assetsValue(const std::vector<docdb::Map>& assets) {
    docdb::Array out;
    out.reserve(assets.size());
    for (const docdb::Map& a : assets) out.emplace_back(a);
    return docdb::Value(std::move(out));
}

// A value to write, or on an edited product the delete marker; a new product gets no key.
void putOrDelete(docdb::Map& patch, bool isNew, const QString& key, std::optional<docdb::Value> value) {
    if (value) patch.insert(key, *value);
    else if (!isNew) patch.insert(key, docdb::FieldValue::deleteField());
}
}  // namespace

// The download and expiry limits are written for each delivery type and forced into range: 0
// downloads becomes 1, 500 becomes 100, and 4000 days becomes 3650.
docdb::Map buildDigitalPatch(bool isNew, const QString& typeLivraison, const DigitalPatchSettings& s) {
    docdb::Map patch;
    patch.insert(K::typeLivraison, ProduitLivraison::normalizeType(docdb::Value(typeLivraison)));
    patch.insert(K::digitalMaxDownloads, std::clamp(s.digitalMaxDownloads, 1, 100));
    patch.insert(K::digitalExpirationJours, std::clamp(s.digitalExpirationJours, 1, 3650));
    patch.insert(K::digitalWatermark, s.digitalWatermark);
    // An edited product that is not digital loses its four digital fields, while a new one has
    // nothing to remove. The early return also leaves stock, expiry and kitchen fields out of the
    // patch, so the values of the form for a physical product are not overridden.
    if (typeLivraison != LivraisonTypes::digital) {
        if (!isNew) {
            for (const QString& key : {K::modeLivraisonDigital, K::assetsDigitaux, K::formation, K::cleConfig})
                patch.insert(key, docdb::FieldValue::deleteField());
        }
        // Replaces the watermark inserted above: whatever the settings say, it is off for a
        // product that is not digital.
        patch.insert(K::digitalWatermark, false);
        return patch;
    }
    const auto mode = ProduitLivraison::normalizeMode(s.modeLivraisonDigital ? docdb::Value(*s.modeLivraisonDigital)
                                                                             : docdb::Value());
    patch.insert(K::modeLivraisonDigital, mode.value_or(DigitalModes::fichier));
    // Keys are the stock in mode "cle": the key service writes it, never this patch.
    const bool keys = s.modeLivraisonDigital == DigitalModes::cle;
    patch.insert(K::suivreStock, keys);
    // Without keys there is nothing to count, so the stock is reset to 0 along with tracking being
    // off.
    if (!keys) patch.insert(K::stock, 0);
    patch.insert(K::suivrePeremption, false);
    patch.insert(K::passageCuisine, false);
    // For the three optional parts, empty and absent mean the same: both become nullopt, so an
    // edited product loses the field instead of keeping an empty list or map.
    putOrDelete(patch, isNew, K::assetsDigitaux,
                s.assetsDigitaux.empty() ? std::nullopt : std::optional(assetsValue(s.assetsDigitaux)));
    putOrDelete(patch, isNew, K::formation,
                s.formation && !s.formation->isEmpty() ? std::optional(docdb::Value(*s.formation)) : std::nullopt);
    putOrDelete(patch, isNew, K::cleConfig,
                s.cleConfig && !s.cleConfig->isEmpty() ? std::optional(docdb::Value(*s.cleConfig)) : std::nullopt);
    return patch;
}

// What was written wins, even when its value is null, since only the presence of the key is
// tested. With 20 stored under "places_max" and no such key in written, the result holds 20;
// stored keys that are not listed are not copied.
docdb::Map carryOver(docdb::Map written, const std::optional<docdb::Map>& stored, const QStringList& keys) {
    if (!stored) return written;
    for (const QString& key : keys)
        if (!written.contains(key) && stored->contains(key)) written.insert(key, stored->value(key));
    return written;
}

const QStringList& formationKeysKept() {
    static const QStringList keys = {QStringLiteral("places_max"), QStringLiteral("calendrier_url"),
                                     QStringLiteral("email_notification_boutique")};
    return keys;
}

const QStringList& cleConfigKeysKept() {
    static const QStringList keys = {QStringLiteral("format_affichage")};
    return keys;
}

QString extensionFor(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Covers both no dot (-1) and a leading dot (0), so ".env" has no extension. Otherwise the
    // last dot counts: "Guide.PDF" gives ".pdf" and "a.tar.gz" gives ".gz".
    if (dot <= 0) return QString();
    const QString ext = name.mid(dot).toLower();
    return ext.size() <= kMaxExtensionLength ? ext : QString();
}

QString contentTypeFor(const QString& extension, const QString& displayName) {
    static const QHash<QString, QString> types = {
        {QStringLiteral(".pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral(".epub"), QStringLiteral("application/epub+zip")},
        {QStringLiteral(".zip"), QStringLiteral("application/zip")},
        {QStringLiteral(".doc"), QStringLiteral("application/msword")},
        {QStringLiteral(".docx"), QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {QStringLiteral(".xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral(".xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral(".ppt"), QStringLiteral("application/vnd.ms-powerpoint")},
        {QStringLiteral(".pptx"), QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation")},
        {QStringLiteral(".mp3"), QStringLiteral("audio/mpeg")},
        {QStringLiteral(".wav"), QStringLiteral("audio/wav")},
        {QStringLiteral(".mp4"), QStringLiteral("video/mp4")},
        {QStringLiteral(".mov"), QStringLiteral("video/quicktime")},
        {QStringLiteral(".png"), QStringLiteral("image/png")},
        {QStringLiteral(".jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral(".jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral(".webp"), QStringLiteral("image/webp")},
        {QStringLiteral(".txt"), QStringLiteral("text/plain")},
        {QStringLiteral(".csv"), QStringLiteral("text/csv")},
    };
    // The display name is consulted only when the extension is empty. A given extension that is
    // not in the table gets the generic binary type, even if the display name ends in a known one.
    const QString ext = extension.isEmpty() ? extensionFor(displayName.toLower()) : extension;
    return types.value(ext, QStringLiteral("application/octet-stream"));
}

// Deliberately narrower than contentTypeFor: this value is stored in the asset, where none becomes
// null, while the other one accompanies the upload and always has a value.
std::optional<QString> mimeFor(const QString& name) {
    const QString ext = extensionFor(name);
    if (ext == QLatin1String(".pdf")) return QStringLiteral("application/pdf");
    if (ext == QLatin1String(".epub")) return QStringLiteral("application/epub+zip");
    if (ext == QLatin1String(".zip")) return QStringLiteral("application/zip");
    return std::nullopt;
}

// Rethrows the stored exception to sort it by type. A null pointer must be turned away first,
// because rethrowing it is undefined behaviour.
QString failureText(const std::exception_ptr& error) {
    if (!error) return QString();
    try {
        std::rethrow_exception(error);
    } catch (const dorvik::Error& e) {
        // The generic unknown-error key says less than the error itself, so in that case the
        // detail is shown, or what() when the detail is empty.
        if (e.translationKey() != dorvik::kUnknownErrorKey) return AppTranslations::tr(e.translationKey());
        return e.detail().isEmpty() ? QString::fromUtf8(e.what()) : e.detail();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return AppTranslations::tr(dorvik::kUnknownErrorKey);
    }
}

// Each call draws a new id, so describing the same file twice gives two distinct assets. The
// "mime" key is present even when the type is not named, with null as its value.
docdb::Map assetMap(const QString& nom, const QString& storagePath, qint64 size, int ordre) {
    const auto mime = mimeFor(nom);
    return docdb::Map{{AssetDigitalKeys::id, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                      {AssetDigitalKeys::nom, nom},
                      {AssetDigitalKeys::storagePath, storagePath},
                      {AssetDigitalKeys::mime, mime ? docdb::Value(*mime) : docdb::Value()},
                      {AssetDigitalKeys::tailleOctets, size},
                      {AssetDigitalKeys::ordre, ordre}};
}

namespace {
platform::StorageCustomMetadata uploadMetadata(const QString& displayName, const QString& produitId) {
    return {{QStringLiteral("display_name"), displayName}, {QStringLiteral("produit_id"), produitId}};
}
}  // namespace

// The right is checked before the path is built or the storage touched. Nothing here records the
// returned path in the product; the caller has to do that, for instance through assetMap.
QCoro::Task<QString> uploadAsset(const SessionUserSource& session, platform::FileStorage* files, QString displayName, QString entrepriseId, QString localFile, QString produitId) {
    // A product's files are part of the product: the same right as its other writes.
    CatalogueRights::require(session, UserAction::ajouterModifierDesProduits);
    // The extension of the file's own name: a dot in a folder name is no extension.
    const QString extension = extensionFor(QFileInfo(localFile).fileName());
    // The random last part keeps two uploads of equally named files apart. The person's file name
    // is not part of the path and travels in the metadata instead.
    const QString base = platform::kPrivateStoragePrefix + entrepriseId + QLatin1Char('/') + produitId +
                         QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString path = base + extension;
    // An extension the storage refuses in a path ("é", a blank) is left out of it; the content
    // type still comes from it.
    if (!platform::isValidStoragePath(path)) path = base;
    const QString contentType = contentTypeFor(extension, displayName);
    co_await CatalogueStorage::require(files).putFile(path, localFile, contentType, uploadMetadata(displayName, produitId));
    co_return path;
}

}  // namespace DigitalProduitService

namespace ProduitLivraison {

// Units step by 1024: 1536 gives "1.5 KB" and 5242880 gives "5.0 MB". There is no unit above MB,
// so 2 GB reads "2048.0 MB".
QString formatFileSize(qint64 bytes) {
    if (bytes <= 0) return QString();
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" o");
    if (bytes < 1048576) return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}

}  // namespace ProduitLivraison
