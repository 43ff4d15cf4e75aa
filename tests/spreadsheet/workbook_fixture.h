#pragma once

#include "docdb/value.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QString>

#include <vector>

// A workbook written with libxlsxwriter for a test: rows from the top of the first sheet, a
// null cell left unwritten, texts as shared strings (inline strings with inlineStrings, the
// constant-memory mode), numbers, booleans. Returns whether the file was written.
inline bool writeWorkbook(const QString& path, const std::vector<std::vector<docdb::Value>>& rows,
                          const char* sheetName = "Feuille1", bool inlineStrings = false) {
    lxw_workbook_options options{};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!wb) return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const docdb::Value& v = rows[r][c];
            const lxw_row_t row = lxw_row_t(r);
            const lxw_col_t col = lxw_col_t(c);
            if (v.isString()) worksheet_write_string(ws, row, col, v.toString().toUtf8().constData(), nullptr);
            else if (v.isNumber()) worksheet_write_number(ws, row, col, v.toDouble(), nullptr);
            else if (v.isBool()) worksheet_write_boolean(ws, row, col, v.toBool(), nullptr);
        }
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}
