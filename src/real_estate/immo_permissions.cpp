#include "real_estate/immo_permissions.h"

#include "session/session_user_source.h"

bool ImmoPermissions::can(UserAction action) const { return session_.can(action); }
