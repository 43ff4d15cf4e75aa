#pragma once

#include "pdf/pdf_layout.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The one way a PDF leaves the application: shown in the application's preview, which prints,
// saves and shares it; where no preview stands (a headless process) it is written into the
// user's documents folder under a name of its own and opened.
namespace pdf {

// How a shared document is sent on: by e-mail, through WhatsApp, or handed to the save path.
enum class ShareChannel { email, whatsapp, other };

// The words that go with a shared document. Empty ones take the document's title.
struct ShareTexts {
    QString subject;
    QString emailText;
    QString chatText;
};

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
    // Sends the document on by the channel with its words; a service without channels offers it
    // as share() does.
    virtual QCoro::Task<void> shareVia(QByteArray bytes, QString fileName, ShareChannel channel, ShareTexts texts);
    // Shows a file someone sent (a signed copy, a receipt): by default written into the
    // documents folder under a name of its own (writeNewDocument) and opened.
    virtual QCoro::Task<void> openBytes(QByteArray bytes, QString fileName);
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

// Sends the document on by the channel (e-mail, WhatsApp, or the share path) with its words.
QCoro::Task<void> sharePdfVia(QByteArray bytes, QString fileName, pdf::ShareChannel channel, pdf::ShareTexts texts);

// Writes the bytes into the documents folder under a new name of its own (writeNewDocument) and
// opens it. Returns the path.
QCoro::Task<QString> openPdfBytes(QByteArray bytes, QString name);
// "/", "\\", ".." and control characters replaced by "_"; empty gives "document".
QString plainFileName(const QString& name);
// The plain file name with ".pdf" added unless it already ends so, case included.
QString pdfFileName(const QString& name);
// The user's documents folder, where documents written without a dialog go; a test sets another.
QString documentsFolder();
void setDocumentsFolder(const QString& folder);  // empty restores the user's
// Writes the bytes into the documents folder (made when missing) as a new file only its owner
// reads, under the plain name, or "name (2).ext", "name (3).ext"... when that is taken: nothing
// written before is ever replaced. Returns the path; throws "save_error".
QString writeNewDocument(const QByteArray& bytes, const QString& name);
// Replaces (or creates) the file at path with the bytes, whole and owner-only; throws "save_error".
void writeOwnerOnly(const QByteArray& bytes, const QString& path);

}  // namespace DorvikPrinting
