#pragma once

#include "real_estate/ui/immo_ui_sources.h"

// The payments page and the due-date calendar of a shop, each refused to a user who may not
// consult the shop's transactions.
void registerImmoPaiementsPages(ImmoUiSources sources);
