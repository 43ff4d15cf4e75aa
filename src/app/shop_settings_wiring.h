#pragma once

#include "shell/screens_face.h"

struct AppContext;
struct CashDevice;
class ShopSettingsService;

// The one settings service of a shop's sheets and pages, with the currency change's archive
// (its stand-in until the archive area is built), and the sheets' routes. Replaces the one an
// earlier wiring made.
ShopSettingsService& wireShopSettings(const AppContext& ctx, const CashDevice& till);

// The shop pages as a face: wires the settings (above) and gives the drawer's shops.
ScreensFace shopSettingsScreens(const AppContext& ctx, const CashDevice& till);
