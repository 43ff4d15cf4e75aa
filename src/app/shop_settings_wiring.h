#pragma once

struct AppContext;
struct CashDevice;
class ShopSettingsService;

// The one settings service of a shop's sheets and pages, with the currency change's archive
// (its stand-in until the archive area is built), and the sheets' routes. Replaces the one an
// earlier wiring made.
ShopSettingsService& wireShopSettings(const AppContext& ctx, const CashDevice& till);
