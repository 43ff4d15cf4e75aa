/*
 * Routes print, share and open requests to the service installed when the call is made, or to a
 * built-in fallback while the slot is empty. layoutPdf first asks whether a print dialog exists;
 * with one it hands over the layout callback, without one it builds the bytes itself and passes
 * them to openPdfBytes, which writes a file and opens it. The slot behind installed() is the one
 * piece of state that the lookups and setPrintService share.
 */
#include "pdf/pdf_printing.h"

#include <QDesktopServices>
#include <QUrl>

#include "errors/error.h"

namespace pdf {

// The channel and the texts are dropped here. share() is virtual, so a service that overrides just
// share() still receives the document.
QCoro::Task<void> PrintService::shareVia(QByteArray bytes, QString fileName, ShareChannel, ShareTexts) {
    auto sharing = share(std::move(bytes), std::move(fileName));
    co_await sharing;
}

QCoro::Task<void> PrintService::openBytes(QByteArray bytes, QString fileName) {
    // The write runs first, so a "save_error" leaves before any viewer is asked. The name gets no
    // ".pdf" added, unlike in openPdfBytes, because the bytes may be another kind of file.
    auto opening = openFile(DorvikPrinting::writeNewDocument(bytes, fileName));
    co_await opening;
}

namespace {
// No print dialog: the print path takes its file fallback; sharing opens the written file too.
class DefaultPrintService : public PrintService {
public:
    bool hasPrintDialog() override { return false; }
    QCoro::Task<void> printDialog(LayoutCallback, QString, PageFormat, bool) override {
        throw dorvik::Error(dorvik::Code::FailedPrecondition, QStringLiteral("feature_unavailable_on_platform"),
                            QStringLiteral("no print dialog on this platform"));
        // Never reached, but it makes the function a coroutine: the error then travels in the task
        // and surfaces at co_await instead of at the call.
        co_return;
    }
    QCoro::Task<void> share(QByteArray bytes, QString fileName) override {
        // openPdfBytes asks printService() again for openFile, so with nothing installed the path
        // comes back to openFile below.
        auto opening = DorvikPrinting::openPdfBytes(std::move(bytes), std::move(fileName));
        co_await opening;
    }
    QCoro::Task<void> openFile(QString path) override {
        // fromLocalFile builds a proper file URL, so spaces or "#" in the path do not change its
        // meaning.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            throw dorvik::Error(dorvik::Code::Unavailable, QStringLiteral("document_open_error"),
                                QStringLiteral("no application opens %1").arg(path));
        co_return;
    }
};

// A function-local static is built on first use, so a service can be installed from another file's
// static initialiser.
std::shared_ptr<PrintService>& installed() {
    static std::shared_ptr<PrintService> s;
    return s;
}
}  // namespace

PrintService& printService() {
    // The caller gets a bare reference while the slot holds the ownership; do not keep it across
    // setPrintService, which may release the last owner.
    if (installed()) return *installed();
    static DefaultPrintService fallback;
    return fallback;
}

void setPrintService(std::shared_ptr<PrintService> service) { installed() = std::move(service); }

namespace {
// Holds no state and looks the service up anew in each method. It must not be installed itself:
// printService() would then return it and each call would recurse without end.
class FollowingPrintService : public PrintService {
public:
    bool hasPrintDialog() override { return printService().hasPrintDialog(); }
    QCoro::Task<void> printDialog(LayoutCallback onLayout, QString jobName, PageFormat format, bool usePrinterSettings) override {
        auto printing = printService().printDialog(std::move(onLayout), std::move(jobName), format, usePrinterSettings);
        co_await printing;
    }
    QCoro::Task<void> share(QByteArray bytes, QString fileName) override {
        auto sharing = printService().share(std::move(bytes), std::move(fileName));
        co_await sharing;
    }
    QCoro::Task<void> openFile(QString path) override {
        auto opening = printService().openFile(std::move(path));
        co_await opening;
    }
    // Overridden although the base has a default: that default would call share() and lose the
    // channel and the texts before the installed service saw them.
    QCoro::Task<void> shareVia(QByteArray bytes, QString fileName, ShareChannel channel, ShareTexts texts) override {
        auto sharing = printService().shareVia(std::move(bytes), std::move(fileName), channel, std::move(texts));
        co_await sharing;
    }
    QCoro::Task<void> openBytes(QByteArray bytes, QString fileName) override {
        auto opening = printService().openBytes(std::move(bytes), std::move(fileName));
        co_await opening;
    }
};
}  // namespace

PrintService& followingPrintService() {
    static FollowingPrintService following;
    return following;
}

}  // namespace pdf

namespace DorvikPrinting {

QCoro::Task<void> layoutPdf(pdf::LayoutCallback onLayout, std::optional<pdf::PageFormat> format, QString name,
                            bool usePrinterSettings) {
    const pdf::PageFormat pageFormat = format.value_or(pdf::PageFormat::a4());
    const QString jobName = name.isEmpty() ? defaultName : name;
    // Looked up once, so the dialog is opened on the same service that said it has one.
    pdf::PrintService& service = pdf::printService();
    if (service.hasPrintDialog()) {
        auto printing = service.printDialog(std::move(onLayout), jobName, pageFormat, usePrinterSettings);
        co_await printing;
        co_return;
    }
    // No dialog: the document is built for the requested format, and usePrinterSettings has no
    // effect on this path.
    auto building = onLayout(pageFormat);
    QByteArray bytes = co_await building;
    auto opening = openPdfBytes(std::move(bytes), jobName);
    co_await opening;
}

QCoro::Task<void> sharePdf(QByteArray bytes, QString fileName) {
    auto sharing = pdf::printService().share(std::move(bytes), std::move(fileName));
    co_await sharing;
}

QCoro::Task<void> sharePdfVia(QByteArray bytes, QString fileName, pdf::ShareChannel channel, pdf::ShareTexts texts) {
    auto sharing = pdf::printService().shareVia(std::move(bytes), std::move(fileName), channel, std::move(texts));
    co_await sharing;
}

}  // namespace DorvikPrinting
