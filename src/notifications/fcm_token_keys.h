#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a user's push-token document in "boutique_fcm_tokens", in one place.
namespace FcmTokenKeys {
inline const QString& collection = Collections::boutiqueFcmTokens;
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString userId = QStringLiteral("user_id");
inline const QString token = QStringLiteral("token");
inline const QString platform = QStringLiteral("platform");
inline const QString updatedAt = QStringLiteral("updated_at");
}  // namespace FcmTokenKeys
