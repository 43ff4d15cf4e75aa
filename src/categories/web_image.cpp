/*
 * Builds an image search address from a name, and turns a fetched picture into a JPEG file on
 * disk. A download passes its bytes to storeNarrowed, and every failure on the way ends as an
 * empty optional.
 */
#include "categories/web_image.h"

#include "clock/clock.h"
#include "foundation/picture_preparation.h"

#include <QDir>
#include <QSaveFile>

namespace WebImage {

std::optional<QUrl> searchUrl(const QString& searchPage, const QString& name) {
    QUrl url(searchPage.trimmed(), QUrl::StrictMode);
    if (!isWebAddress(url)) return std::nullopt;
    // Encoded by hand: QUrlQuery would leave "&" and "#" of a name such as "Boissons & jus #1"
    // to split the query.
    const QByteArray q = QUrl::toPercentEncoding(name + QStringLiteral(" PNG"));
    // Replaces any query the page address already had. "Boissons & jus #1" arrives here as
    // "Boissons%20%26%20jus%20%231%20PNG".
    url.setQuery(QStringLiteral("q=%1&tbm=isch").arg(QString::fromLatin1(q)), QUrl::StrictMode);
    return url;
}

QCoro::Task<std::optional<QString>> download(platform::HttpClient& http, const platform::Clock& clock, QString address,
                                             QString folder) {
    auto fetching = WebFetch::get(http, std::move(address));
    const std::optional<QByteArray> body = co_await fetching;
    if (!body) co_return std::nullopt;
    // The clock is read after the fetch, so the file name carries the time of storing.
    co_return storeNarrowed(*body, folder, clock.nowMs());
}

std::optional<QString> storeNarrowed(const QByteArray& picture, const QString& folder, qint64 ms) {
    const std::optional<QByteArray> jpeg = PicturePreparation::narrowedJpeg(picture, kMaxWidth, kJpegQuality);
    // The conversion comes first, so bytes that are no picture do not create the folder.
    if (!jpeg || !QDir().mkpath(folder)) return std::nullopt;
    const QString path = QDir(folder).filePath(QStringLiteral("image_%1.jpg").arg(ms));
    // QSaveFile puts the file under its final name only at commit(), so a failed or short write
    // leaves no partial picture there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*jpeg) != jpeg->size() || !file.commit()) return std::nullopt;
    return path;
}

}  // namespace WebImage
