#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

// The storefront's accent colour as text and back, read through HexColor.
// The text trimmed; none when blank or when HexColor refuses it.
std::optional<QColor> siteWebParseHexColor(const QString& text);
// "#" and the red, green and blue as six upper-case digits; opacity is dropped.
QString siteWebColorToHex(const QColor& colour);
// The colour of the text, the storefront's default colour ("#006633") when it does not read.
QColor siteWebColorOrDefault(const QString& text);

// The accents the colour picker offers first, as stored: the storefront's default, then five
// that read well on white.
inline const QStringList& siteWebColorPresets() {
    static const QStringList list{QStringLiteral("#006633"), QStringLiteral("#0F766E"), QStringLiteral("#B45309"),
                                  QStringLiteral("#1D4ED8"), QStringLiteral("#9F1239"), QStringLiteral("#0B8E36")};
    return list;
}
