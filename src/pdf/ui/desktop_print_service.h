#pragma once

#include "pdf/pdf_printing.h"

#include <functional>

class QPrinter;

namespace pdf {

// Printing through Qt's print dialog when a printer is installed (else the print path falls
// back to the default viewer), sharing through a save dialog with the name preset.
class DesktopPrintService : public PrintService {
public:
    // Told the path of each PDF written through the save dialog, so the person sees where it went.
    using SavedCallback = std::function<void(const QString& path)>;
    explicit DesktopPrintService(SavedCallback onSaved = {}) : onSaved_(std::move(onSaved)) {}

    bool hasPrintDialog() override;
    QCoro::Task<void> printDialog(LayoutCallback onLayout, QString jobName, PageFormat format,
                                  bool usePrinterSettings) override;
    QCoro::Task<void> share(QByteArray bytes, QString fileName) override;
    QCoro::Task<void> openFile(QString path) override;

    // Draws every page of the PDF onto the printer at its resolution; false when the bytes are
    // not a PDF.
    static bool drawPdf(const QByteArray& bytes, QPrinter& printer);
    // Writes the bytes to the path in one piece, then tells onSaved; throws "share_error" when
    // the file cannot be written (onSaved is not called then).
    static void saveShared(const QByteArray& bytes, const QString& path, const SavedCallback& onSaved);
    // The save dialog's filter for a file of that name: "PDF (*.pdf)", "CSV (*.csv)"...; every
    // file for a name without extension.
    static QString saveFilter(const QString& fileName);

private:
    SavedCallback onSaved_;
};

// Installs the desktop service as the application's.
void installDesktopPrintService(DesktopPrintService::SavedCallback onSaved = {});

}  // namespace pdf
