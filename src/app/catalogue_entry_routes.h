#pragma once

#include "product_list/produit_page_state.h"

// The drawer's and bottom bar's "Articles" open the product list page; until the category page
// exists "Catégories" opens the category sheet over a page of its own.
void registerCatalogueEntryRoutes(ProduitPageSources products);
