#pragma once

#include "backend/backend_context.h"
#include "backend/enterprise_roles.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace backend {

// What one user record may do, with its enterprise's roles read once.
struct UserRights {
    docdb::Map record;
    EnterpriseRoles roles;

    bool allows(UserAction action) const { return roles.allows(record, action); }
    // Whether every right of other is one of these: nobody hands out or acts on more than he has.
    bool covers(const UserRights& other) const { return roles.within(other.record, record); }
    // Root, or no personal code: the users page lets only such a manager make administrators.
    bool isRootManager() const { return EnterpriseRoles::hasEveryRight(record); }
};

QCoro::Task<UserRights> rightsOf(std::shared_ptr<BackendContext> ctx, docdb::Map userDoc, QString entrepriseId);

}  // namespace backend
