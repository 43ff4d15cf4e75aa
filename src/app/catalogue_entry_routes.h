#pragma once

#include "categories/categorie_page_state.h"
#include "product_list/produit_page_state.h"
#include "shell/screens_face.h"
#include "spreadsheet/excel_service.h"

class BarcodeWedgeFilter;
class ToastCenter;

// The drawer's and bottom bar's "Articles" open the product list page, the drawer's
// "Catégories" the category page. The product list imports products through excel; the
// category page's barcode sheets take scans from the session's wedge listener.
void registerCatalogueEntryRoutes(ProduitPageSources products, ExcelService excel, CategoriePageSources categories,
                                  ToastCenter& toasts, BarcodeWedgeFilter* scanner);

// The catalogue's entry pages as one face: the drawer's categories and articles, and the
// articles' tab.
ScreensFace catalogueEntryScreens(ProduitPageSources products, ExcelService excel, CategoriePageSources categories,
                                  ToastCenter& toasts, BarcodeWedgeFilter* scanner);
