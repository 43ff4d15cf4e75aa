#pragma once

#include "docdb/database.h"
#include "restaurant/table_section.h"
#include "session/section.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class Boutique;
class SessionUserSource;
class WriteGuardService;

// A restaurant's dining areas and tables for the floor plan's screen: every change checks the
// signed-in user's right first (FloorRights) and writes nothing without it; the reads need
// none and are those the selling screen makes too (RestaurantFloor).
class FloorPlanService {
public:
    FloorPlanService(docdb::Database db, const SessionUserSource& session, WriteGuardService& guard);

    bool canChange() const;

    docdb::DocumentReference createSection(const Boutique& shop, docdb::Map fields) const;
    void renameSection(const Section& area, const QString& nom) const;
    // The area and its tables, in one batch.
    QCoro::Task<void> removeSection(Section area) const;
    docdb::DocumentReference createTable(const Section& area, docdb::Map fields) const;
    void renameTable(const TableSection& table, const QString& nom) const;
    // The table takes the target area's copy; its name and id stay.
    void moveTable(const TableSection& table, const Section& target) const;
    void removeTable(const TableSection& table) const;

    docdb::Query sections(const Boutique& shop, const std::optional<QString>& search = std::nullopt) const;
    QCoro::Task<QList<TableSection>> availableTables(Section area, QSet<QString> leaveOut) const;
    // The area's tables that hold no open order of its shop.
    QCoro::Task<QList<TableSection>> freeTables(Section area) const;
    // Table id to the order holding it.
    QCoro::Task<QHash<QString, QString>> occupiedTableCommandeIds(QString boutiqueId) const;

private:
    docdb::Database db_;
    const SessionUserSource& session_;
    WriteGuardService& guard_;
};
