#pragma once

#include "storefront/ui/storefront_routes.h"

#include "docdb/value.h"

#include <functional>

class BottomSheet;
class Produit;

// The options and variants sheet of a product over host: the Options tab with one card per
// option, the Stock tab with the per-variant switch, its summary and one row per combination.
namespace ProductOptionsVitrineSheet {
BottomSheet* show(const StorefrontUiSources& sources, const Produit& product, std::function<void(const docdb::Map&)> onSaved, QWidget* host);
}
