#pragma once

#include "real_estate/ui/immo_ui_sources.h"

// The pages the dashboard brings besides itself: the alerts.
void registerImmoDashboardRoutes(ImmoUiSources sources);
