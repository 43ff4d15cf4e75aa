#pragma once

#include "pdf/document_preview_state.h"
#include "pdf/pdf_printing.h"

#include <QIcon>
#include <QPageLayout>

#include <functional>
#include <memory>

class QPrinter;

namespace platform {
class BrowserLauncher;
}

namespace pdf {

class DocumentPreviewDialog;

// Every document opens in the application's own preview, whether a printer is installed or
// not: printed from there through Qt's print dialog, saved through a save dialog, shared by
// e-mail or WhatsApp. Files that are not PDFs go to a save dialog (shared) or the default
// application (opened).
class DesktopPrintService : public PrintService {
public:
    struct Look {
        QIcon print, save, email, whatsapp, close;
    };
    struct Ports {
        // Tells the person what an action did (a saved path, a missing mail client...).
        std::function<void(const QString& message, bool failed)> notify;
        std::shared_ptr<platform::BrowserLauncher> browser;
        QString whatsappClickToChatUrl;
        Look look;
    };
    explicit DesktopPrintService(Ports ports);

    // The preview prints, so the print path always hands the document over.
    bool hasPrintDialog() override { return true; }
    // Lays the document out for the format asked and shows it; completes once it is on show.
    QCoro::Task<void> printDialog(LayoutCallback onLayout, QString jobName, PageFormat format,
                                  bool usePrinterSettings) override;
    QCoro::Task<void> share(QByteArray bytes, QString fileName) override;
    QCoro::Task<void> openFile(QString path) override;
    QCoro::Task<void> shareVia(QByteArray bytes, QString fileName, ShareChannel channel, ShareTexts texts) override;
    QCoro::Task<void> openBytes(QByteArray bytes, QString fileName) override;

    // Shows the document in a preview window of its own, which deletes itself when closed.
    DocumentPreviewDialog* showPreview(DocumentPreviewState::Document document);
    DocumentPorts documentPorts() const;

    static bool hasPrinter();
    // The printer dialog, then the PDF's pages drawn onto the printer.
    static QCoro::Task<void> printBytes(QByteArray bytes, QString jobName, PageFormat format, bool usePrinterSettings);
    // Draws every page of the PDF onto the printer at its resolution; false when the bytes are
    // not a PDF.
    static bool drawPdf(const QByteArray& bytes, QPrinter& printer);
    // The paper for the document: its first page's size and orientation, else the format asked.
    static QPageLayout pageLayoutFor(const QByteArray& bytes, const PageFormat& asked);
    // The save dialog's filter for a file of that name: "PDF (*.pdf)", "CSV (*.csv)"...; every
    // file for a name without extension.
    static QString saveFilter(const QString& fileName);
    static bool isPdf(const QByteArray& bytes) { return bytes.startsWith("%PDF"); }

private:
    void tell(const DocumentPreviewState::Outcome& outcome) const;
    Ports ports_;
};

// Installs the desktop service as the application's.
void installDesktopPrintService(DesktopPrintService::Ports ports);

}  // namespace pdf
