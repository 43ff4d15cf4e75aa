#pragma once

#include "pdf/pdf_layout.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The one way a PDF leaves the application: printed through the print dialog, shared, or (where
// there is no print dialog) written to a temporary file opened with the default viewer.
namespace pdf {

// Builds the PDF bytes laid out for the page format in force.
using LayoutCallback = std::function<QCoro::Task<QByteArray>(PageFormat format)>;

// The platform's print and share service. The view kit installs the desktop one (print dialog,
// save dialog); tests install a recording one.
class PrintService {
public:
    virtual ~PrintService() = default;
    virtual bool hasPrintDialog() = 0;
    // Opens the print dialog, calls onLayout with the format in force, prints what it returns;
    // completes when the dialog has closed.
    virtual QCoro::Task<void> printDialog(LayoutCallback onLayout, QString jobName, PageFormat format,
                                          bool usePrinterSettings) = 0;
    // Offers the bytes under the file name (on a desktop: a save dialog with the name preset).
    virtual QCoro::Task<void> share(QByteArray bytes, QString fileName) = 0;
    // Opens a written file with the system's default application.
    virtual QCoro::Task<void> openFile(QString path) = 0;
};

// The installed service; until one is installed, a service with no print dialog whose share and
// open go to the default viewer.
PrintService& printService();
void setPrintService(std::shared_ptr<PrintService> service);  // nullptr restores the default
// A service that hands each call to the one installed at that moment: for a holder wired before
// the platform installs its own.
PrintService& followingPrintService();

}  // namespace pdf

namespace DorvikPrinting {

inline const QString defaultName = QStringLiteral("document");

// Prints what onLayout builds; format A4 with 2 cm margins and name "document" unless given.
QCoro::Task<void> layoutPdf(pdf::LayoutCallback onLayout, std::optional<pdf::PageFormat> format = std::nullopt,
                            QString name = {}, bool usePrinterSettings = false);
// Hands the bytes to the share service under the file name exactly as given.
QCoro::Task<void> sharePdf(QByteArray bytes, QString fileName);

// Writes the bytes to the temporary folder under the name (".pdf" added unless it already ends
// so, case included), replacing a file of that name, and opens it. The name is first reduced to
// a plain file name, so a typed reference never writes outside the folder. Returns the path.
QCoro::Task<QString> openPdfBytes(QByteArray bytes, QString name);
// "/", "\\", ".." and control characters replaced by "_"; empty gives "document".
QString plainFileName(const QString& name);
// The folder openPdfBytes writes to: the system's temporary folder unless a test sets another.
QString temporaryFolder();
void setTemporaryFolder(const QString& folder);  // empty restores the system's

}  // namespace DorvikPrinting
