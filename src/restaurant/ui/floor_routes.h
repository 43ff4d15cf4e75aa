#pragma once

#include "restaurant/floor_screen_sources.h"

// The floor plan and the reservations screens, each under its route with the shop.
void registerFloorRoutes(FloorScreenSources sources);
