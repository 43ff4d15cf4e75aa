#pragma once

#include "expenses/depense.h"

#include <functional>

class BottomSheet;
class DepensePageState;
class MessageBoxDialog;
class ProduitImageLoader;
class QWidget;

// The detail of one movement: its amount, reference and rows with the receipt, and the edit and
// cancel it offers to whoever may (never in archive mode), else "Fermer"; and the cancel
// confirmation the detail and the list's actions share.
namespace DepenseDetailSheet {

BottomSheet* open(QWidget* host, const DepensePageState& state, const Depense& d, ProduitImageLoader& images,
                  std::function<void()> onEdit, std::function<void()> onCancel);
// The warning dialog: "cancel" closes it, the red "expense_cancel_confirm" closes it and confirms.
MessageBoxDialog* confirmCancel(QWidget* host, std::function<void()> onConfirm);

}  // namespace DepenseDetailSheet
