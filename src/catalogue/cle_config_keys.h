#pragma once

#include <QString>

// The stored names of a digital product's resale keys' settings ("cle_config").
namespace CleConfigKeys {
inline const QString formatAffichage = QStringLiteral("format_affichage");
inline const QString instructions = QStringLiteral("instructions");
inline const QString urlActivation = QStringLiteral("url_activation");
inline const QString stockCles = QStringLiteral("stock_cles");
}  // namespace CleConfigKeys
