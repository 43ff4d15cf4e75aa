/*
 * Finds a picture's bytes by address and decodes them into small images for painting. A load tries
 * the shipped placeholder, the memory cache, the file storage, the disk folder and then the
 * network, and the first source that applies ends the search. Thumbnails sit on top of that with a
 * second cache of decoded images. Failures are not remembered, so a later call tries again.
 */
#include "catalogue/produit_image_loader.h"

#include "catalogue/produit_keys.h"
#include "docdb/owner_only_files.h"
#include "platform/file_storage.h"
#include "platform/http_client.h"

#include <QCryptographicHash>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

// Stays at global scope because Q_INIT_RESOURCE declares an external function, which inside a
// namespace would get another name and fail to link.
static void initCatalogueResources() { Q_INIT_RESOURCE(catalogue_assets); }

namespace {
Q_LOGGING_CATEGORY(lcImages, "dorvik.catalogue.images")

constexpr qsizetype kMemoryBytes = 48 * 1024 * 1024;
// Costs are counted in bytes. A 256 × 256 thumbnail at 4 bytes a pixel costs 262144, so 128 of
// them fill these 32 MiB.
constexpr qsizetype kThumbnailBytes = 32 * 1024 * 1024;

// The side is part of the key because one picture may be kept at several sizes. The address is
// trimmed as load() trims it.
QString thumbnailKey(const QString& url, int side) { return QString::number(side) + QLatin1Char(' ') + url.trimmed(); }

std::optional<QByteArray> readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}
}  // namespace

ProduitImageLoader::ProduitImageLoader(platform::HttpClient& http, QString diskFolder, ProduitPictures::PictureAddresses addresses)
    : http_(http), folder_(std::move(diskFolder)), addresses_(std::move(addresses)) {
    // QCache starts with a maximum cost of 100, and with costs in bytes nearly every picture would
    // be dropped on insertion.
    memory_.setMaxCost(kMemoryBytes);
    thumbnails_.setMaxCost(kThumbnailBytes);
    // The pictures of the shop's catalogue are nobody else's on the machine.
    if (!folder_.isEmpty() && !docdb::owner_only::makeFolder(folder_))
        qCWarning(lcImages) << "picture folder not made" << folder_;
}

QString ProduitImageLoader::defaultDiskFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/product_images");
}


QString ProduitImageLoader::defaultPicturePath() {
    static const bool ready = (initCatalogueResources(), true);
    Q_UNUSED(ready);
    return QStringLiteral(":/catalogue/assets/default_product.png");
}

// The hash gives a fixed 64-character file name whatever characters the address holds. An empty
// result means there is no disk folder.
QString ProduitImageLoader::diskPath(const QString& url) const {
    if (folder_.isEmpty()) return {};
    return folder_ + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool ProduitImageLoader::isCached(const QString& url) const {
    const QString path = diskPath(url);
    return memory_.contains(url) || (!path.isEmpty() && QFile::exists(path));
}

// The cache owns the new array and may delete it at once if it exceeds the limit. QSaveFile
// replaces the target only on commit, so an interrupted write cannot leave half a picture for
// load() to find. A disk failure is only logged, as the caller already has the bytes.
void ProduitImageLoader::keep(const QString& url, const QByteArray& bytes) {
    memory_.insert(url, new QByteArray(bytes), qMax<qsizetype>(1, bytes.size()));
    const QString path = diskPath(url);
    if (path.isEmpty()) return;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        qCWarning(lcImages) << "picture not kept on disk" << path;
}

// The address and callback are taken by value because the coroutine can outlive the caller's
// arguments while it is suspended.
QCoro::Task<std::optional<QByteArray>> ProduitImageLoader::load(QString url, Progress onProgress) {
    url = url.trimmed();
    if (url.isEmpty()) co_return std::nullopt;
    if (url == ProduitDefaults::placeholderImage) co_return readFile(defaultPicturePath());
    if (const QByteArray* kept = memory_.object(url)) co_return *kept;

    // Tested before the web schemes, so that a storage address which looks like a web one is not
    // sent over the network, even when reading it fails.
    if (addresses_.files && addresses_.files->ownsUrl(url)) {
        try {
            co_return co_await addresses_.files->readDownloadUrl(url);
        } catch (const std::exception& e) {
            qCInfo(lcImages) << "stored picture not read:" << e.what();
            co_return std::nullopt;
        }
    }
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://"))) co_return std::nullopt;
    const QString path = diskPath(url);
    if (!path.isEmpty()) {
        if (auto bytes = readFile(path)) {
            // Back in memory, the next load skips the disk until the entry is evicted.
            memory_.insert(url, new QByteArray(*bytes), qMax<qsizetype>(1, bytes->size()));
            co_return bytes;
        }
    }
    platform::HttpRequest request;
    request.url = QUrl(url);
    request.onProgress = std::move(onProgress);
    const platform::HttpResponse reply = co_await http_.send(std::move(request));
    if (!reply.replied() || reply.status != 200 || reply.body.isEmpty()) {
        qCInfo(lcImages) << "picture not fetched, status" << reply.status << reply.errorText;
        co_return std::nullopt;
    }
    keep(url, reply.body);
    co_return reply.body;
}

QImage ProduitImageLoader::decodeThumbnail(const QByteArray& bytes, int side) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // The size comes without decoding the pixels. With side 200, a 4000 × 3000 picture is decoded
    // at 200 × 150, while a 120 × 80 one keeps its size.
    const QSize full = reader.size();
    // Decoding at the small size spares the full-size image in memory; formats that cannot
    // scale while decoding are scaled once after.
    if (full.isValid() && (full.width() > side || full.height() > side))
        reader.setScaledSize(full.scaled(side, side, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) return image;
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The pointer belongs to the cache and a later insertion may delete the image, so use it at once
// and do not store it. Null means not in memory.
const QImage* ProduitImageLoader::cachedThumbnail(const QString& url, int side) const {
    return thumbnails_.object(thumbnailKey(url, side));
}

QCoro::Task<std::optional<QImage>> ProduitImageLoader::thumbnail(QString url, int side) {
    const QString key = thumbnailKey(url, side);
    if (const QImage* kept = thumbnails_.object(key)) co_return *kept;
    auto fetch = load(url);
    const std::optional<QByteArray> bytes = co_await fetch;
    if (!bytes) co_return std::nullopt;
    QImage image = decodeThumbnail(*bytes, side);
    if (image.isNull()) {
        qCInfo(lcImages) << "picture not decoded" << url;
        co_return std::nullopt;
    }
    thumbnails_.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
    co_return image;
}
