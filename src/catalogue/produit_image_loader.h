#pragma once

#include "catalogue/produit_pictures.h"

#include <QByteArray>
#include <QCache>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace platform {
class HttpClient;
}

// Fetches product pictures by address, once: http and https addresses through the HTTP seam,
// kept in memory and in a disk folder; the file storage's own addresses from the storage, never
// over the network; the placeholder address from the shipped default picture.
class ProduitImageLoader {
public:
    using Progress = std::function<void(qint64 received, qint64 total)>;

    // diskFolder: where fetched pictures are kept; empty keeps them in memory only. The
    // storage's own addresses are read from the storage in addresses (none: not read). Web
    // addresses are fetched on http, which outlives the loader.
    ProduitImageLoader(platform::HttpClient& http, QString diskFolder, ProduitPictures::PictureAddresses addresses = {});
    // The folder the application keeps fetched pictures in.
    static QString defaultDiskFolder();
    void setAddresses(ProduitPictures::PictureAddresses addresses) { addresses_ = std::move(addresses); }
    static QString defaultPicturePath();

    // The picture's bytes, or none when it cannot be had (any failure; the caller shows the
    // placeholder). onProgress hears what arrives of a fetch over the network.
    QCoro::Task<std::optional<QByteArray>> load(QString url, Progress onProgress = {});
    // Kept in memory or on disk already.
    bool isCached(const QString& url) const;

    // The picture decoded to fit side × side (its proportions kept), and kept decoded in a
    // memory cache of thumbnails so long grids and lists stay light; none when it cannot be had.
    QCoro::Task<std::optional<QImage>> thumbnail(QString url, int side);
    // The decoded thumbnail when it is in memory already, for painting without waiting.
    const QImage* cachedThumbnail(const QString& url, int side) const;
    static QImage decodeThumbnail(const QByteArray& bytes, int side);

    // Which addresses are pictures for the boxes that show them.
    const ProduitPictures::PictureAddresses& addresses() const { return addresses_; }
    bool isPictureAddress(const std::optional<QString>& url) const {
        return ProduitPictures::isValidProductImageUrl(url, addresses_);
    }

private:
    QString diskPath(const QString& url) const;
    void keep(const QString& url, const QByteArray& bytes);

    platform::HttpClient& http_;
    QString folder_;
    ProduitPictures::PictureAddresses addresses_;
    QCache<QString, QByteArray> memory_;
    QCache<QString, QImage> thumbnails_;
};
