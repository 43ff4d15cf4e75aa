/*
 * Decides which picture addresses count as a product's, works out placeholder and loading sizes,
 * and replaces a product's picture by its cut-out. The removal goes through fixed steps, each able
 * to end it: the busy flag, the user's right, the address and settings, the service's answer, the
 * temporary file, then the upload through Produit::updateImage. All calls share the one flag, as
 * they share the one output file.
 */
#include "catalogue/produit_pictures.h"

#include "catalogue/catalogue_rights.h"
#include "foundation/scoped_flag.h"
#include "platform/deployment_settings.h"
#include "platform/file_storage.h"
#include "platform/http_client.h"

#include <QDir>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace ProduitPictures {

namespace {
Q_LOGGING_CATEGORY(lcPictures, "dorvik.catalogue.pictures")

const QString kRemovePath = QStringLiteral("/v1.0/removebg");

bool isHttp(const QString& trimmed) {
    return trimmed.startsWith(QLatin1String("http://")) || trimmed.startsWith(QLatin1String("https://"));
}

bool isSample(const QString& trimmed, const PictureAddresses& addresses) {
    const QString sample = addresses.sampleUrl.trimmed();
    return !sample.isEmpty() && trimmed == sample;
}

bool ownedByStorage(const QString& trimmed, const PictureAddresses& addresses) {
    return addresses.files && addresses.files->ownsUrl(trimmed);
}

// The key travels in a header: only over TLS, or to a stand-in on this machine.
std::optional<QUrl> serviceUrl(const QString& base) {
    QUrl url(base.trimmed());
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    // A host name such as "localhost" is no IP address for QHostAddress, which then reports no
    // loopback, hence the comparison by name.
    const bool loopback = QHostAddress(url.host()).isLoopback() || url.host() == QLatin1String("localhost");
    if (url.scheme() != QLatin1String("https") && !(url.scheme() == QLatin1String("http") && loopback))
        return std::nullopt;
    // Trailing slashes go first, so that the base paths "/api/" and "/api" both give
    // "/api/v1.0/removebg".
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path + kRemovePath);
    return url;
}

void addField(QByteArray& body, const QByteArray& boundary, const QByteArray& name, const QByteArray& value) {
    // The blank line parts the header from the value, and the line break after the value belongs
    // to the delimiter that follows, so every field must be added before the closing one.
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

bool& running() {
    static bool r = false;
    return r;
}
}  // namespace

PictureAddresses PictureAddresses::of(const platform::DeploymentSettings& settings, platform::FileStorage* files) {
    return PictureAddresses{settings.value(platform::Setting::sampleProductImageUrl), files};
}

bool isValidProductImageUrl(const std::optional<QString>& url, const PictureAddresses& addresses) {
    if (!url) return false;
    const QString t = url->trimmed();
    if (t.isEmpty() || isSample(t, addresses)) return false;
    return isHttp(t) || ownedByStorage(t, addresses);
}

double placeholderIconSize(std::optional<double> height, std::optional<double> width) {
    double s = kDefaultReference;
    if (height && width) s = std::min(*height, *width);
    else if (height) s = *height;
    else if (width) s = *width;
    // With no size given, 80 × 0.45 = 36 is cut to 32; a 50 by 60 box gives 22.5, and a 20 by 20
    // box gives 9, raised to 14.
    return std::clamp(s * kIconFactor, kIconMin, kIconMax);
}

int loadingIndicatorSize(std::optional<double> height, std::optional<double> width) {
    const double reference = height ? *height : width ? *width : kDefaultReference;
    return reference >= 56 ? 24 : 20;
}

std::optional<double> loadedShare(qint64 received, qint64 total) {
    if (total <= 0 || total < received || received < 0) return std::nullopt;
    return double(received) / double(total);
}

QString removedBackgroundFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("no-bg.png"));
}

QCoro::Task<std::optional<QString>> removeBackgroundFromImageUrl(CatalogueSources sources,
                                                                 const platform::DeploymentSettings& settings, Produit produit) {
    // Nothing suspends between the test and the taking of the flag, so two calls can't both pass.
    // A call that finds it taken returns before the right is checked, and so raises no refusal.
    if (running()) co_return std::nullopt;
    ScopedFlag busy(running());
    CatalogueRights::require(sources.session, UserAction::ajouterModifierDesProduits);

    const QString image = produit.image.trimmed();
    // The second isHttp test matters: a storage address may be valid for display without being one
    // the service can fetch over the web.
    if (!isValidProductImageUrl(image, PictureAddresses::of(settings, sources.files)) || !isHttp(image) || produit.id.isEmpty()) co_return std::nullopt;
    const QString key = settings.value(platform::Setting::removeBgApiKey).trimmed();
    const std::optional<QUrl> url = serviceUrl(settings.value(platform::Setting::removeBgBaseUrl));
    if (!url || key.isEmpty()) {
        qCWarning(lcPictures) << "background removal is not configured (an HTTPS address and a key)";
        co_return std::nullopt;
    }

    const QByteArray boundary = "dorvik-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray body;
    addField(body, boundary, "size", "auto");
    addField(body, boundary, "image_url", image.toUtf8());
    body += "--" + boundary + "--\r\n";
    platform::HttpRequest request;
    request.method = "POST";
    request.url = *url;
    request.headers = {{"X-API-Key", key.toUtf8()}, {"Content-Type", "multipart/form-data; boundary=" + boundary}};
    request.body = body;
    const platform::HttpResponse reply = co_await sources.http.send(std::move(request));
    if (!reply.replied() || reply.status != 200) {
        qCInfo(lcPictures) << "background removal refused for" << produit.id << "status" << reply.status << reply.errorText;
        co_return std::nullopt;
    }

    const QString file = removedBackgroundFile();
    QSaveFile out(file);
    // QSaveFile replaces the target only at commit, so a failed or short write leaves an earlier
    // cut-out in place. The commit has to come before updateImage, which is given the file's path.
    if (!out.open(QIODevice::WriteOnly) || out.write(reply.body) != reply.body.size() || !out.commit()) {
        qCWarning(lcPictures) << "cut-out not written to" << file;
        co_return std::nullopt;
    }
    std::exception_ptr failure;
    try {
        if (co_await Produit::updateImage(sources.session, sources.guard, sources.db, sources.files, produit.id, file)) co_return file;
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    // A refused right is raised to the caller even this late, while other failures are only logged
    // and give an absent result.
    if (CatalogueRights::isRefusal(failure)) std::rethrow_exception(failure);
    qCWarning(lcPictures) << "cut-out of" << produit.id << "not uploaded; the picture stays as it was";
    co_return std::nullopt;
}

}  // namespace ProduitPictures
