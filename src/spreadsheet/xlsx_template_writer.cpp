/*
 * Builds a workbook holding only headers with libxlsxwriter, under a temporary name beside the
 * target, and renames it into place once it is complete. The library reports errors through return
 * values, so one flag carries the outcome through the column and header steps, and the first
 * failure skips the rest of them. Closing the workbook is what puts the file on disk, so it has to
 * come before the rename. A failure from then on removes the partial file and throws.
 */
#include "spreadsheet/xlsx_template_writer.h"

#include "errors/error.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

[[noreturn]] void fail(const QString& detail) {
    throw dorvik::Error(dorvik::Code::Internal, XlsxTemplateWriter::failureMessage, detail);
}

}  // namespace

void XlsxTemplateWriter::write(const QString& path, const QString& sheetName, const QStringList& headers,
                               const QList<int>& textColumns) {
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath())) fail(QStringLiteral("cannot make the folder of ") + path);
    // Written beside the target first, so a failure never leaves half a workbook in its place.
    const QString partial = target.absoluteDir().filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".part"));
    const QByteArray partialName = QFile::encodeName(partial);

    lxw_workbook* workbook = workbook_new(partialName.constData());
    if (!workbook) fail(QStringLiteral("cannot start the workbook"));
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.toUtf8().constData());
    bool written = sheet != nullptr;
    if (written && !textColumns.isEmpty()) {
        lxw_format* text = workbook_add_format(workbook);
        written = text != nullptr;
        // The built-in text format (49, "@"), which spreadsheet programs list as their own.
        constexpr uint8_t builtInText = 49;
        if (written) format_set_num_format_index(text, builtInText);
        // Wide enough for a thirteen-digit code.
        constexpr double textColumnWidth = 16;
        // First and last column are the same, so each listed column is set on its own and the list
        // may have gaps.
        for (int col : textColumns)
            written = written && worksheet_set_column(sheet, lxw_col_t(col), lxw_col_t(col), textColumnWidth, text) == LXW_NO_ERROR;
    }
    // Row 0 is the top row, so three headers land in A1, B1 and C1. The null format gives the
    // cells no format of their own.
    for (int col = 0; written && col < headers.size(); ++col)
        written = worksheet_write_string(sheet, 0, lxw_col_t(col), headers[col].toUtf8().constData(), nullptr) == LXW_NO_ERROR;
    const lxw_error closed = workbook_close(workbook);  // frees the workbook whatever it returns
    if (!written || closed != LXW_NO_ERROR) {
        QFile::remove(partial);
        fail(QString::fromUtf8(lxw_strerror(closed)));
    }

    std::error_code error;
    // The partial file lies in the target's own folder, so the rename stays on one file system.
    // QFile::rename would refuse a name that is already taken.
    std::filesystem::rename(std::filesystem::path(partialName.toStdString()),
                            std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (error) {
        QFile::remove(partial);
        fail(QString::fromStdString(error.message()));
    }
}
