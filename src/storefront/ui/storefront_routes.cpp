#include "storefront/ui/storefront_routes.h"

void registerStorefrontRoutes(StorefrontUiSources sources) {
    (void)sources;
}
