#pragma once

namespace docdb {
class Database;
class Map;
}  // namespace docdb

class BottomSheet;
class FreeInvoiceState;
class QWidget;
class ToastCenter;
class WriteGuardService;

// The free-invoice editor's sheets. Each holds its own fields and closes only on success;
// validation messages stay in the sheet.
namespace FreeInvoiceSheets {

// The shop's products read afresh, searchable; "add" opens the quantity sheet.
// The shop's products are read from db through writeGuard.
BottomSheet* openProductPicker(QWidget* host, FreeInvoiceState& state, const docdb::Database& db,
                               WriteGuardService& writeGuard, ToastCenter& toasts);
// The quantity of one product; closes itself and the picker when the line is added.
BottomSheet* openQuantity(QWidget* host, FreeInvoiceState& state, const docdb::Map& product, BottomSheet* picker, ToastCenter& toasts);
BottomSheet* openManualLine(QWidget* host, FreeInvoiceState& state, ToastCenter& toasts);
BottomSheet* openLineEdit(QWidget* host, FreeInvoiceState& state, int index, ToastCenter& toasts);

}  // namespace FreeInvoiceSheets
