#pragma once

#include "orders/commande.h"
#include "session/utilisateur.h"

#include <optional>

class BottomSheet;
class QWidget;
class ToastCenter;
class UsersPageState;
struct UserOutcome;

// The users page's sheets. Each does what its state or service decides and shows the outcome.
namespace UserSheets {

// The toast of an outcome (its warning after a success).
void showOutcome(ToastCenter& toasts, const UserOutcome& out);

// Adds a user (none given) or edits one; the add sheet stays open, cleared, after a success.
BottomSheet* openAddEdit(QWidget* host, UsersPageState& state, ToastCenter& toasts, std::optional<Utilisateur> target);
BottomSheet* openReset(QWidget* host, UsersPageState& state, ToastCenter& toasts, const Utilisateur& user);
// The digit keypad of a payment on the order's credit.
BottomSheet* openCredit(QWidget* host, UsersPageState& state, ToastCenter& toasts, const Commande& order);
// The order's lines, with its credit payment and invoice.
BottomSheet* openOrder(QWidget* host, UsersPageState& state, ToastCenter& toasts, const Commande& order);

}  // namespace UserSheets
