#include "meta/ui/meta_routes.h"

void registerMetaRoutes(MetaUiSources sources) {
    (void)sources;  // the set-up sheet's page comes with the Meta screens
}
