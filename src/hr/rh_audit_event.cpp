/*
 * Turns an audit entry into its stored map, with the time left to the server so that a device's
 * wrong clock cannot misdate it.
 */
#include "hr/rh_audit_event.h"

#include "hr/rh_audit_event_keys.h"

docdb::Map RhAuditEvent::toJson() const {
    namespace AuditK = RhAuditEventKeys;
    return docdb::Map{{AuditK::entrepriseId, entrepriseId}, {AuditK::actorId, actorId},
                      {AuditK::action, action},             {AuditK::targetType, targetType},
                      {AuditK::targetId, targetId},         {AuditK::createdAt, docdb::FieldValue::serverTimestamp()}};
}
