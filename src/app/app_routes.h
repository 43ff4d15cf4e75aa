#pragma once

// The application's wiring of routes: every area's register<Area>Routes(), then the shell's
// own pages and the session's hooks into the window.
#include "shell/selling_entry.h"

#include <memory>

struct AppContext;

// The context is copied into the route factories: its pieces outlive every page. Returns the
// selling entry the routes were given, for the root window to hand to every module frame.
std::shared_ptr<SellingEntry> registerAppRoutes(const AppContext& ctx);
