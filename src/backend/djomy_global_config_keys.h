#pragma once

#include <QString>

// The stored names of the platform's mobile-money credentials, "app_config/djomy".
namespace DjomyGlobalConfigKeys {
inline const QString enabled = QStringLiteral("enabled");
inline const QString clientId = QStringLiteral("djomy_client_id");
inline const QString clientSecret = QStringLiteral("djomy_client_secret");
// The names an earlier form of the document used, read when the first ones are absent.
inline const QString fallbackClientId = QStringLiteral("client_id");
inline const QString fallbackClientSecret = QStringLiteral("client_secret");
inline const QString partnerDomain = QStringLiteral("partner_domain");
inline const QString updatedAt = QStringLiteral("updated_at");
}  // namespace DjomyGlobalConfigKeys
