#pragma once

#include "docdb/database.h"
#include "docdb/value.h"
#include "restaurant/table_section.h"
#include "session/section.h"
#include "session/utilisateur.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace platform {
class Clock;
}

// The shop's dining areas, their free tables and the tables reserved around now, read for the
// table and server choice of hospitality shops. A failed part is an empty part, except the
// occupied tables: without them every table would be offered, so the plan fails instead.
// The restaurant area's services read through these too.
namespace RestaurantFloor {

struct FloorPlan {
    std::vector<Section> sections;
    QHash<QString, QList<TableSection>> tablesBySectionId;
    QSet<QString> reservedIds;
};

// True when the shop has neither a table nor a server; false when either read fails.
QCoro::Task<bool> shouldSkipAssignment(docdb::Database db, QString boutiqueId);
// Reserved tables are those booked around the clock's now.
QCoro::Task<FloorPlan> loadFloorPlan(docdb::Database db, WriteGuardService& guard, platform::Clock& clock, QString boutiqueId);

// Which order holds each table (table id to order id): first the shop's orders with credit
// left ("credit" ascending, then document id), then its open restaurant pro-formas, trashed
// orders and orders without a table id skipped, the first order met keeping the table. Fails
// when the credit read fails; a failed pro-forma read leaves what the credit read gave.
QCoro::Task<QHash<QString, QString>> occupiedTableCommandeIds(docdb::Database db, QString boutiqueId);
// The tables of occupiedTableCommandeIds.
QCoro::Task<QSet<QString>> occupiedTableIds(docdb::Database db, QString boutiqueId);
// The area's tables by name (text order: Table 10 before Table 2), less those left out. A
// table that does not read fails the listing.
QCoro::Task<QList<TableSection>> listAvailableTables(docdb::Database db, QString sectionId, QSet<QString> leaveOut);
// Tables of the shop's "prevue" bookings from 30 minutes before the clock's now to 3 hours
// after, both ends in, within today (local time): only today's bookings are read. A failed
// read fails the call.
QCoro::Task<QSet<QString>> reservedTableIdsNearNow(docdb::Database db, platform::Clock& clock, QString boutiqueId);
// The shop's servers, none when they cannot be read.
QCoro::Task<std::optional<QList<Utilisateur>>> servers(docdb::Database db, QString boutiqueId);

// A section whose name holds "bar" in any case shows round seats.
bool isBarSection(const QString& nom);
// The avatar letter of a server: the trimmed name's first letter in capitals, "?" when blank.
QString serverInitial(const QString& nom);
// The palette of server cards and of a section's tables, by position.
quint32 paletteColor(int position);

}  // namespace RestaurantFloor
