/*
 * Turns a suggested name into a plain one and writes bytes either as a new document or over a
 * given path, leaving the file work to docdb::owner_only. openPdfBytes chains the steps:
 * pdfFileName, writeNewDocument, then the installed service's openFile. Failed writes end in
 * cannotWrite, which throws, so a returned path names a file that was created.
 */
#include "pdf/pdf_printing.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "docdb/owner_only_files.h"
#include "errors/error.h"

// The files of the print path: what is written without a dialog goes into the user's documents
// folder, never over an earlier document, and only its owner reads it.
namespace DorvikPrinting {

namespace {
QString& folderOverride() {
    static QString f;
    return f;
}

[[noreturn]] void cannotWrite(const QString& path, const QString& why) {
    throw dorvik::Error(dorvik::Code::Internal, QStringLiteral("save_error"), QStringLiteral("cannot write %1: %2").arg(path, why));
}
}  // namespace

QString documentsFolder() {
    if (!folderOverride().isEmpty()) return folderOverride();
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The home folder stands in when the platform reports no documents location.
    return docs.isEmpty() ? QDir::homePath() : docs;
}
void setDocumentsFolder(const QString& folder) { folderOverride() = folder; }

QString plainFileName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control;
        out += (control || c == QLatin1Char('/') || c == QLatin1Char('\\')) ? QLatin1Char('_') : c;
    }
    // Runs after the separators are replaced: "../a" becomes ".._a" and then "__a".
    out.replace(QStringLiteral(".."), QStringLiteral("_"));
    if (out.trimmed().isEmpty() || out == QStringLiteral(".")) return defaultName;
    return out;
}

QString pdfFileName(const QString& name) {
    const QString plain = plainFileName(name);
    // The comparison is case-sensitive: "A.PDF" becomes "A.PDF.pdf".
    return plain.endsWith(QStringLiteral(".pdf")) ? plain : plain + QStringLiteral(".pdf");
}

QString writeNewDocument(const QByteArray& bytes, const QString& name) {
    const QString folder = documentsFolder();
    if (!QFileInfo(folder).isDir() && !docdb::owner_only::makeFolder(folder)) cannotWrite(folder, QStringLiteral("no folder"));
    const QString plain = plainFileName(name);
    // A dot at position 0 does not start an extension, so ".notes" is all stem. "report.pdf"
    // splits into "report" and ".pdf", which makes the second copy "report (2).pdf".
    const int dot = plain.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? plain.left(dot) : plain;
    const QString ext = dot > 0 ? plain.mid(dot) : QString();
    // The exclusive create is what makes the name unique: two writers never share one file.
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = n == 1 ? plain : QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext);
        const QString path = QDir(folder).filePath(candidate);
        if (QFileInfo::exists(path)) continue;
        if (docdb::owner_only::createFile(path, bytes)) return path;
        // If the path exists now, another writer took it after the check above, and the next
        // number is tried. If it still does not exist, the create itself failed and another number
        // is not tried.
        if (!QFileInfo::exists(path)) cannotWrite(path, QStringLiteral("not created"));
    }
    cannotWrite(QDir(folder).filePath(plain), QStringLiteral("every name is taken"));
}

void writeOwnerOnly(const QByteArray& bytes, const QString& path) {
    if (path.trimmed().isEmpty() || !docdb::owner_only::replaceFile(path, bytes)) cannotWrite(path, QStringLiteral("not written"));
}

QCoro::Task<QString> openPdfBytes(QByteArray bytes, QString name) {
    const QString path = writeNewDocument(bytes, pdfFileName(name));
    // When opening fails, the error passes to the caller and the written file stays in the folder.
    auto opening = pdf::printService().openFile(path);
    co_await opening;
    co_return path;
}

}  // namespace DorvikPrinting
