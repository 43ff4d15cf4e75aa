#pragma once

#include "cash/cash_device.h"

#include <QString>

class ShopSettingsService;
class ToastCenter;

// Opens "boutique_livreurs" (ModuleRoutes::boutiqueLivreurs) for a shop, on this till; settings:
// where its note sends the user to turn delivery tracking on.
void registerBoutiqueLivreursRoutes(CashDevice till, ToastCenter& toasts, ShopSettingsService* settings = nullptr);
