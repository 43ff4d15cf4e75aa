#pragma once

#include "orders/commande.h"
#include "printing/printer_station.h"
#include "printing/tickets/print_sources.h"
#include "printing/tickets/purchase_order_ticket.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

// The tickets of documents other than the receipt: the supplier purchase order, an order's
// delivery note and its cargo shipping note. Dates in the screen language's long form. Each
// reads the shop's document once; a read failure or a malformed line or customer throws (a
// purchase order comes already read, as its owner's PurchaseOrderTicket).
namespace DocumentTickets {

QCoro::Task<QByteArray> createBonCommandeReceip(PrintSources sources, PurchaseOrderTicket bonCommande, TicketFormat format);
QCoro::Task<QByteArray> createBonLivraisonReceip(PrintSources sources, Commande commande, TicketFormat format);
// No logo, barcode or footer.
QCoro::Task<QByteArray> createBonExpeditionReceip(docdb::Database db, WriteGuardService& guard, Commande commande, TicketFormat format);

}  // namespace DocumentTickets
