#pragma once

class WriteGuardService;

// Registers the users page and the roles editor under their shell routes (after the shell's
// placeholders, which they replace); a credit payment there is committed through guard.
void registerUsersRoutes(WriteGuardService& guard);
