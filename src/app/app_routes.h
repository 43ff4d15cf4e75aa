#pragma once

// The application's wiring of routes: the list of every area's screens face (its routes, drawer
// entries and bottom-bar tabs), the shell's own last, then the session's hooks into the window.
#include "shell/selling_entry.h"

#include <memory>

struct AppContext;

// The context is copied into the route factories: its pieces outlive every page. Returns the
// selling entry the routes were given, for the root window to hand to every module frame.
std::shared_ptr<SellingEntry> registerAppRoutes(const AppContext& ctx);
