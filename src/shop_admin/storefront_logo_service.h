#pragma once

#include "session/site_web_boutique.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class Boutique;
namespace platform {
class Clock;
class FileStorage;
}  // namespace platform

// How a shop's stored logo text reads (an address to fetch, or inline image data: the PDF kit's
// readings of the same texts), and the storefront's pictures put where the outside storefront
// can fetch them by address.
namespace StorefrontLogoService {

bool isHttpUrl(const QString& text);
std::optional<QByteArray> decodeLogoBytes(const QString& text);

// A picture the person chose for the storefront: its bytes, or the path they are read from.
struct ImageFile {
    QString name;
    QString path;
    std::optional<QString> mime;
    QByteArray bytes;
};

// The error key of a picture without bytes ("Image vide").
inline const QString emptyImageKey = QStringLiteral("storefront_image_empty");

// "jpg", "jpeg", "png" or "webp": from the name, else the path, else the MIME type ("jpg" when
// it names neither png nor webp).
QString safeImageExtension(const ImageFile& file);
QString contentTypeOf(const QString& extension);
// "site_web/<shop id>/logo_<ms>.png": every upload a new object, none overwritten.
QString logoPath(const QString& boutiqueId, qint64 ms);

// The settings with an inline logo (the site's, else the shop's own) replaced by the address of
// its uploaded copy, so that no public document carries image data. Never fails: an address
// already, no shop id, nothing decodable or a failed upload leave the settings as they are.
QCoro::Task<SiteWebBoutique> ensurePublicLogo(platform::FileStorage& files, const platform::Clock& clock, Boutique shop,
                                              SiteWebBoutique site);
// Puts the picture at "<folder>/<name>_<ms>.<extension>" and answers its download address.
// Raises dorvik::Error (emptyImageKey) for a picture without bytes, before anything is stored,
// and the storage's error otherwise.
QCoro::Task<QString> uploadSiteWebImage(platform::FileStorage& files, const platform::Clock& clock, QString name, ImageFile file,
                                        QString folder);

}  // namespace StorefrontLogoService
