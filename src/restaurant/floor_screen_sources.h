#pragma once

#include "docdb/database.h"
#include "restaurant/floor_plan_service.h"
#include "restaurant/reservation_service.h"

class SessionUserSource;
class WriteGuardService;
namespace platform {
class Clock;
}

// What the floor plan and reservations screens are given: the database, the clock of the
// bookings' day, who is signed in (the floor's right) and the write guard of an area's
// deletion. The services are made from them for each screen.
struct FloorScreenSources {
    docdb::Database db;
    platform::Clock& clock;
    const SessionUserSource& session;
    WriteGuardService& guard;

    FloorPlanService floor() const { return FloorPlanService(db, session, guard); }
    ReservationService bookings() const { return ReservationService(db, clock, session, guard); }
};
