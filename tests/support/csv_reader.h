#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Reads a CSV file back as a spreadsheet would: a UTF-8 byte-order mark taken off, fields split on
// the separator outside quotes, doubled quotes made single, CR LF or LF ending a record outside
// quotes. `bom` and `crlf` tell whether the file had the mark and ended every record with CR LF.
struct CsvRead {
    std::vector<QStringList> rows;
    bool bom = false;
    bool crlf = true;
};

inline CsvRead readCsv(const QByteArray& bytes, QChar separator = QLatin1Char(';')) {
    CsvRead out;
    out.bom = bytes.startsWith("\xEF\xBB\xBF");
    const QString text = QString::fromUtf8(out.bom ? bytes.mid(3) : bytes);
    QStringList row;
    QString field;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        any = true;
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) field += c, ++i;
            else if (c == QLatin1Char('"')) quoted = false;
            else field += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == separator) {
            row << field, field.clear();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\n')) out.crlf = false;
            else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
            row << field, field.clear();
            out.rows.push_back(row), row.clear();
            any = false;
        } else {
            field += c;
        }
    }
    if (any) {
        row << field;
        out.rows.push_back(row);
        out.crlf = false;  // the last record without its line end
    }
    return out;
}
