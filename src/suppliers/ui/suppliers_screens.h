#pragma once

#include "shell/screens_face.h"
#include "suppliers/supplier_sources.h"

class ToastCenter;

// The supplier screens: the drawer's "Fournisseurs" and what it opens.
ScreensFace suppliersScreens(SupplierSources sources, ToastCenter& toasts);
