#pragma once

#include "orders/commande.h"
#include "printing/escpos_generator.h"

#include <QByteArray>

// The blocks the receipt and the kitchen ticket print alike.
namespace TicketHeader {

// "Client: ", "Telephone: ", "Adresse: " of the keys given, then a rule; nothing without a customer.
QByteArray customer(EscPos::Generator& g, const Commande& c, const QString& nameKey, const QString& phoneKey);
// "Serveur: " and "Table: "/"Section: ", each followed by a rule, when the order has them.
QByteArray serviceBlocks(EscPos::Generator& g, const Commande& c);
// A text field of a map as printed: its text form, empty when absent.
QString field(const std::optional<docdb::Map>& map, const QString& key);

}  // namespace TicketHeader
