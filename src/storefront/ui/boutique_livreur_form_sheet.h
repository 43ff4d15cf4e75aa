#pragma once

#include "cash/cash_device.h"
#include "orders/boutique_livreur.h"
#include "session/boutique.h"

#include <optional>

class BottomSheet;
class QWidget;
class ToastCenter;

// The add sheet (no person) or the edit sheet of a delivery person, over host: the name and the
// mobile number, cancel and save. Saving closes it unless the submit rule refuses, which keeps
// its values with the error toast.
namespace BoutiqueLivreurFormSheet {
BottomSheet* show(CashDevice device, Boutique shop, QWidget* host, ToastCenter& toasts,
                  std::optional<BoutiqueLivreur> livreur = std::nullopt);
}
