/*
 * Chooses how a receipt is displayed from its name's extension, fetches its bytes and hands it to
 * another application. The bytes come from the first source that applies: a local path, then the
 * app's own storage, then HTTP. A receipt that is not there comes back as an empty optional, while
 * a read or connection failure is thrown under one error key, so callers can tell the two apart.
 * openExternally builds on loadBytes and turns to the browser when it gives nothing.
 */
#include "suppliers/fournisseur_document_loader.h"

#include "errors/error.h"
#include "foundation/app_translations.h"
#include "pdf/pdf_printing.h"
#include "platform/browser_launcher.h"
#include "platform/file_storage.h"
#include "platform/http_client.h"
#include "suppliers/fournisseur_document_service.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace {
const QString kOpenErrorKey = QStringLiteral("document_open_error");

// The detail travels apart from the key, so that openErrorMessage can put it after the translated
// text.
[[noreturn]] void cannotOpen(const QString& detail) {
    throw dorvik::Error(QString::fromLatin1(dorvik::Code::Unavailable), kOpenErrorKey, detail);
}
}  // namespace

FournisseurDocumentLoader::FournisseurDocumentLoader(platform::FileStorage* files, platform::HttpClient& http,
                                                     platform::BrowserLauncher* browser)
    : files_(files), http_(http), browser_(browser) {}

bool FournisseurDocumentLoader::isImage(const QString& name) {
    static const QStringList kinds{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                   QStringLiteral("gif"), QStringLiteral("webp")};
    // The extension arrives lower-cased, so "Scan.PNG" gives "png" and matches.
    return kinds.contains(FournisseurDocumentService::getFileExtension(name));
}

bool FournisseurDocumentLoader::isPdf(const QString& name) {
    return FournisseurDocumentService::getFileExtension(name) == QLatin1String("pdf");
}

RecuViewKind FournisseurDocumentLoader::kindOf(const QString& name) {
    if (isImage(name)) return RecuViewKind::image;
    if (isPdf(name)) return RecuViewKind::pdf;
    return RecuViewKind::external;
}

QCoro::Task<std::optional<QByteArray>> FournisseurDocumentLoader::loadBytes(std::optional<PickedFile> file, QString url) const {
    if (file && !file->path.isEmpty()) {
        QFile f(file->path);
        // Tested before opening: a file that has gone gives none, one that exists but refuses to
        // open throws.
        if (!f.exists()) co_return std::nullopt;
        if (!f.open(QIODevice::ReadOnly)) cannotOpen(QStringLiteral("%1: %2").arg(file->path, f.errorString()));
        QByteArray bytes = f.readAll();
        // readAll returns what it has got even when a read fails midway, so the error state is
        // what tells a cut copy from a whole one.
        if (f.error() != QFileDevice::NoError) cannotOpen(QStringLiteral("%1: %2").arg(file->path, f.errorString()));
        co_return bytes;
    }
    url = url.trimmed();
    if (url.isEmpty()) co_return std::nullopt;
    // Without a storage of ours, every address goes through the HTTP client.
    if (files_ && files_->ownsUrl(url)) {
        try {
            auto reading = files_->readDownloadUrl(url);
            co_return co_await reading;
        } catch (const platform::StorageError& e) {
            // Gone, or a stale token: the storage's answer for what is not there.
            if (e.code() == QLatin1String(dorvik::Code::NotFound)) co_return std::nullopt;
            cannotOpen(e.detail());
        }
    }
    platform::HttpRequest request;
    request.url = QUrl(url);
    auto sending = http_.send(std::move(request));
    const platform::HttpResponse reply = co_await sending;
    // No reply at all is an error; the address stands in as the detail when the client gives no
    // text of its own.
    if (!reply.replied()) cannotOpen(reply.errorText.isEmpty() ? url : reply.errorText);
    // A reply such as 404 or 500 is an answer, not an exception: openExternally then tries the
    // link in the browser.
    if (reply.status != 200) co_return std::nullopt;
    co_return reply.body;
}

QCoro::Task<void> FournisseurDocumentLoader::openExternally(std::optional<PickedFile> file, QString name, QString url) const {
    QString path;
    std::optional<QByteArray> bytes;
    if (file && !file->path.isEmpty()) {
        path = file->path;
    } else {
        auto loading = loadBytes(std::nullopt, url);
        bytes = co_await loading;
    }
    if (path.isEmpty() && !bytes) {
        // Text such as "recu.pdf" parses as a valid relative URL, hence the separate test for a
        // scheme before the browser gets it.
        const QUrl link(url.trimmed(), QUrl::StrictMode);
        if (browser_ && link.isValid() && !link.scheme().isEmpty()) browser_->open(link);
        co_return;
    }
    if (bytes) {
        // A name without a kind still gets one, so the desktop does not guess it from nothing.
        QString plain = DorvikPrinting::plainFileName(name);
        // "recu" becomes "recu.bin"; "recu.pdf" stays as it is.
        if (!plain.contains(QLatin1Char('.'))) plain += QStringLiteral(".bin");
        try {
            auto opening = pdf::printService().openBytes(std::move(*bytes), plain);
            co_await opening;
        } catch (const dorvik::Error& e) {
            // A copy that cannot be written reaches the caller; no application to open it does not.
            if (e.code() != QLatin1String(dorvik::Code::Unavailable)) throw;
            qInfo().noquote() << "receipt not opened:" << e.what();
        }
        co_return;
    }
    // The file already lies on disk, so there is no copy whose failure the caller must hear of:
    // every standard exception ends in the log here.
    try {
        auto opening = pdf::printService().openFile(path);
        co_await opening;
    } catch (const std::exception& e) {
        // No application for that kind of file: nothing more to do for the person.
        qInfo().noquote() << "receipt not opened:" << e.what();
    }
}

QString FournisseurDocumentLoader::openErrorMessage(const std::exception& failure) {
    const auto* ours = dynamic_cast<const dorvik::Error*>(&failure);
    // An error of ours with an empty detail, like any foreign exception, is told by its what()
    // text.
    const QString text = ours && !ours->detail().isEmpty() ? ours->detail() : QString::fromUtf8(failure.what());
    return AppTranslations::tr(kOpenErrorKey) + QStringLiteral(": ") + text;
}
