/*
 * Checks font identifiers against one table and looks up their families there, so a new font needs
 * a constant in the header and a row here.
 */
#include "session/storefront_typography.h"

#include <utility>

namespace {
// The first half of each pair refers to the header's constant without copying it.
const std::pair<const QString&, QString> kStorefrontFontFamilies[] = {
    {StorefrontTypography::roboto, QStringLiteral("Roboto")},
    {StorefrontTypography::playfair, QStringLiteral("Playfair Display")},
    {StorefrontTypography::lato, QStringLiteral("Lato")},
    {StorefrontTypography::dmSans, QStringLiteral("DM Sans")},
    {StorefrontTypography::poppins, QStringLiteral("Poppins")},
};
}  // namespace

QString StorefrontTypography::normalizePoliceId(const std::optional<QString>& value) {
    const QString id = value.value_or(QString()).trimmed().toLower();
    for (const auto& [known, family] : kStorefrontFontFamilies)
        if (id == known) return id;
    return {};
}

std::optional<QString> StorefrontTypography::familyForPoliceId(const std::optional<QString>& value) {
    // Normalised first, so " DM_Sans " becomes "dm_sans" and yields "DM Sans"; an unknown
    // identifier becomes empty and matches no row.
    const QString id = normalizePoliceId(value);
    for (const auto& [known, family] : kStorefrontFontFamilies)
        if (id == known) return family;
    return std::nullopt;
}
