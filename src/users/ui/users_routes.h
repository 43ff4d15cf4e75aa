#pragma once

// Registers the users page and the roles editor under their shell routes (after the shell's
// placeholders, which they replace).
void registerUsersRoutes();
