/*
 * Uploads a shop's logo and storefront pictures to file storage and returns the addresses they are
 * fetched from. An inline logo is decoded, uploaded and replaced by its address in a copy of the
 * storefront record; if the upload throws a standard exception, the record comes back as it was.
 * Other pictures get an extension and a content type first, and their errors reach the caller.
 * Both paths carry the clock's milliseconds, so a later upload gets a new path.
 */
#include "shop_admin/storefront_logo_service.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/record_fields.h"
#include "pdf/pdf_image_bytes.h"
#include "pdf/pdf_inline_image.h"
#include "platform/file_storage.h"
#include "session/boutique.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStorefrontImages, "dorvik.storefront.images")

namespace StorefrontLogoService {

namespace {
const QStringList kKnownExtensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp")};

// Takes what follows the last dot, in lower case: "photo.final.JPG" gives "jpg". A name without a
// dot, or with another ending, gives none.
std::optional<QString> knownExtensionOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return std::nullopt;
    const QString ext = fileName.mid(dot + 1).toLower();
    return kKnownExtensions.contains(ext) ? std::optional(ext) : std::nullopt;
}
}  // namespace

bool isHttpUrl(const QString& text) { return PdfImageBytes::isHttpUrl(text); }
std::optional<QByteArray> decodeLogoBytes(const QString& text) { return PdfImageBytes::decodeInlineImage(text); }

// Tries the name, then the path, then the MIME type, and ends at "jpg". A file named "scan" at
// "/a.b/scan" with the type "image/webp" gives "webp".
QString safeImageExtension(const ImageFile& file) {
    if (const auto ext = knownExtensionOf(file.name)) return *ext;
    // The path's own file name: a dot in a folder's name is no extension.
    if (const auto ext = knownExtensionOf(QFileInfo(file.path).fileName())) return *ext;
    const QString mime = file.mime.value_or(QString()).toLower();
    if (mime.contains(QLatin1String("png"))) return QStringLiteral("png");
    if (mime.contains(QLatin1String("webp"))) return QStringLiteral("webp");
    return QStringLiteral("jpg");
}

QString contentTypeOf(const QString& extension) {
    if (extension == QLatin1String("png")) return QStringLiteral("image/png");
    if (extension == QLatin1String("webp")) return QStringLiteral("image/webp");
    return QStringLiteral("image/jpeg");
}

QString logoPath(const QString& boutiqueId, qint64 ms) {
    return QStringLiteral("site_web/") + boutiqueId.trimmed() + QStringLiteral("/logo_") + QString::number(ms) + QStringLiteral(".png");
}

QCoro::Task<SiteWebBoutique> ensurePublicLogo(platform::FileStorage& files, const platform::Clock& clock, Boutique shop,
                                              SiteWebBoutique site) {
    // A logo that is already an address is left alone, so a second call does not upload it again.
    if (isHttpUrl(site.logo.value_or(QString()))) co_return site;
    if (shop.id.trimmed().isEmpty()) co_return site;
    // The storefront's own logo wins whenever it is set, even to an empty text; the shop's logo is
    // read only when it is not set.
    const QString text = site.logo ? *site.logo : records::textForm(shop.logo).value_or(QString());
    const std::optional<QByteArray> bytes = decodeLogoBytes(text);
    if (!bytes || bytes->isEmpty()) co_return site;
    const QString path = logoPath(shop.id, clock.nowMs());
    try {
        auto put = files.putBytes(path, *bytes, QStringLiteral("image/png"));
        co_await put;
        auto address = files.downloadUrl(path);
        const QString url = co_await address;
        SiteWebBoutique::Changes changes;
        changes.logo = url;
        co_return site.copyWith(changes);
    } catch (const std::exception& e) {
        // Published inline as it was: better a heavy logo than none.
        qCWarning(lcStorefrontImages) << "the logo of shop" << shop.id << "was not uploaded:" << e.what();
    }
    co_return site;
}

QCoro::Task<QString> uploadSiteWebImage(platform::FileStorage& files, const platform::Clock& clock, QString name, ImageFile file,
                                        QString folder) {
    QByteArray bytes = file.bytes;
    // Bytes in memory win over the path. A file that cannot be opened leaves them empty and ends
    // in the same error as an empty picture.
    if (bytes.isEmpty() && !file.path.isEmpty()) {
        QFile local(file.path);
        if (local.open(QIODevice::ReadOnly)) bytes = local.readAll();
    }
    if (bytes.isEmpty())
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::FailedPrecondition), emptyImageKey, QStringLiteral("Image vide"));
    const QString extension = safeImageExtension(file);
    while (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    // Folder "a//", name "hero", time 1000 and extension "png" give "a/hero_1000.png".
    const QString path = folder + QLatin1Char('/') + name + QLatin1Char('_') + QString::number(clock.nowMs()) + QLatin1Char('.') + extension;
    auto put = files.putBytes(path, bytes, contentTypeOf(extension));
    // The upload has to end before the address is asked for, since the address is that of the
    // stored file.
    co_await put;
    auto address = files.downloadUrl(path);
    co_return co_await address;
}

}  // namespace StorefrontLogoService
