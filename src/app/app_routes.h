#pragma once

// The application's wiring of routes: every area's register<Area>Routes(), then the shell's
// own pages and the session's hooks into the window.
struct AppContext;

// The context is copied into the route factories: its pieces outlive every page.
void registerAppRoutes(const AppContext& ctx);
