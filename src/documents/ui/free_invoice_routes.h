#pragma once

#include "cash/cash_guard.h"
#include "sale/sale_write.h"

#include <memory>

class CountryDetector;
class ProduitImageLoader;
class ToastCenter;

// Registers the free-invoice editor under its route, where the cash-register flow sends a
// cargo shop and the selling screen's free-invoice button leads. Its pages save through the
// writer given, once guard let the sale pass, and run on the writer's clock; images tells which
// lines carry a picture.
void registerFreeInvoiceRoutes(SaleWrite writer, std::shared_ptr<CashGuard> guard, ProduitImageLoader& images, ToastCenter& toasts,
                               CountryDetector& country);
