#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The Code 128 symbol of text on white, with a quiet zone of ten modules on each side and the
// text under the bars, for the editor's barcode chips and the detail screen. None for a text
// the symbol cannot carry: empty, a character outside printable ASCII, or longer than 80.
std::optional<QImage> code128Image(const QString& text, int barHeight = 56, int moduleWidth = 2);
