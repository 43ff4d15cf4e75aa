#pragma once

#include "real_estate/ui/immo_ui_sources.h"

// The real-estate area's screens, made from their sources (the sale writer among them).
void registerImmobilierRoutes(ImmoUiSources sources);
