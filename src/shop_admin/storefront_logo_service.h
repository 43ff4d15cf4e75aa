#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// How a shop's stored logo text reads: an address to fetch, or inline image data (the PDF
// kit's readings of the same texts).
namespace StorefrontLogoService {
bool isHttpUrl(const QString& text);
std::optional<QByteArray> decodeLogoBytes(const QString& text);
}  // namespace StorefrontLogoService
