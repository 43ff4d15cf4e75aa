#pragma once

#include "printing/printers_page_state.h"

// The printers page under the settings route, for users holding the printer right.
void registerPrintingRoutes(PrintersPageSources sources);
