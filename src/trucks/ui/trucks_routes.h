#pragma once

#include "trucks/truck_sources.h"

class ToastCenter;

// The truck fleet's screens: the dashboard the drawer opens for a shop (when the enterprise's
// truck module is on and the user may consult the fleet), the truck list, a truck's detail page
// and the two forms answering what they saved.
void registerTrucksRoutes(TruckSources sources, ToastCenter& toasts);
