#pragma once

#include "printing/printers_page_state.h"
#include "printing/ui/printers_page.h"

#include <vector>

// The printers page under the settings route, for users holding the printer right, with the
// cards later areas add (the kitchen display's).
void registerPrintingRoutes(PrintersPageSources sources, ToastCenter& toasts, std::vector<PrintersPageCard> cards = {});
