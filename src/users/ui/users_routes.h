#pragma once

#include "docdb/database.h"

class WriteGuardService;

// Registers the users page and the roles editor under their shell routes; a credit payment there
// reads the order afresh on db and is committed through guard.
void registerUsersRoutes(docdb::Database db, WriteGuardService& guard);
