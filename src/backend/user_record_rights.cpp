#include "backend/access_rights.h"

#include "foundation/record_fields.h"
#include "roles/default_role_permissions.h"
#include "session/utilisateur.h"

#include <algorithm>

namespace backend::access {

namespace UK = UtilisateurKeys;

namespace {

// What a user changes on his own record: the profile's name, his views and notification
// preferences, and the first shop he is put in at sign-in.
const QStringList kProfileFields = {UK::nom,       UK::searchTerme,        UK::viewType,
                                    UK::viewTypeCommande, UK::viewTypeInventaire, UK::viewTypeBonCommande,
                                    UK::viewTypeProduit,  UK::lastNotificationDate, UK::notificationPrefs};
// What a manager's edit of himself adds (the users page's manager fields).
const QStringList kManagerSelfFields = {UK::commission, UK::boutique};
// A user's rights come from these; a change to one asks that the rights stay within the caller's.
const QStringList kRightsFields = {UK::code, UK::role, UK::isRoot};

QString textAt(const docdb::Map& m, const QString& path) {
    const docdb::Value* v = m.findPath(path);
    return v ? records::textForm(*v).value_or(QString()) : QString();
}

bool isRoot(const std::optional<docdb::Map>& user) {
    const docdb::Value v = user ? user->value(UK::isRoot) : docdb::Value();
    return v.isBool() && v.toBool();
}

}  // namespace

void checkUserRecord(const Rights& rights, const QString& uid, const std::optional<docdb::Map>& before,
                     const std::optional<docdb::Map>& after) {
    const QStringList changed = changedFields(before ? &*before : nullptr, after ? &*after : nullptr);
    const bool manager = rights.may(UserAction::gererLesUtilisateurs);
    if (uid == rights.uid) {
        if (!before) denied(QStringLiteral("A user record is made by the back end"));
        if (!after) return;  // the account's own deletion
        const bool firstShop = textAt(*before, UK::boutique + QStringLiteral(".id")).isEmpty();
        for (const QString& field : changed) {
            const bool allowed = kProfileFields.contains(field) ||
                                 (kManagerSelfFields.contains(field) && (manager || (field == UK::boutique && firstShop)));
            if (!allowed) denied(QStringLiteral("The field %1 of your own record is changed by a manager").arg(field));
        }
        return;
    }
    if (!manager) denied(QStringLiteral("Your role does not allow managing users"));
    // The owner's record is his alone, but for a user holding every right as he does.
    if ((isRoot(before) || isRoot(after)) && !rights.hasEveryRight())
        denied(QStringLiteral("The owner's record is not yours to change"));
    if (!after) return;
    const bool roleChanged = !before || changed.contains(UK::role);
    if (roleChanged && after->value(UK::role) == docdb::Value(RoleNames::administrateur) && !rights.hasEveryRight())
        denied(QStringLiteral("Only the owner makes administrators"));
    const bool rightsChanged =
        !before || std::any_of(kRightsFields.begin(), kRightsFields.end(), [&](const QString& f) { return changed.contains(f); });
    if (rightsChanged && !rights.roles.within(*after, rights.record))
        denied(QStringLiteral("A user cannot be given rights above your own"));
}

void checkRole(const Rights& rights, const std::optional<docdb::Map>&, const std::optional<docdb::Map>& after) {
    if (!rights.may(UserAction::gererLesUtilisateurs)) denied(QStringLiteral("Your role does not allow editing roles"));
    if (!after || rights.hasEveryRight()) return;
    const docdb::Value permissions = after->value(RolePermissionKeys::permissions);
    if (!permissions.isArray()) return;
    for (UserAction a : DefaultRolePermissions::namesToPermissions(permissions.toArray()))
        if (!rights.may(a)) denied(QStringLiteral("A role cannot hold rights above your own: %1").arg(UserActions::name(a)));
}

}  // namespace backend::access
