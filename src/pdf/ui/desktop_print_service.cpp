#include "pdf/ui/desktop_print_service.h"

#include "errors/error.h"

#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace pdf {

namespace {
QPageLayout layoutOf(const PageFormat& f) {
    return QPageLayout(QPageSize(f.size, QPageSize::Point, QString(), QPageSize::FuzzyMatch), QPageLayout::Portrait,
                       f.margins, QPageLayout::Point);
}

PageFormat formatOf(const QPrinter& printer, const PageFormat& asked) {
    const QPageLayout l = printer.pageLayout();
    PageFormat f = asked;
    f.size = l.fullRect(QPageLayout::Point).size();
    f.margins = l.margins(QPageLayout::Point);
    return f;
}
}  // namespace

bool DesktopPrintService::hasPrintDialog() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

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
        if (i > 0) printer.newPage();
        const QSizeF pt = pdf.pagePointSize(i);
        const QSize px(int(pt.width() * dpi / 72.0), int(pt.height() * dpi / 72.0));
        const QImage image = pdf.render(i, px);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(px)), image);
    }
    painter.end();
    return true;
}

QCoro::Task<void> DesktopPrintService::printDialog(LayoutCallback onLayout, QString jobName, PageFormat format,
                                                   bool usePrinterSettings) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    if (!usePrinterSettings) printer.setPageLayout(layoutOf(format));
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(jobName);
    if (dialog.exec() != QDialog::Accepted) co_return;
    auto building = onLayout(formatOf(printer, format));
    const QByteArray bytes = co_await building;
    if (!drawPdf(bytes, printer))
        throw dorvik::Error(dorvik::Code::Internal, dorvik::kUnknownErrorKey,
                            QStringLiteral("the document to print is not a readable PDF"));
}

QCoro::Task<void> DesktopPrintService::share(QByteArray bytes, QString fileName) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested = QDir(folder).filePath(DorvikPrinting::plainFileName(fileName));
    const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), suggested, saveFilter(fileName));
    if (path.isEmpty()) co_return;
    saveShared(bytes, path, onSaved_);
}

QString DesktopPrintService::saveFilter(const QString& fileName) {
    const QString name = DorvikPrinting::plainFileName(fileName);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == name.size() - 1) return QStringLiteral("* (*)");
    const QString ext = name.mid(dot + 1).toLower();
    return QStringLiteral("%1 (*.%2)").arg(ext.toUpper(), ext);
}

void DesktopPrintService::saveShared(const QByteArray& bytes, const QString& path, const SavedCallback& onSaved) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw dorvik::Error(dorvik::Code::Internal, QStringLiteral("share_error"),
                            QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    if (onSaved) onSaved(path);
}

QCoro::Task<void> DesktopPrintService::openFile(QString path) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        throw dorvik::Error(dorvik::Code::Unavailable, QStringLiteral("document_open_error"),
                            QStringLiteral("no application opens %1").arg(path));
    co_return;
}

void installDesktopPrintService(DesktopPrintService::SavedCallback onSaved) {
    setPrintService(std::make_shared<DesktopPrintService>(std::move(onSaved)));
}

}  // namespace pdf
