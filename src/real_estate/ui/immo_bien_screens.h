#pragma once

#include "real_estate/ui/immo_ui_sources.h"

// The property form and the property sheet, registered as the screens that answer their callers.
void registerImmoBienScreens(ImmoUiSources sources);
