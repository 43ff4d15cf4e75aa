#include "categories/web_image.h"

#include "clock/clock.h"
#include "foundation/picture_preparation.h"
#include "platform/http_client.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSaveFile>

namespace {
Q_LOGGING_CATEGORY(lcWebImage, "dorvik.categories.web_image")
}

namespace WebImage {

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

std::optional<QUrl> searchUrl(const QString& searchPage, const QString& name) {
    QUrl url(searchPage.trimmed(), QUrl::StrictMode);
    if (!isWebAddress(url)) return std::nullopt;
    // Encoded by hand: QUrlQuery would leave "&" and "#" of a name such as "Boissons & jus #1"
    // to split the query.
    const QByteArray q = QUrl::toPercentEncoding(name + QStringLiteral(" PNG"));
    url.setQuery(QStringLiteral("q=%1&tbm=isch").arg(QString::fromLatin1(q)), QUrl::StrictMode);
    return url;
}

QCoro::Task<std::optional<QString>> download(platform::HttpClient& http, const platform::Clock& clock, QString address,
                                             QString folder) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!isWebAddress(url)) co_return std::nullopt;
    platform::HttpRequest request;
    request.url = url;
    request.timeoutMs = kTimeoutMs;
    request.maxBodyBytes = kMaxBytes;
    request.maxRedirects = kMaxRedirects;
    platform::HttpResponse response;
    try {
        response = co_await http.send(std::move(request));
    } catch (const std::exception& e) {
        qCWarning(lcWebImage) << "picture download failed:" << e.what();
        co_return std::nullopt;
    }
    if (!response.replied() || response.status != 200) {
        qCInfo(lcWebImage) << "picture not fetched, status" << response.status << response.errorText;
        co_return std::nullopt;
    }
    if (response.body.isEmpty() || response.body.size() > kMaxBytes) co_return std::nullopt;
    co_return storeNarrowed(response.body, folder, clock.nowMs());
}

std::optional<QString> storeNarrowed(const QByteArray& picture, const QString& folder, qint64 ms) {
    const std::optional<QByteArray> jpeg = PicturePreparation::narrowedJpeg(picture, kMaxWidth, kJpegQuality);
    if (!jpeg || !QDir().mkpath(folder)) return std::nullopt;
    const QString path = QDir(folder).filePath(QStringLiteral("image_%1.jpg").arg(ms));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*jpeg) != jpeg->size() || !file.commit()) return std::nullopt;
    return path;
}

}  // namespace WebImage
