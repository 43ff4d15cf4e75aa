#pragma once

#include "docdb/value.h"
#include "printing/printer_station.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The device's printer stations, kept in the local store under "printer_stations", with the
// legacy single-printer key "printer" mirroring the caisse station. Nothing is cached: every
// call reads the store afresh, so a change made on the printers page is seen by every print.
// Writes are the store's own (synchronous); its errors reach the caller.
namespace PrinterConfigStore {

// The readable, enabled stations in stored order.
QList<PrinterStation> getAll();
QList<PrinterStation> forRole(PrinterRole role);
bool hasRole(PrinterRole role);
// The first station of the role without routed categories, else its first; none without one.
std::optional<PrinterStation> primaryForRole(PrinterRole role);
// The primary caisse station, else the first station of any role.
std::optional<PrinterStation> caisseStation();
// A caisse station, or a legacy printer stored.
bool hasCaisse();
std::optional<PrinterStation> getById(const QString& id);
// cuisine and bar stations in stored order.
QList<PrinterStation> kitchenStations();
std::optional<PrinterStation> resolveForCategory(const QString& categoryId);

// Station id and the positions of the order's kitchen lines it prints, in first-seen order.
using LineGroups = std::vector<std::pair<QString, QList<int>>>;
LineGroups groupCuisineLineIndices(const docdb::Array& lines);

// Creates "printer_stations" from the legacy key the first time.
void ensureMigrated();
// Adds the station at the end, replacing (and so moving) one with the same id.
void saveStation(const PrinterStation& station);
void removeStation(const QString& id);

inline const QString legacyCaisseId = QStringLiteral("legacy_caisse");

}  // namespace PrinterConfigStore
