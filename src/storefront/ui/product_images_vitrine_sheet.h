#pragma once

#include "storefront/ui/storefront_routes.h"

#include "docdb/value.h"

#include <functional>

class BottomSheet;
class Produit;

// The storefront photos sheet of a product over host: a grid of up to five photos, the first
// marked primary, each with its remove button, an add tile while room is left, and save.
namespace ProductImagesVitrineSheet {
BottomSheet* show(const StorefrontUiSources& sources, const Produit& product, std::function<void(const docdb::Map&)> onSaved, QWidget* host);
}
