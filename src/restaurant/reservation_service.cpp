/*
 * Puts the user's right in front of each booking change and leaves the reading and writing to
 * Reservation. create(), update(), setStatus() and remove() call FloorRights::requireChange()
 * before they touch the database; the queries and read() do not. The clock, the session and the
 * write guard are held by reference and must outlive the service and its copies.
 */
#include "restaurant/reservation_service.h"

#include "clock/clock.h"
#include "foundation/record_fields.h"
#include "restaurant/floor_rights.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcReservations, "dorvik.restaurant.reservations")
}  // namespace

ReservationService::ReservationService(docdb::Database db, platform::Clock& clock, const SessionUserSource& session,
                                       WriteGuardService& guard)
    : db_(std::move(db)), clock_(clock), session_(session), guard_(guard) {}

// Lets a screen decide what to offer; it does not replace the check that each change makes for
// itself.
bool ReservationService::canChange() const { return FloorRights::mayChange(session_); }

docdb::DocumentReference ReservationService::create(const Boutique& shop, docdb::Map data) const {
    FloorRights::requireChange(session_);
    return Reservation::create(db_, guard_, shop, std::move(data));
}

void ReservationService::update(const Reservation& reservation, docdb::Map data) const {
    FloorRights::requireChange(session_);
    reservation.update(db_, guard_, std::move(data));
}

void ReservationService::setStatus(const Reservation& reservation, const QString& status) const {
    FloorRights::requireChange(session_);
    reservation.setStatus(db_, guard_, status);
}

void ReservationService::remove(const Reservation& reservation) const {
    FloorRights::requireChange(session_);
    reservation.remove(db_, guard_);
}

docdb::Query ReservationService::fromToday(const Boutique& shop) const { return Reservation::getByBoutique(db_, shop, clock_); }

std::vector<Reservation> ReservationService::read(const docdb::QuerySnapshot& snapshot) const {
    // One reading of the clock serves the whole result, so bookings that fall back on now share
    // the same time.
    const QDateTime now = clock_.now();
    std::vector<Reservation> out;
    for (const docdb::DocumentSnapshot& d : snapshot.docs()) {
        try {
            out.push_back(Reservation::fromJson(d.id(), d.data(), now));
        } catch (const records::RecordError& e) {
            qCWarning(lcReservations) << "skipped unreadable booking" << d.id() << "field" << e.field();
        }
    }
    return out;
}

// The shop is taken by value, as the coroutine may still be suspended when the caller's own object
// is gone.
QCoro::Task<QSet<QString>> ReservationService::reservedTableIdsNearNow(Boutique shop) const {
    co_return co_await Reservation::reservedTableIdsNearNow(db_, clock_, std::move(shop));
}
