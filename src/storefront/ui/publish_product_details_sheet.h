#pragma once

#include "storefront/ui/storefront_routes.h"

class BottomSheet;
class PublishProductsState;
class QWidget;

// The sheet of one product of the publishing page: its online switch, its photos, options and
// share buttons, its online price, delivery time, promotion and instalments, and its own save.
// Every edit goes to the page's entry at once; the save writes that entry alone.
namespace PublishProductDetailsSheet {
BottomSheet* show(PublishProductsState& state, int entryRow, const StorefrontUiSources& sources, QWidget* host);
}
