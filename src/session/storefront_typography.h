#pragma once

#include <QString>

#include <optional>

// The storefront's font identifiers ("police") and their font families; the empty identifier is
// the theme's own font.
namespace StorefrontTypography {
inline const QString roboto = QStringLiteral("roboto");
inline const QString playfair = QStringLiteral("playfair");
inline const QString lato = QStringLiteral("lato");
inline const QString dmSans = QStringLiteral("dm_sans");
inline const QString poppins = QStringLiteral("poppins");
// Trimmed and lower-cased; a known identifier, else the empty text ("theme" and "default" too).
QString normalizePoliceId(const std::optional<QString>& value);
// The family of the normalised identifier; none for the theme's font.
std::optional<QString> familyForPoliceId(const std::optional<QString>& value);
}  // namespace StorefrontTypography
