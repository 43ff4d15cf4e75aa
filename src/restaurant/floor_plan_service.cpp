/*
 * Puts the floor's rights check in front of each change to areas and tables, then hands the work
 * to Section and TableSection. requireChange comes first in each changing method and throws, so a
 * refused change never reaches the database. The reads go straight to Section or RestaurantFloor.
 * The session is asked anew on each call, so nothing about the user is remembered here.
 */
#include "restaurant/floor_plan_service.h"

#include "restaurant/floor_rights.h"
#include "restaurant/restaurant_floor.h"
#include "restaurant/table_section_keys.h"
#include "session/boutique.h"
#include "session/section_keys.h"

// session and guard are kept as references and must outlive the service.
FloorPlanService::FloorPlanService(docdb::Database db, const SessionUserSource& session, WriteGuardService& guard)
    : db_(std::move(db)), session_(session), guard_(guard) {}

// Asks the same rule as requireChange, so a caller can learn the answer without catching an
// exception.
bool FloorPlanService::canChange() const { return FloorRights::mayChange(session_); }

docdb::DocumentReference FloorPlanService::createSection(const Boutique& shop, docdb::Map fields) const {
    FloorRights::requireChange(session_);
    return Section::create(db_, guard_, shop, std::move(fields));
}

void FloorPlanService::renameSection(const Section& area, const QString& nom) const {
    FloorRights::requireChange(session_);
    Section::update(db_, guard_, area, docdb::Map{{SectionKeys::nom, nom}});
}

// In a coroutine the refusal is kept in the task and thrown where it is awaited, not at the call
// as in the plain methods. area is taken by value so that it lasts as long as the task.
QCoro::Task<void> FloorPlanService::removeSection(Section area) const {
    FloorRights::requireChange(session_);
    co_await Section::remove(db_, guard_, std::move(area));
}

docdb::DocumentReference FloorPlanService::createTable(const Section& area, docdb::Map fields) const {
    FloorRights::requireChange(session_);
    return TableSection::create(db_, guard_, std::move(fields), area);
}

void FloorPlanService::renameTable(const TableSection& table, const QString& nom) const {
    FloorRights::requireChange(session_);
    TableSection::update(db_, guard_, table, docdb::Map{{TableSectionKeys::nom, nom}});
}

void FloorPlanService::moveTable(const TableSection& table, const Section& target) const {
    FloorRights::requireChange(session_);
    // The whole area is written, not just its id, so the table holds the target as it was when
    // passed in.
    TableSection::update(db_, guard_, table, docdb::Map{{TableSectionKeys::section, target.toJson()}});
}

void FloorPlanService::removeTable(const TableSection& table) const {
    FloorRights::requireChange(session_);
    TableSection::remove(db_, guard_, table);
}

docdb::Query FloorPlanService::sections(const Boutique& shop, const std::optional<QString>& search) const {
    return Section::paginate(db_, shop, search);
}

// The caller chooses the ids to leave out; freeTables works them out from the orders.
QCoro::Task<QList<TableSection>> FloorPlanService::availableTables(Section area, QSet<QString> leaveOut) const {
    co_return co_await RestaurantFloor::listAvailableTables(db_, area.id, std::move(leaveOut));
}

QCoro::Task<QList<TableSection>> FloorPlanService::freeTables(Section area) const {
    // An area without a shop gives an empty id to the lookup.
    const QString shop = area.boutique ? area.boutique->id : QString();
    const QSet<QString> occupied = co_await RestaurantFloor::occupiedTableIds(db_, shop);
    // With tables T1, T2 and T3 in the area and T2 occupied, T1 and T3 are returned.
    co_return co_await RestaurantFloor::listAvailableTables(db_, area.id, occupied);
}

// Takes a shop's id and no area, so the result is not narrowed to one area.
QCoro::Task<QHash<QString, QString>> FloorPlanService::occupiedTableCommandeIds(QString boutiqueId) const {
    co_return co_await RestaurantFloor::occupiedTableCommandeIds(db_, std::move(boutiqueId));
}
