#pragma once

#include "printing/ui/printers_page.h"
#include "shell/screens_face.h"

#include <vector>

class BarcodeWedgeFilter;
class ToastCenter;

// The device settings page: the drawer's printers, on its printers tab.
ScreensFace printingScreens(PrintersPageSources sources, ToastCenter& toasts, std::vector<PrintersPageCard> cards,
                            BarcodeWedgeFilter* scanner);
