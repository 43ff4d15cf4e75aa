#pragma once

#include "docdb/value.h"

#include <QString>

#include <vector>

// What one workbook may make the reader hold, so that a small hostile file (a zip bomb, a
// sheet of millions of cells) cannot exhaust memory.
struct XlsxLimits {
    qint64 maxEntryBytes = 32 * 1024 * 1024;  // each part read, uncompressed
    int maxRows = 100000;
    qint64 maxCells = 2000000;
};

// One row of a sheet: its number as the spreadsheet shows it (1 for the top row) and its
// cells from column A on.
struct XlsxRow {
    int number = 0;
    std::vector<docdb::Value> cells;
    // The columns (from 0) whose cell is a formula without a stored result: a file written by a
    // program that never calculated it. Such a cell reads as null, which would pass for empty.
    std::vector<int> formulasWithoutValue;
};

// Reads the first sheet of an Office Open XML workbook (.xlsx).
class XlsxReader {
public:
    // The reader's own message for a file that is no .xlsx workbook (an .xls file included).
    static inline const QString unsupportedFormat =
        QStringLiteral("Excel format unsupported. Only .xlsx files are supported");

    // The rows the first sheet holds, in sheet order, each with exactly `columns` cells: an
    // empty or missing cell is null, a text a text (shared or inline), a number an integer
    // when whole and a real otherwise (a date stays its number), a boolean a boolean, a
    // formula its cached result (null, and listed in formulasWithoutValue, without one), an
    // error its text ("#N/A"). Throws dorvik::Error: the file
    // cannot be read ("excel_file_unreadable"), is no workbook (unsupportedFormat), or passes
    // a limit ("excel_file_too_large").
    static std::vector<XlsxRow> readFirstSheet(const QString& path, int columns, const XlsxLimits& limits = {});

    // The text a cell shows: "" for null, numbers without exponent or a trailing ".0"
    // (620000001 gives "620000001", 12.5 gives "12.5"), booleans "TRUE" or "FALSE".
    static QString cellText(const docdb::Value& cell);
    // A cell's name as a spreadsheet shows it: column 2 of row 4 is "C4"; column 27 is "AB".
    static QString columnName(int column);
    static QString cellName(int column, int row) { return columnName(column) + QString::number(row); }
};
