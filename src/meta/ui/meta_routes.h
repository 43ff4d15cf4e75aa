#pragma once

#include "meta/ui/meta_ui_sources.h"

// The Meta area's pages under their routes: the connection set-up sheet on "meta_api_setup".
void registerMetaRoutes(MetaUiSources sources);
