#pragma once

class FormDialog;
class InventaireNewProductState;
class InventaireScanSheetState;
class QWidget;

// The scan sheet's dialogs over the question its state holds: each answers the state, and a
// tap beside a dismissible one answers nothing. The state closes them when it moves on.
namespace InventaireScanDialogs {

// The product's name and stock at the location, the count field (prefilled and selected when
// editing), "cancel" and "save".
FormDialog* quantity(QWidget* host, InventaireScanSheetState& state);
// Update the open quantity dialog's error under its field.
void showQuantityError(FormDialog* dialog, InventaireScanSheetState& state);
// Ignore, attach or create, as the user's rights allow; only its buttons close it.
FormDialog* unknown(QWidget* host, InventaireScanSheetState& state);
// One code typed by hand.
FormDialog* manual(QWidget* host, InventaireScanSheetState& state);
// The new product from an unknown code: name, category, prices in the shop's currency, count.
FormDialog* newProduct(QWidget* host, InventaireNewProductState& state);

}  // namespace InventaireScanDialogs
