#pragma once

#include "pdf/pdf_printing.h"

class QPrinter;

namespace pdf {

// Printing through Qt's print dialog when a printer is installed (else the print path falls
// back to the default viewer), sharing through a save dialog with the name preset.
class DesktopPrintService : public PrintService {
public:
    bool hasPrintDialog() override;
    QCoro::Task<void> printDialog(LayoutCallback onLayout, QString jobName, PageFormat format,
                                  bool usePrinterSettings) override;
    QCoro::Task<void> share(QByteArray bytes, QString fileName) override;
    QCoro::Task<void> openFile(QString path) override;

    // Draws every page of the PDF onto the printer at its resolution; false when the bytes are
    // not a PDF.
    static bool drawPdf(const QByteArray& bytes, QPrinter& printer);
};

// Installs the desktop service as the application's.
void installDesktopPrintService();

}  // namespace pdf
