#pragma once

// Until the product list and the category page exist, the drawer's "Articles" entry opens the
// product editor's create form and "Catégories" the category sheet, over a page of its own.
void registerCatalogueEntryRoutes();
