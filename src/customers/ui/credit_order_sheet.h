#pragma once

#include "orders/customer.h"

class BottomSheet;
class ClientPageState;
class QWidget;
class ToastCenter;

// "register_client_balance": the amount a customer owes, typed in the shop's currency and
// recorded as an unpaid order of that customer.
namespace CreditOrderSheet {

inline constexpr char amountField[] = "solde";

BottomSheet* show(ClientPageState& state, ToastCenter& toasts, const Customer& customer, QWidget* host);

}  // namespace CreditOrderSheet
