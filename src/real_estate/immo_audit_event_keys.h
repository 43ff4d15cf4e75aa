#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of one business action of the real-estate trail in "immo_audit_events".
namespace ImmoAuditEventKeys {
inline const QString& collection = Collections::immoAuditEvents;

inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString actorId = QStringLiteral("actor_id");
inline const QString action = QStringLiteral("action");
inline const QString targetType = QStringLiteral("target_type");
inline const QString targetId = QStringLiteral("target_id");
inline const QString payload = QStringLiteral("payload");
inline const QString createdAt = QStringLiteral("created_at");
}  // namespace ImmoAuditEventKeys
