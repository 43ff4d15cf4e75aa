#pragma once

#include "storefront/ui/storefront_routes.h"

#include <functional>

class BottomSheet;
class Boutique;

// The three-step creation of an online product over host. Without the right to create products
// the refusal toast shows and no sheet opens (none is returned). onCreated runs once a product
// was stored.
namespace EcommerceCreateProductSheet {
BottomSheet* show(const StorefrontUiSources& sources, const Boutique& shop, QWidget* host, std::function<void()> onCreated);
}
