#pragma once

#include "printing/tickets/purchase_order_ticket.h"
#include "suppliers/bon_commande.h"

// The purchase order as its ticket prints it. Throws records::RecordError when a line is no map,
// names no product by a text name or holds a quantity or total that is not whole, or when the
// supplier has no name: such an order prints nothing rather than a wrong ticket.
namespace BonCommandeTicket {

PurchaseOrderTicket of(const BonCommande& order);

}  // namespace BonCommandeTicket
