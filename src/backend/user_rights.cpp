/*
 * Joins a user record with its enterprise's roles, which are queried only when
 * EnterpriseRoles::needsRoles asks for them and are otherwise left empty.
 */
#include "backend/user_rights.h"

namespace backend {

QCoro::Task<UserRights> rightsOf(std::shared_ptr<BackendContext> ctx, docdb::Map userDoc, QString entrepriseId) {
    UserRights r;
    if (EnterpriseRoles::needsRoles(userDoc)) {
        const docdb::QuerySnapshot roles = co_await docdb::Query(ctx->deps.db, EnterpriseRoles::query(entrepriseId)).get();
        r.roles = EnterpriseRoles(roles.docs());
    }
    r.record = std::move(userDoc);
    co_return r;
}

}  // namespace backend
