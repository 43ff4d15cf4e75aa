#pragma once

#include "cash/cash_device.h"

#include <QString>

class ToastCenter;

// Opens "boutique_livreurs" (ModuleRoutes::boutiqueLivreurs) for a shop, on this till.
void registerBoutiqueLivreursRoutes(CashDevice till, ToastCenter& toasts);
