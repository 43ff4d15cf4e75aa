#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace PdfImageBytes {
// The bytes of inline image text (Base64, or the part after the last comma of a data URL), as
// the documents read a logo; none for an address, a blank text or text that is not Base64.
std::optional<QByteArray> decodeInlineImage(const QString& text);
}  // namespace PdfImageBytes
