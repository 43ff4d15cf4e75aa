#pragma once

#include "shell/screens_face.h"

#include <memory>

struct AppContext;
struct CashDevice;
class BoutiqueAdminService;
class CurrencyArchiveDialogs;
class CurrencyChangeArchiveService;
class ProduitCopyService;
class ShopSettingsService;
class StorefrontDomainService;

// The shop settings' services one wiring made, which its routes use: the currency change's
// archive and dialogs, the settings service
// over them, the product copy of the configuration hub and the shops page's service.
struct ShopSettingsWiring {
    ShopSettingsWiring();
    ~ShopSettingsWiring();
    std::unique_ptr<CurrencyChangeArchiveService> archive;
    std::unique_ptr<CurrencyArchiveDialogs> dialogs;
    std::unique_ptr<ShopSettingsService> service;
    std::unique_ptr<ProduitCopyService> copy;
    std::unique_ptr<BoutiqueAdminService> admin;
    // The storefront settings pages' custom domains.
    std::unique_ptr<StorefrontDomainService> domains;
};

// The one settings service of a shop's sheets and pages, and the sheets' routes, made into
// wiring (which replaces what it held).
ShopSettingsService& wireShopSettings(const AppContext& ctx, const CashDevice& till, ShopSettingsWiring& wiring);

// The shop pages as a face: wires the settings (above) into wiring and gives the drawer's shops.
ScreensFace shopSettingsScreens(const AppContext& ctx, const CashDevice& till, ShopSettingsWiring& wiring);
