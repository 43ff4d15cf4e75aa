#pragma once

#include "restaurant/kitchen_display_page_state.h"

class SessionUserSource;

// The kitchen screen under the drawer's kitchen route, for users who may open it.
void registerKitchenDisplayRoutes(KitchenDisplaySources sources, const SessionUserSource& session);
