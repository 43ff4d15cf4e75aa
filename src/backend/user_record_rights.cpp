#include "backend/access_rights.h"

#include "cash/caisse.h"
#include "foundation/record_fields.h"
#include "roles/default_role_permissions.h"
#include "session/utilisateur.h"

#include <algorithm>

namespace backend::access {

namespace K = UtilisateurKeys;

namespace {

[[noreturn]] void denied(const QString& what) { throw docdb::Error(docdb::Code::PermissionDenied, what); }

// What a user changes on his own record: the profile's name, his views and notification
// preferences, and the first shop he is put in at sign-in.
const QStringList kProfileFields = {K::nom,       K::searchTerme,        K::viewType,
                                    K::viewTypeCommande, K::viewTypeInventaire, K::viewTypeBonCommande,
                                    K::viewTypeProduit,  K::lastNotificationDate, K::notificationPrefs};
// What a manager's edit of himself adds (the users page's manager fields).
const QStringList kManagerSelfFields = {K::commission, K::boutique};
// A user's rights come from these; a change to one asks that the rights stay within the caller's.
const QStringList kRightsFields = {K::code, K::role, K::isRoot};

QString textAt(const docdb::Map& m, const QString& path) {
    const docdb::Value* v = m.findPath(path);
    return v ? records::textForm(*v).value_or(QString()) : QString();
}

bool isRoot(const std::optional<docdb::Map>& user) {
    const docdb::Value v = user ? user->value(K::isRoot) : docdb::Value();
    return v.isBool() && v.toBool();
}

// The cash session's stored keys, as the cash area writes them.
const QString& kSessionUserId = CaisseKeys::utilisateurId;
const QString& kTransactions = CaisseKeys::transactions;
const QString& kTotal = CaisseKeys::totalTransactions;
const QString& kCount = CaisseKeys::nombreTransactions;
const QString& kCreatedAt = CaisseKeys::createdAt;

// Only appended to: each stored transaction is still there.
bool onlyAppended(const docdb::Map& before, const docdb::Map& after) {
    const docdb::Value b = before.value(kTransactions);
    const docdb::Value a = after.value(kTransactions);
    if (!a.isArray()) return false;
    if (!b.isArray()) return b.isNull();
    for (const docdb::Value& t : b.toArray())
        if (std::find(a.toArray().begin(), a.toArray().end(), t) == a.toArray().end()) return false;
    return true;
}

// The totals only follow added documents: the count never goes down.
bool onlyCounted(const docdb::Map& before, const docdb::Map& after) {
    const docdb::Value b = before.value(kCount);
    const docdb::Value a = after.value(kCount);
    if (!a.isInt()) return b.isNull() && a.isNull();
    return a.toInt() >= (b.isInt() ? b.toInt() : 0);
}

bool isCashManager(const Rights& rights) {
    const QString role = rights.record.value(K::role).toString();
    return rights.hasEveryRight() || role == RoleNames::root || role == RoleNames::partenaire;
}

bool takesCash(const Rights& rights) {
    return rights.mayAny({UserAction::vendreDesProduits, UserAction::effectuerDesPaiements, UserAction::modifierCommande,
                          UserAction::annulerCommande, UserAction::modifierDepense});
}

}  // namespace

void checkUserRecord(const Rights& rights, const QString& uid, const std::optional<docdb::Map>& before,
                     const std::optional<docdb::Map>& after) {
    const QStringList changed = changedFields(before ? &*before : nullptr, after ? &*after : nullptr);
    const bool manager = rights.may(UserAction::gererLesUtilisateurs);
    if (uid == rights.uid) {
        if (!before) denied(QStringLiteral("A user record is made by the back end"));
        if (!after) return;  // the account's own deletion
        const bool firstShop = textAt(*before, K::boutique + QStringLiteral(".id")).isEmpty();
        for (const QString& field : changed) {
            const bool allowed = kProfileFields.contains(field) ||
                                 (kManagerSelfFields.contains(field) && (manager || (field == K::boutique && firstShop)));
            if (!allowed) denied(QStringLiteral("The field %1 of your own record is changed by a manager").arg(field));
        }
        return;
    }
    if (!manager) denied(QStringLiteral("Your role does not allow managing users"));
    // The owner's record is his alone, but for a user holding every right as he does.
    if ((isRoot(before) || isRoot(after)) && !rights.hasEveryRight())
        denied(QStringLiteral("The owner's record is not yours to change"));
    if (!after) return;
    const bool roleChanged = !before || changed.contains(K::role);
    if (roleChanged && after->value(K::role) == docdb::Value(RoleNames::administrateur) && !rights.hasEveryRight())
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

// A session is its user's; a manager of the enterprise corrects any. A sale, a payment or a
// cancel adds its transaction to the session of the till that takes it.
void checkCashSession(const Rights& rights, const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after) {
    const auto own = [&](const std::optional<docdb::Map>& s) { return !s || textAt(*s, kSessionUserId) == rights.uid; };
    if (isCashManager(rights) || (own(before) && own(after))) return;
    if (takesCash(rights) && before && after) {
        const QStringList changed = changedFields(&*before, &*after);
        const bool onlyCash = std::all_of(changed.begin(), changed.end(), [](const QString& f) {
            return f == kTransactions || f == kTotal || f == kCount;
        });
        if (!changed.isEmpty() && onlyCash && (!changed.contains(kTransactions) || onlyAppended(*before, *after)) &&
            onlyCounted(*before, *after))
            return;
    }
    denied(QStringLiteral("The cash session is another user's"));
}

// A transaction's own document, as the array's element before it: added by any till that takes
// cash, removed or changed only by the session's user or a manager.
void checkCashTransaction(const Rights& rights, const std::optional<docdb::Map>& session,
                          const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after) {
    if (isCashManager(rights) || (session && textAt(*session, kSessionUserId) == rights.uid)) return;
    const bool added = !before && after;
    // The same transaction queued again: only its time of writing moves.
    QStringList changed = before && after ? changedFields(&*before, &*after) : QStringList{QString()};
    changed.removeAll(kCreatedAt);
    const bool sameAgain = changed.isEmpty();
    if (takesCash(rights) && (added || sameAgain)) return;
    denied(QStringLiteral("The cash session is another user's"));
}

}  // namespace backend::access
