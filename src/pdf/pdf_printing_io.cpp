#include "pdf/pdf_printing.h"

#include <QDir>
#include <QSaveFile>

#include "errors/error.h"

// The file fallback of the print path: the document is written to the temporary folder and
// opened with the default viewer.
namespace DorvikPrinting {

namespace {
QString& folderOverride() {
    static QString f;
    return f;
}
}  // namespace

QString temporaryFolder() { return folderOverride().isEmpty() ? QDir::tempPath() : folderOverride(); }
void setTemporaryFolder(const QString& folder) { folderOverride() = folder; }

QString plainFileName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control;
        out += (control || c == QLatin1Char('/') || c == QLatin1Char('\\')) ? QLatin1Char('_') : c;
    }
    out.replace(QStringLiteral(".."), QStringLiteral("_"));
    if (out.trimmed().isEmpty() || out == QStringLiteral(".")) return defaultName;
    return out;
}

QCoro::Task<QString> openPdfBytes(QByteArray bytes, QString name) {
    QString fileName = plainFileName(name);
    if (!fileName.endsWith(QStringLiteral(".pdf"))) fileName += QStringLiteral(".pdf");
    const QString path = QDir(temporaryFolder()).filePath(fileName);
    // Written whole, then put in place: a reader never sees half a document, and a file of the
    // same name is replaced.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw dorvik::Error(dorvik::Code::Internal, QStringLiteral("document_open_error"),
                            QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    auto opening = pdf::printService().openFile(path);
    co_await opening;
    co_return path;
}

}  // namespace DorvikPrinting
