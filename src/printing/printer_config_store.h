#pragma once

#include "docdb/value.h"
#include "printing/printer_station.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace platform {
class KeyValueStore;
}

// The device's printer stations, kept in the local store under "printer_stations", with the
// legacy single-printer key "printer" mirroring the caisse station. Nothing is cached: every
// call reads the store afresh, so a change made on the printers page is seen by every print.
// Writes are the store's own (synchronous); its errors reach the caller.
class PrinterConfigStore {
public:
    explicit PrinterConfigStore(platform::KeyValueStore& store) : store_(store) {}

    // The readable, enabled stations in stored order.
    QList<PrinterStation> getAll() const;
    QList<PrinterStation> forRole(PrinterRole role) const;
    bool hasRole(PrinterRole role) const;
    // The first station of the role without routed categories, else its first; none without one.
    std::optional<PrinterStation> primaryForRole(PrinterRole role) const;
    // The primary caisse station, else the first station of any role.
    std::optional<PrinterStation> caisseStation() const;
    // A caisse station, or a legacy printer stored.
    bool hasCaisse() const;
    // The legacy key's stored value (null without one).
    docdb::Value legacyPrinter() const;
    std::optional<PrinterStation> getById(const QString& id) const;
    // cuisine and bar stations in stored order.
    QList<PrinterStation> kitchenStations() const;
    std::optional<PrinterStation> resolveForCategory(const QString& categoryId) const;

    // Station id and the positions of the order's kitchen lines it prints, in first-seen order.
    using LineGroups = std::vector<std::pair<QString, QList<int>>>;
    LineGroups groupCuisineLineIndices(const docdb::Array& lines) const;

    // Creates "printer_stations" from the legacy key the first time.
    void ensureMigrated() const;
    // Adds the station at the end, replacing (and so moving) one with the same id.
    void saveStation(const PrinterStation& station) const;
    void removeStation(const QString& id) const;
    // Replaces the station with the same id where it stands (the end when there is none), so the
    // role's primary station stays the same.
    void updateStation(const PrinterStation& station) const;

    static inline const QString legacyCaisseId = QStringLiteral("legacy_caisse");

private:
    QList<PrinterStation> readStored() const;
    void writeAll(const QList<PrinterStation>& stations) const;
    void syncLegacyCaisseKey(const PrinterStation& s) const;
    std::optional<PrinterStation> defaultKitchenStation() const;

    platform::KeyValueStore& store_;
};
