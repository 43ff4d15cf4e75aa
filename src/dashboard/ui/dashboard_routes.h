#pragma once

#include "dashboard/dashbord_page_state.h"

class ToastCenter;

// Registers the landing page under the shell's route "dashboard", each page over the sources
// given (the window's summary cache among them).
void registerDashboardRoutes(DashboardSources sources, ToastCenter& toasts);
