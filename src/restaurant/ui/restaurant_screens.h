#pragma once

#include "restaurant/floor_screen_sources.h"
#include "restaurant/kitchen_display_page_state.h"
#include "shell/screens_face.h"

class SessionUserSource;
class ToastCenter;

// The kitchen screen (the drawer's kitchen display) and the floor plan and bookings, opened
// from the shop's configuration tiles.
ScreensFace restaurantScreens(KitchenDisplaySources kitchen, const SessionUserSource& session, FloorScreenSources floor,
                              ToastCenter& toasts);
