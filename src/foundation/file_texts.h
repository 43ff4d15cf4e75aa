#pragma once

#include <QChar>
#include <QString>

// What the areas that read file names or write CSV files share, so that each rule has one copy.
namespace FileTexts {

// The text after the last ".", lower-cased; the whole text lower-cased when it has no dot.
QString getFileExtension(const QString& nameOrUrl);

// One CSV field: quoted, its quotes doubled, when it holds the separator, a double quote, a
// carriage return or a line feed; prefixed with "'" when it starts with "=", "+", "-" or "@",
// so that no spreadsheet runs it as a formula.
QString csvField(const QString& text, QChar separator = QLatin1Char(';'));

}  // namespace FileTexts
