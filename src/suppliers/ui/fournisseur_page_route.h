#pragma once

#include "shell/screens_face.h"
#include "suppliers/supplier_sources.h"

class ToastCenter;

// The supplier directory under the drawer's route "fournisseurs", for a user who may see
// suppliers, with the shop of the route's arguments.
void registerFournisseurPageRoute(SupplierSources sources, ToastCenter& toasts);
// The drawer's "suppliers" entry, which opens it for the chosen shop.
DrawerItem fournisseurPageDrawerEntry();
