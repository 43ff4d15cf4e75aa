#pragma once

#include "users/users_service.h"

class CountryDetector;
class SessionUserSource;
class ToastCenter;
class WriteGuardService;

// Registers the users page and the roles editor under their shell routes, for the session's
// user; a credit payment there is read afresh on the sources' database and committed through
// guard.
void registerUsersRoutes(const SessionUserSource& session, UsersSources sources, WriteGuardService& guard, ToastCenter& toasts,
                         CountryDetector& country);
