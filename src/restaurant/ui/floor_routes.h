#pragma once

#include "restaurant/floor_screen_sources.h"

class ToastCenter;

// The floor plan and the reservations screens, each under its route with the shop.
void registerFloorRoutes(FloorScreenSources sources, ToastCenter& toasts);
