#pragma once

#include "printing/ui/printers_page.h"
#include "shell/screens_face.h"

#include <vector>

class BarcodeWedgeFilter;

// The device settings page: the drawer's printers, on its printers tab.
ScreensFace printingScreens(PrintersPageSources sources, std::vector<PrintersPageCard> cards, BarcodeWedgeFilter* scanner);
