/*
 * Turns refusals into thrown errors: fail builds and throws one, and requireAny calls it when the
 * session grants none of the actions, so code after requireAny runs only with a right held.
 */
#include "real_estate/immo_errors.h"

#include "errors/error.h"
#include "session/session_user_source.h"

#include <algorithm>

namespace ImmoErrors {

void fail(const char* code, const QString& sentence, const QString& detail) {
    throw dorvik::Error(QString::fromLatin1(code), sentence, detail.isEmpty() ? sentence : detail);
}

void requireAny(const SessionUserSource& session, std::initializer_list<UserAction> actions) {
    // An empty list of actions matches nothing and is refused.
    if (std::any_of(actions.begin(), actions.end(), [&](UserAction a) { return session.can(a); })) return;
    QStringList names;
    for (UserAction a : actions) names << UserActions::name(a);
    fail(dorvik::Code::PermissionDenied, permissionRefusee,
         QStringLiteral("the session user holds none of %1").arg(names.join(QStringLiteral(", "))));
}

}  // namespace ImmoErrors
