#pragma once

#include "roles/user_action.h"

#include <vector>

class SessionUserSource;

// Every HR write checks its right here before any read or write, the shared server checking the
// same again.
namespace HrRights {

inline const char* const refusedKey = "permission_denied";

bool may(const SessionUserSource& session, UserAction action);
// Throws dorvik::Error permission-denied "permission_denied" without the right, or without a
// signed-in user.
void require(const SessionUserSource& session, UserAction action);
// Whether the user holds one of the actions.
bool mayAny(const SessionUserSource& session, const std::vector<UserAction>& actions);

// Who reads each HR collection, as its screens check it: the shared server's read rule (the
// module declares it), and what the dashboard's figures ask before they read.
namespace Readers {
// Every screen that lists or picks employees; an employee reads his own file besides.
const std::vector<UserAction>& employes();
const std::vector<UserAction>& contrats();
const std::vector<UserAction>& pointages();  // and his own entries, to clock in
const std::vector<UserAction>& absences();
const std::vector<UserAction>& conges();
const std::vector<UserAction>& primes();
const std::vector<UserAction>& bulletins();
const std::vector<UserAction>& audit();
}  // namespace Readers

}  // namespace HrRights
