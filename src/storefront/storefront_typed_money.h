#pragma once

#include <QString>

#include <optional>

// An amount typed on the storefront's product screens, in the currency's main unit, as the stored
// amount. In a currency without decimals "12,500" and "12.500" group thousands, as people write
// them; otherwise the money field's reading holds.
namespace StorefrontTypedMoney {
std::optional<qint64> parse(const QString& text, const QString& devise);
}
