#pragma once

#include <QColor>
#include <QString>

#include <optional>

// The storefront's accent colour as text and back, read through HexColor.
// The text trimmed; none when blank or when HexColor refuses it.
std::optional<QColor> siteWebParseHexColor(const QString& text);
// "#" and the red, green and blue as six upper-case digits; opacity is dropped.
QString siteWebColorToHex(const QColor& colour);
// The colour of the text, the storefront's default colour ("#006633") when it does not read.
QColor siteWebColorOrDefault(const QString& text);
