#pragma once

#include "docdb/database.h"
#include "restaurant/reservation.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <vector>

class Boutique;
class SessionUserSource;
class WriteGuardService;
namespace platform {
class Clock;
}

// A shop's table bookings for the reservations screen: every change checks the signed-in
// user's right first (FloorRights, as the floor plan's) and writes nothing without it; the
// reads need none.
class ReservationService {
public:
    ReservationService(docdb::Database db, platform::Clock& clock, const SessionUserSource& session, WriteGuardService& guard);

    bool canChange() const;

    docdb::DocumentReference create(const Boutique& shop, docdb::Map data) const;
    void update(const Reservation& reservation, docdb::Map data) const;
    void setStatus(const Reservation& reservation, const QString& status) const;
    void remove(const Reservation& reservation) const;

    // The shop's bookings from today on, earliest first (a query for the screen to follow).
    docdb::Query fromToday(const Boutique& shop) const;
    // The bookings of a result; one that does not read is left out, so one damaged booking
    // does not empty the list.
    std::vector<Reservation> read(const docdb::QuerySnapshot& snapshot) const;
    QCoro::Task<QSet<QString>> reservedTableIdsNearNow(Boutique shop) const;

private:
    docdb::Database db_;
    platform::Clock& clock_;
    const SessionUserSource& session_;
    WriteGuardService& guard_;
};
