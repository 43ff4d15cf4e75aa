/*
 * Puts finished documents in front of the person: PDFs in a preview window, other files through a
 * save dialog or the system's default application. The preview works on a DocumentPreviewState,
 * which reaches dialogs, printer and browser through the ports that documentPorts() fills in.
 * Printing comes back here through printBytes(), which picks the paper, asks for the printer and
 * lets drawPdf() paint the pages as images. Whether bytes are a PDF is judged by their first four
 * characters, and failures leave as dorvik::Error.
 */
#include "pdf/ui/desktop_print_service.h"

#include "errors/error.h"
#include "foundation/app_translations.h"
#include "pdf/ui/document_preview_dialog.h"

#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>

namespace pdf {

namespace {
}  // namespace

DesktopPrintService::DesktopPrintService(Ports ports) : ports_(std::move(ports)) {}

bool DesktopPrintService::hasPrinter() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

DocumentPorts DesktopPrintService::documentPorts() const {
    DocumentPorts p;
    // The lambda captures nothing and takes the name by value, so the coroutine depends on neither
    // this service nor the caller's string. A cancelled dialog gives no path.
    p.chooseSavePath = [](QString suggested) -> QCoro::Task<std::optional<QString>> {
        const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), suggested, saveFilter(suggested));
        if (path.isEmpty()) co_return std::nullopt;
        co_return path;
    };
    // A plain pointer that keeps nothing alive: ports_ holds the share in the launcher, so the
    // service has to outlive the states that use these ports.
    p.browser = ports_.browser.get();
    p.whatsappClickToChatUrl = ports_.whatsappClickToChatUrl;
    // Both functions are static, so these two ports hold no reference to the service.
    p.hasPrinter = &DesktopPrintService::hasPrinter;
    p.print = &DesktopPrintService::printBytes;
    return p;
}

void DesktopPrintService::tell(const DocumentPreviewState::Outcome& outcome) const {
    // An outcome of kind none, as well as a service without a notify port, stays silent.
    if (ports_.notify && outcome.kind != DocumentPreviewState::Outcome::Kind::none)
        ports_.notify(outcome.message, outcome.kind == DocumentPreviewState::Outcome::Kind::failed);
}

DocumentPreviewDialog* DesktopPrintService::showPreview(DocumentPreviewState::Document document) {
    // Created without an owner; the dialog makes itself the parent and deletes the state along
    // with itself.
    auto* state = new DocumentPreviewState(std::move(document), documentPorts());
    const Look& l = ports_.look;
    // The notify function is copied into the callback, so reporting from the window does not go
    // through this service.
    auto* dialog = new DocumentPreviewDialog(state, {l.print, l.save, l.email, l.whatsapp, l.close},
                                             [notify = ports_.notify](const DocumentPreviewState::Outcome& o) {
                                                 if (notify) notify(o.message, o.kind == DocumentPreviewState::Outcome::Kind::failed);
                                             },
                                             QApplication::activeWindow());
    dialog->show();
    dialog->raise();
    return dialog;
}

QPageLayout DesktopPrintService::pageLayoutFor(const QByteArray& bytes, const PageFormat& asked) {
    // The paper follows the document's own first page, so a landscape sheet is not cut to portrait.
    QSizeF size = asked.size;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Declared after the buffer and so destroyed before it: the document reads from the device for
    // as long as it is loaded.
    QPdfDocument pdf;
    pdf.load(&buffer);
    // Unreadable bytes or a PDF without pages leave the size that was asked for.
    if (pdf.status() == QPdfDocument::Status::Ready && pdf.pageCount() > 0) size = pdf.pagePointSize(0);
    const bool landscape = size.width() > size.height();
    // QPageSize describes the upright sheet and the orientation turns it. A first page of 842 x
    // 595 points becomes 595 x 842, matched to A4, plus Landscape.
    const QSizeF portrait = landscape ? size.transposed() : size;
    return QPageLayout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, asked.margins, QPageLayout::Point);
}

// Paints the pages one by one as images that start at the paper's corner. The answer is also false
// when painting cannot begin on the printer.
bool DesktopPrintService::drawPdf(const QByteArray& bytes, QPrinter& printer) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument pdf;
    pdf.load(&buffer);
    if (pdf.status() != QPdfDocument::Status::Ready || pdf.pageCount() <= 0) return false;
    // The PDF's pages carry their own margins: drawn from the paper's corner.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const double dpi = printer.resolution();
    for (int i = 0; i < pdf.pageCount(); ++i) {
        // begin() has already opened the first sheet, so a new one is asked for only between
        // pages; asking before page 0 would put out a blank one.
        if (i > 0) printer.newPage();
        const QSizeF pt = pdf.pagePointSize(i);
        // Points are 1/72 inch: at 600 dpi a page of 595 x 842 points becomes 4958 x 7016 pixels,
        // fractions cut off.
        const QSize px(int(pt.width() * dpi / 72.0), int(pt.height() * dpi / 72.0));
        const QImage image = pdf.render(i, px);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(px)), image);
    }
    painter.end();
    return true;
}

QCoro::Task<void> DesktopPrintService::printBytes(QByteArray bytes, QString jobName, PageFormat format, bool usePrinterSettings) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    // Set before the dialog is built, so that it opens with the document's own paper. With
    // usePrinterSettings the printer's defaults stand.
    if (!usePrinterSettings) printer.setPageLayout(pageLayoutFor(bytes, format));
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(jobName);
    // Cancelling is an ordinary end, not an error.
    if (dialog.exec() != QDialog::Accepted) co_return;
    if (!drawPdf(bytes, printer))
        throw dorvik::Error(dorvik::Code::Internal, dorvik::kUnknownErrorKey,
                            QStringLiteral("the document to print is not a readable PDF"));
}

QCoro::Task<void> DesktopPrintService::printDialog(LayoutCallback onLayout, QString jobName, PageFormat format,
                                                   bool usePrinterSettings) {
    auto building = onLayout(format);
    QByteArray bytes = co_await building;
    // The task ends once the window is shown; it does not wait for the person to print or close
    // it.
    showPreview({std::move(bytes), jobName, {}, format, usePrinterSettings});
}

QCoro::Task<void> DesktopPrintService::share(QByteArray bytes, QString fileName) {
    if (isPdf(bytes)) {
        showPreview({std::move(bytes), fileName, {}, PageFormat::a4(), false});
        co_return;
    }
    const QString folder = DorvikPrinting::documentsFolder();
    // The name goes through plainFileName before it is joined to the folder, and is only a
    // proposal: the dialog returns the final path.
    const QString suggested = QDir(folder).filePath(DorvikPrinting::plainFileName(fileName));
    const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), suggested, saveFilter(fileName));
    if (path.isEmpty()) co_return;
    try {
        DorvikPrinting::writeOwnerOnly(bytes, path);
    } catch (const dorvik::Error&) {
        // Whatever made the write fail, the caller gets the one key share_error, with the path in
        // the detail.
        throw dorvik::Error(dorvik::Code::Internal, QStringLiteral("share_error"), QStringLiteral("cannot write %1").arg(path));
    }
    tell({DocumentPreviewState::Outcome::Kind::done,
          trParams(QStringLiteral("document_saved_to"), {{QStringLiteral("path"), QDir::toNativeSeparators(path)}}), path});
}

// A PDF for e-mail or WhatsApp is sent straight away without a window; the channel "other" and
// files that are not PDFs go to the preview, where the person chooses.
QCoro::Task<void> DesktopPrintService::shareVia(QByteArray bytes, QString fileName, ShareChannel channel, ShareTexts texts) {
    DocumentPreviewState::Document document{std::move(bytes), std::move(fileName), std::move(texts), PageFormat::a4(), false};
    if (channel == ShareChannel::other || !isPdf(document.bytes)) {
        showPreview(std::move(document));
        co_return;
    }
    // Lives in the coroutine's frame, so it is still there when the awaited share resumes.
    DocumentPreviewState state(std::move(document), documentPorts());
    auto sharing = state.share(channel);
    tell(co_await sharing);
}

// "report.PDF" gives "PDF (*.pdf)"; "report" and "report." both give "* (*)".
QString DesktopPrintService::saveFilter(const QString& fileName) {
    const QString name = DorvikPrinting::plainFileName(fileName);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == name.size() - 1) return QStringLiteral("* (*)");
    const QString ext = name.mid(dot + 1).toLower();
    return QStringLiteral("%1 (*.%2)").arg(ext.toUpper(), ext);
}

QCoro::Task<void> DesktopPrintService::openBytes(QByteArray bytes, QString fileName) {
    if (isPdf(bytes)) {
        showPreview({std::move(bytes), fileName, {}, PageFormat::a4(), false});
        co_return;
    }
    auto opening = PrintService::openBytes(std::move(bytes), std::move(fileName));
    co_await opening;
}

QCoro::Task<void> DesktopPrintService::openFile(QString path) {
    // A PDF opens in the application's own preview: nothing outside is needed to read it.
    QFile file(path);
    // The extension is tested first, so other files are not even opened here. A .pdf that cannot
    // be read, or whose content does not start like one, goes on to the default application below.
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) && file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        if (isPdf(bytes)) {
            showPreview({std::move(bytes), QFileInfo(path).fileName(), {}, PageFormat::a4(), false});
            co_return;
        }
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        throw dorvik::Error(dorvik::Code::Unavailable, QStringLiteral("document_open_error"),
                            QStringLiteral("no application opens %1").arg(path));
    co_return;
}

// The service is handed over as a shared pointer, and the ports move into it.
void installDesktopPrintService(DesktopPrintService::Ports ports) {
    setPrintService(std::make_shared<DesktopPrintService>(std::move(ports)));
}

}  // namespace pdf
