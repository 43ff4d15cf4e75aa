#pragma once

#include "shop_admin/ui/boutique_page.h"

#include <functional>

// ModuleRoutes::boutiques: the shops page, built for the session of the moment.
void registerBoutiqueRoutes(std::function<BoutiquePageSources()> sources);
