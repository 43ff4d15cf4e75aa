#pragma once

#include "docdb/value.h"

#include <QString>

#include <optional>
#include <vector>

class Commande;
class PrinterConfigStore;

// The rules of the kitchen's tickets over plain maps: which order lines go to the kitchen and
// how, which tickets the shared state keeps, and what it says of one order. Nothing here reads
// or writes a file or the database.
namespace KitchenTickets {

inline constexpr int kMaxTickets = 40;
inline constexpr qint64 kKeepDoneMs = 8LL * 3600 * 1000;

// The state's tickets; a state whose "tickets" is not a list (damaged, or another program's)
// has none, so that the next write replaces it instead of every write failing.
docdb::Array ticketsOf(const docdb::Map& state);

// The order's kitchen lines: only products whose "passage_cuisine" is the boolean true, each
// with its position among all the order's lines, its course and the station that prepares it.
docdb::Array kitchenLines(const docdb::Array& lignes, const PrinterConfigStore& stations);
// A line's course: "course", else "passage", a whole number or its decimal text; else 1.
qint64 courseOf(const docdb::Map& ligne);

// The ticket's "id" as text, empty when it has none.
QString idOf(const docdb::Value& ticket);
// The status as stored; a missing one is pending.
QString statusOf(const docdb::Value& ticket);
// A number read as a whole number of milliseconds; 0 when absent or not a number.
qint64 millisOf(const docdb::Map& map, const QString& key);
// The order key itself, or one of its course tickets.
bool belongsTo(const QString& ticketId, const QString& orderKey);

// What the order puts on a ticket besides its id, status, course and lines.
struct OrderFacts {
    QString numero;
    docdb::Value table;     // text or null
    docdb::Value serveur;   // text or null
    docdb::Value caissier;  // text or null
    qint64 createdAt = 0;
};
OrderFacts factsOf(const Commande& commande);

// Done tickets of orders older than 8 hours leave; then the first 40 stay.
docdb::Array prune(docdb::Array tickets, qint64 nowMs);

// Copies of the order's tickets in state order.
std::vector<docdb::Map> forOrder(const docdb::Map& state, const QString& orderKey);
// Done when all are, else preparing when one is, else pending; none without a ticket.
std::optional<QString> orderStatus(const std::vector<docdb::Map>& tickets);
// Copies of the tickets made done strictly after ms, in state order.
std::vector<docdb::Map> readySince(const docdb::Map& state, qint64 ms);

}  // namespace KitchenTickets
