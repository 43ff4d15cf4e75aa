#pragma once

#include "foundation/file_picker.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>

namespace platform {
class BrowserLauncher;
class FileStorage;
class HttpClient;
}  // namespace platform

// How a receipt is shown, chosen by its listed name.
enum class RecuViewKind {
    image,     // in the zoomable sheet
    pdf,       // in the PDF preview sheet
    external,  // handed to the desktop's default application
};

// What the receipt viewer does away from the screen: reading a picked or stored receipt and
// handing a file to another application. A stored receipt of our own storage is read from it,
// never over the network; any other address through the HTTP client.
class FournisseurDocumentLoader {
public:
    // files may be null (no storage of ours), browser too (links are then never opened); all
    // outlive the loader.
    FournisseurDocumentLoader(platform::FileStorage* files, platform::HttpClient& http,
                              platform::BrowserLauncher* browser = nullptr);

    // jpg, jpeg, png, gif, webp.
    static bool isImage(const QString& name);
    static bool isPdf(const QString& name);
    static RecuViewKind kindOf(const QString& name);

    // The picked file's bytes when it has a path, else the link's; none when that file is
    // missing, the link is empty, or its answer is not a 200 (our storage's "not-found" is one).
    // Throws dorvik::Error "document_open_error" when no answer came or the file cannot be read.
    QCoro::Task<std::optional<QByteArray>> loadBytes(std::optional<PickedFile> file, QString url) const;

    // A picked file opened where it lies; else the loaded bytes handed to the print path under
    // the plain form of the name (".bin" added when it has no "."); else the link opened in the
    // browser. Whether an application took it is not told. Throws as loadBytes does, and when
    // the loaded copy cannot be written.
    QCoro::Task<void> openExternally(std::optional<PickedFile> file, QString name, QString url) const;

    // "document_open_error" then ": " and the failure's own text, as the error toast says it.
    static QString openErrorMessage(const std::exception& failure);

private:
    platform::FileStorage* files_;
    platform::HttpClient& http_;
    platform::BrowserLauncher* browser_;
};
