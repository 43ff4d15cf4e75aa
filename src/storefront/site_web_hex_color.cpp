/*
 * Converts the accent colour between text and QColor, turning HexColor's exception into an empty
 * result.
 */
#include "storefront/site_web_hex_color.h"

#include "foundation/hex_color.h"
#include "session/site_web_boutique_keys.h"

#include <stdexcept>

std::optional<QColor> siteWebParseHexColor(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    try {
        return QColor(HexColor(t));
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

QString siteWebColorToHex(const QColor& colour) {
    // Opaque #006633 has the value 0xFF006633; without the mask its alpha would print as two more
    // digits.
    const QRgb rgb = colour.rgb() & 0xFFFFFFu;
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

QColor siteWebColorOrDefault(const QString& text) {
    if (const auto c = siteWebParseHexColor(text)) return *c;
    return QColor(HexColor(SiteWebBoutiqueKeys::couleurParDefaut));
}
