#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

// What the areas that read file names or write CSV files share, so that each rule has one copy.
namespace FileTexts {

// The text after the last ".", lower-cased; the whole text lower-cased when it has no dot.
QString getFileExtension(const QString& nameOrUrl);

// One CSV field: quoted, its quotes doubled, when it holds the separator, a double quote, a
// carriage return or a line feed; a text that starts with "=", "+", "-" or "@" is prefixed with
// "'" so that no spreadsheet runs it as a formula, while a plain number ("-5000", "1500,50")
// stays a number.
QString csvField(const QString& text, QChar separator = QLatin1Char(';'));
// A number as a French spreadsheet reads it: no grouping, a decimal comma, the given decimals
// ("1500000", "-5000", "1500,50").
QString csvNumber(double value, int decimals = 0);
// The file of these lines (fields already joined): a UTF-8 byte-order mark, so that a
// spreadsheet on Windows reads the accents, and every line ended by CR LF.
QByteArray csvFile(const QStringList& lines);

}  // namespace FileTexts
