#pragma once

#include "real_estate/real_estate_sources.h"

// The real-estate area's routes, made from its sources (the sale writer among them). No screen
// is registered yet: the area is headless so far.
void registerImmobilierRoutes(ImmoSources sources);
