/*
 * Adds an audit entry for a validated payslip and turns any exception on the way into a warning,
 * so the caller's own action goes on.
 */
#include "hr/rh_audit_service.h"

#include "foundation/offline_safe.h"
#include "hr/rh_audit_event.h"
#include "hr/rh_audit_event_keys.h"
#include "session/session_user_source.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcRhAudit, "dorvik.hr.audit")
}  // namespace

// An exception leaving a noexcept function would end the program, which is why the last handler
// takes everything that is not a std::exception.
void RhAuditService::log(const QString& entrepriseId, const QString& targetId) const noexcept {
    // Without a company there is nothing to file the entry under, so this returns without a
    // warning.
    if (entrepriseId.isEmpty()) return;
    try {
        const std::optional<Utilisateur> user = s_.session.user();
        if (!user) {
            qCWarning(lcRhAudit) << "no signed-in user: the validation of" << targetId << "is not logged";
            return;
        }
        const RhAuditEvent event{entrepriseId, user->id, RhAuditEventKeys::actionBulletinValidated,
                                 RhAuditEventKeys::targetBulletin, targetId};
        guardedAdd(s_.guard, s_.db.collection(RhAuditEventKeys::collection), event.toJson());
    } catch (const std::exception& e) {
        qCWarning(lcRhAudit) << "the validation of" << targetId << "is not logged:" << e.what();
    } catch (...) {
        qCWarning(lcRhAudit) << "the validation of" << targetId << "is not logged";
    }
}
