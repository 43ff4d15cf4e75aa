#pragma once

#include "catalogue/catalogue_routes.h"
#include "catalogue/editor/editor_state.h"
#include "docdb/value.h"

#include <optional>

// The product editor's arguments (route CatalogueRoutes::produitEditor), as the product list,
// categories, the detail screen and the selling screen push them.
namespace EditorRoutes {
docdb::Map argsFor(const ProduitEditorArgs& args);
// None when the shop or the product cannot be read.
std::optional<ProduitEditorArgs> parse(const docdb::Map& args);
}  // namespace EditorRoutes
