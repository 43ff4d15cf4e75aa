#pragma once

// The application's wiring of routes: every area's register<Area>Routes(), then the shell's
// own pages and the session's hooks into the window.
void registerAppRoutes();
