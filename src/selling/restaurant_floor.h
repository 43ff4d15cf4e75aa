#pragma once

#include "docdb/database.h"
#include "docdb/value.h"
#include "session/section.h"
#include "selling/table_section.h"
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
namespace RestaurantFloor {

struct FloorPlan {
    std::vector<Section> sections;
    QHash<QString, QList<TableSection>> tablesBySectionId;
    QSet<QString> reservedIds;
};

// True when the shop has neither a table nor a server; false when either read fails.
QCoro::Task<bool> shouldSkipAssignment(docdb::Database db, QString boutiqueId);
// Reserved tables are those booked around the clock's now.
QCoro::Task<FloorPlan> loadFloorPlan(docdb::Database db, platform::Clock& clock, QString boutiqueId);

// Tables holding an open order: untrashed orders of the shop with credit left, and open
// restaurant pro-formas. Fails when either read fails.
QCoro::Task<QSet<QString>> occupiedTableIds(docdb::Database db, QString boutiqueId);
// The section's tables by name, less the occupied ones.
QCoro::Task<QList<TableSection>> listAvailableTables(docdb::Database db, QString sectionId, QSet<QString> occupied);
// Tables of today's "prevue" reservations from 30 minutes before now to 3 hours after; only
// today's are read.
QCoro::Task<QSet<QString>> reservedTableIdsNearNow(docdb::Database db, platform::Clock& clock, QString boutiqueId);
// The shop's servers, none when they cannot be read.
QCoro::Task<std::optional<QList<Utilisateur>>> servers(QString boutiqueId);

// A section whose name holds "bar" in any case shows round seats.
bool isBarSection(const QString& nom);
// The avatar letter of a server: the trimmed name's first letter in capitals, "?" when blank.
QString serverInitial(const QString& nom);
// The palette of server cards and of a section's tables, by position.
quint32 paletteColor(int position);

}  // namespace RestaurantFloor
