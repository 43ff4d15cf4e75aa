#pragma once

#include "orders/commande.h"
#include "printing/printer_station.h"
#include "printing/tickets/print_sources.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QSet>

#include <optional>

namespace KitchenTicket {

// The kitchen's ticket of what it has not seen yet: each kitchen line (of lineIndices only, when
// given) with the quantity the ledger does not hold. Empty when nothing is left to send. Throws
// a record error for a kitchen line whose quantity is not whole or whose note is not text.
QCoro::Task<QByteArray> generateCuisineTicket(PrintSources sources, Commande commande, TicketFormat format,
                                              std::optional<QSet<int>> lineIndices = std::nullopt);

// A kitchen line: its product's "passage_cuisine" is the boolean true.
bool isKitchenLine(const docdb::Value& line);

}  // namespace KitchenTicket
