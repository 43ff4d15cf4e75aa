#pragma once

#include "selling/selling_controller.h"
#include "shell/screens_face.h"

class BarcodeWedgeFilter;
class SellingEntry;
class ToastCenter;

// The selling screen, the drawer's cash register (preparation, in a preparing shop) and its tab.
ScreensFace sellingScreens(SellingContext context, SellingNeighbours neighbours, ToastCenter& toasts,
                           std::shared_ptr<SellingEntry> entry, BarcodeWedgeFilter* scanner);
