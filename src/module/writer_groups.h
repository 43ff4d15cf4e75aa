#pragma once

#include "roles/user_action.h"

#include <vector>

// The rights of every screen that makes one kind of write, shared by the areas whose
// collections it writes: a sale writes orders, stock and a coupon's uses.
namespace WriterGroups {
using Actions = std::vector<UserAction>;

// Every screen that moves stock: a sale, an order edit or its cancel, a return, a movement,
// an inventory, a purchase order, a supplier's delivery or its deletion, a warehouse transfer, a
// product edit.
const Actions& movesStock();
// Every screen that writes an order: the sale, its edit, payments, cancel, the kitchen's
// ticket states, a credit paid from the users page.
const Actions& writesOrders();
// The order writers and whoever keeps the customers (a debt is recorded as an unpaid order).
const Actions& writesOrdersOrDebts();
// A product's storefront copy: whoever moves stock, edits categories or runs the storefront.
const Actions& followsProducts();
const Actions& editsShop();
// The shop's storefront: its settings page and the shop editors, whose saves republish it.
const Actions& editsStorefront();
// What the enterprise's own screens ask to change it.
const Actions& editsEntreprise();
// A kitchen ticket printed: after a sale or an order's edit, or again from the order's sheet.
const Actions& printsKitchen();
// The till's screen mirrored on a customer display: the cart, and the display's settings card.
const Actions& showsCustomerDisplay();
}  // namespace WriterGroups
