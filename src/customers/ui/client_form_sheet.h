#pragma once

#include "orders/customer.h"

#include <optional>

class BottomSheet;
class ClientPageState;
class QWidget;
class ToastCenter;

// The customer form: name, phone and address in one section. An add keeps the sheet open and
// cleared for the next customer, an edit closes it; a refused save says why and keeps what was
// typed.
namespace ClientFormSheet {

BottomSheet* show(ClientPageState& state, ToastCenter& toasts, QWidget* host, std::optional<Customer> client = std::nullopt);

}  // namespace ClientFormSheet
