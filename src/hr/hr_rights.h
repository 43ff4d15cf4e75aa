#pragma once

#include "roles/user_action.h"

class SessionUserSource;

// Every HR write checks its right here before any read or write, the shared server checking the
// same again.
namespace HrRights {

inline const char* const refusedKey = "permission_denied";

bool may(const SessionUserSource& session, UserAction action);
// Throws dorvik::Error permission-denied "permission_denied" without the right, or without a
// signed-in user.
void require(const SessionUserSource& session, UserAction action);

}  // namespace HrRights
