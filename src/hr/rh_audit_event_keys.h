#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of an entry of the HR audit trail ("rh_audit_events"), written once and
// never changed.
namespace RhAuditEventKeys {
inline const QString& collection = Collections::rhAuditEvents;

inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString actorId = QStringLiteral("actor_id");
inline const QString action = QStringLiteral("action");
inline const QString targetType = QStringLiteral("target_type");
inline const QString targetId = QStringLiteral("target_id");
inline const QString createdAt = QStringLiteral("created_at");

// The one action recorded: a payslip validated.
inline const QString actionBulletinValidated = QStringLiteral("bulletin.validated");
inline const QString targetBulletin = QStringLiteral("bulletin");
}  // namespace RhAuditEventKeys
