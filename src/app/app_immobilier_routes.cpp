#include "app/app_immobilier_routes.h"

#include "real_estate/ui/immo_routes.h"
#include "sale/sale_write.h"

void registerImmobilierRoutes(ImmoUiSources sources) {
    // Without a writer no rent is invoiced.
    Q_ASSERT(sources.immo.saleWrite);
    registerRealEstateRoutes(std::move(sources));
}
