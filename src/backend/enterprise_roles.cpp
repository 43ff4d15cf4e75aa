/*
 * Answers whether a user may perform an action, given the role documents of an enterprise. The
 * constructor indexes those documents by role name, and allows() looks up the user's role and
 * passes what it found to PermissionDecision. callerMay() does this for one request and queries
 * the roles only when needsRoles() says that they matter.
 */
#include "backend/enterprise_roles.h"

#include "backend/backend_handlers.h"
#include "foundation/record_fields.h"
#include "roles/permission_decision.h"
#include "session/utilisateur.h"

namespace backend {

namespace {

QString textOr(const docdb::Map& m, const QString& key) {
    const docdb::Value v = m.value(key);
    return v.isString() ? v.toString() : QString();
}

// Only a stored boolean true counts; a text or number in the field gives no root.
bool rootOf(const docdb::Map& user) {
    const docdb::Value root = user.value(UtilisateurKeys::isRoot);
    return root.isBool() && root.toBool();
}

std::optional<QString> roleOf(const docdb::Map& user) {
    const QString role = textOr(user, UtilisateurKeys::role);
    return role.isEmpty() ? std::nullopt : std::optional<QString>(role);
}

}  // namespace

// The first document of a name wins. One that can't be parsed is kept as an empty entry, so
// allows() can tell an unreadable role from one that doesn't exist.
EnterpriseRoles::EnterpriseRoles(const std::vector<docdb::DocumentSnapshot>& roles) {
    for (const docdb::DocumentSnapshot& doc : roles) {
        const QString name = textOr(doc.data(), RolePermissionKeys::nom);
        if (byName_.contains(name)) continue;
        try {
            byName_.insert(name, RolePermission::fromJson(doc.id(), doc.data()));
        } catch (const records::RecordError&) {
            byName_.insert(name, std::nullopt);
        }
    }
}

docdb::QuerySpec EnterpriseRoles::query(const QString& entrepriseId) {
    docdb::QuerySpec q;
    q.collectionPath = RolePermissionKeys::collection;
    q.filters.push_back(docdb::Filter{RolePermissionKeys::entrepriseIdPath, docdb::Filter::Op::Eq, docdb::Value(entrepriseId)});
    return q;
}

// A user without a code, or with one that isn't text, counts as having every right, like root.
bool EnterpriseRoles::hasEveryRight(const docdb::Map& user) {
    return rootOf(user) || textOr(user, UtilisateurKeys::code).isEmpty();
}

bool EnterpriseRoles::needsRoles(const docdb::Map& user) { return !hasEveryRight(user) && roleOf(user); }

bool EnterpriseRoles::allows(const docdb::Map& user, UserAction action) const {
    using PermissionDecision::Stored;
    const QString code = textOr(user, UtilisateurKeys::code);
    const auto role = roleOf(user);
    const auto it = role ? byName_.constFind(*role) : byName_.constEnd();
    if (it == byName_.constEnd()) return PermissionDecision::allows(action, code, rootOf(user), role, Stored::None);
    if (!it->has_value()) return PermissionDecision::allows(action, code, rootOf(user), role, Stored::Unreadable);
    return PermissionDecision::allows(action, code, rootOf(user), role, Stored::Readable, &**it);
}

// True when other holds each right that user holds. With user at {A, B}, other at {A, B, C}
// passes, while {A, C} fails at B. Full rights are settled first, so two such users give true.
bool EnterpriseRoles::within(const docdb::Map& user, const docdb::Map& other) const {
    if (hasEveryRight(other)) return true;
    if (hasEveryRight(user)) return false;
    for (UserAction a : UserActions::all())
        if (allows(user, a) && !allows(other, a)) return false;
    return true;
}

QCoro::Task<bool> callerMay(std::shared_ptr<BackendContext> ctx, docdb::Map userDoc, QString entrepriseId, UserAction action) {
    // Saves the query for root, for users without a code and for users without a role; the empty
    // index makes allows() pass Stored::None.
    if (!EnterpriseRoles::needsRoles(userDoc)) co_return EnterpriseRoles().allows(userDoc, action);
    const docdb::QuerySnapshot roles = co_await docdb::Query(ctx->deps.db, EnterpriseRoles::query(entrepriseId)).get();
    co_return EnterpriseRoles(roles.docs()).allows(userDoc, action);
}

}  // namespace backend
