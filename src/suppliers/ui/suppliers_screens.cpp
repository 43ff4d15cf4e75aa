#include "suppliers/ui/suppliers_screens.h"

#include "suppliers/ui/fournisseur_page_route.h"

ScreensFace suppliersScreens(SupplierSources sources, ToastCenter& toasts) {
    return {QStringLiteral("suppliers"), [sources, &toasts] { registerFournisseurPageRoute(sources, toasts); }, {fournisseurPageDrawerEntry()}, {}};
}
