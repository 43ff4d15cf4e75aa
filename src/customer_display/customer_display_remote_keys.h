#pragma once

#include <QString>

// The stored names of the remote display documents, shared by the till that writes them and
// the back end that pairs displays and answers their state.
namespace CustomerDisplaySessionKeys {
inline const QString pairingCode = QStringLiteral("pairingCode");
inline const QString boutiqueId = QStringLiteral("boutiqueId");
inline const QString boutiqueNom = QStringLiteral("boutique_nom");
inline const QString boutiqueLogo = QStringLiteral("boutique_logo");
inline const QString devise = QStringLiteral("devise");
inline const QString entrepriseId = QStringLiteral("entrepriseId");
inline const QString createdBy = QStringLiteral("createdBy");
inline const QString createdAt = QStringLiteral("createdAt");
inline const QString expiresAt = QStringLiteral("expiresAt");
inline const QString status = QStringLiteral("status");
inline const QString publicReadable = QStringLiteral("publicReadable");
inline const QString state = QStringLiteral("state");
inline const QString settings = QStringLiteral("settings");
inline const QString lastStateAt = QStringLiteral("lastStateAt");
inline const QString active = QStringLiteral("active");    // "status" while the till publishes
inline const QString revoked = QStringLiteral("revoked");  // "status" once its code was replaced
}  // namespace CustomerDisplaySessionKeys

namespace CustomerDisplayCodeKeys {
inline const QString sessionId = QStringLiteral("sessionId");
inline const QString boutiqueId = QStringLiteral("boutiqueId");
inline const QString boutiqueNom = QStringLiteral("boutique_nom");
inline const QString boutiqueLogo = QStringLiteral("boutique_logo");
inline const QString devise = QStringLiteral("devise");
inline const QString expiresAt = QStringLiteral("expiresAt");
inline const QString state = QStringLiteral("state");
inline const QString settings = QStringLiteral("settings");
inline const QString active = QStringLiteral("active");
inline const QString revoked = QStringLiteral("revoked");
inline const QString disconnectedByPos = QStringLiteral("disconnectedByPos");
inline const QString updatedAt = QStringLiteral("updatedAt");
}  // namespace CustomerDisplayCodeKeys

// A paired display's token, under the SHA-256 of the token (the token itself is never kept).
namespace CustomerDisplayTokenKeys {
inline const QString sessionId = QStringLiteral("sessionId");
inline const QString boutiqueId = QStringLiteral("boutiqueId");
inline const QString code = QStringLiteral("code");
inline const QString createdAt = QStringLiteral("createdAt");
inline const QString expiresAt = QStringLiteral("expiresAt");
inline const QString revoked = QStringLiteral("revoked");
}  // namespace CustomerDisplayTokenKeys

// The back end's calls for remote displays, under "/api/", and their fields.
namespace CustomerDisplayApi {
inline const QString pairRoute = QStringLiteral("customer-display/pair");
inline const QString stateRoute = QStringLiteral("customer-display/state");
inline const QString revokeRoute = QStringLiteral("customer-display/revoke");
inline const QString code = QStringLiteral("code");
inline const QString token = QStringLiteral("token");
inline const QString sessionId = QStringLiteral("sessionId");
inline const QString boutiqueId = QStringLiteral("boutiqueId");
inline const QString renewCode = QStringLiteral("renewCode");
inline const QString invalidCode = QStringLiteral("invalid_code");
}  // namespace CustomerDisplayApi

// How long a code and a display's token live after their last renewal: 30 days.
namespace CustomerDisplayRemote {
inline constexpr qint64 kLifetimeSecs = 2'592'000;
}  // namespace CustomerDisplayRemote
