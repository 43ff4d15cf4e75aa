#include "app/app_immobilier_routes.h"

#include "sale/sale_write.h"

void registerImmobilierRoutes(ImmoSources sources) {
    // The screens to come are made from these sources; without a writer no rent is invoiced.
    Q_ASSERT(sources.saleWrite);
    (void)sources;
}
