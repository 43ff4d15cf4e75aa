#pragma once

#include "categories/categorie_page_state.h"
#include "product_list/produit_page_state.h"

// The drawer's and bottom bar's "Articles" open the product list page, the drawer's
// "Catégories" the category page.
void registerCatalogueEntryRoutes(ProduitPageSources products, CategoriePageSources categories);
