/*
 * Sends a booking's writes to the database through the write guard and builds the queries that
 * read bookings back. create and update complete the given map before handing it on, above all
 * with search terms that match the name and phone; setStatus is an update of one field. Both
 * readings are limited to one shop.
 */
#include "restaurant/reservation.h"

#include "clock/clock.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "restaurant/reservation_keys.h"
#include "restaurant/restaurant_floor.h"

namespace K = ReservationKeys;

namespace {

docdb::CollectionReference reservations(const docdb::Database& db) { return db.collection(K::collection); }

bool isFieldDelete(const docdb::Value& v) {
    return v.isTransform() && v.toTransform().kind == docdb::Transform::Kind::Delete;
}

// A given text, or none for a null, a missing value or a transform.
std::optional<QString> givenText(const docdb::Map& data, const QString& key) {
    const docdb::Value v = data.value(key);
    if (v.isTransform()) return std::nullopt;
    return records::textForm(v);
}

}  // namespace

docdb::DocumentReference Reservation::create(docdb::Database db, WriteGuardService& guard, const Boutique& shop, docdb::Map data) {
    // The shop and the search terms replace whatever the caller put under those keys; a given
    // status is kept.
    data.insert(K::boutique, shop.toJson());
    data.insert(K::status, givenText(data, K::status).value_or(ReservationStatus::prevue));
    data.insert(K::searchTerme, searchTermsOf(givenText(data, K::nom).value_or(QString()), givenText(data, K::telephone)));
    return guardedAdd(guard, reservations(db), data);
}

void Reservation::update(docdb::Database db, WriteGuardService& guard, docdb::Map data) const {
    // The terms depend on both fields, so a change of either rebuilds them all; other changes
    // leave the stored terms alone.
    if (data.contains(K::nom) || data.contains(K::telephone)) {
        const QString name = givenText(data, K::nom).value_or(nom);
        std::optional<QString> phone = givenText(data, K::telephone);
        // A rename that does not mention the phone keeps it searchable, while a deleted phone
        // drops out of the terms. The fallbacks are this object's own values, which update does
        // not change.
        if (!phone && !isFieldDelete(data.value(K::telephone))) phone = telephone;
        data.insert(K::searchTerme, searchTermsOf(name, phone));
    }
    guardedUpdate(guard, reservations(db).doc(id), data);
}

void Reservation::setStatus(docdb::Database db, WriteGuardService& guard, const QString& status) const {
    update(db, guard, docdb::Map{{K::status, status}});
}

void Reservation::remove(docdb::Database db, WriteGuardService& guard) const { guardedDelete(guard, reservations(db).doc(id)); }

docdb::Query Reservation::getByBoutique(docdb::Database db, const Boutique& shop, platform::Clock& clock) {
    // Midnight, not the present moment, is the bound: at 18:30 a booking for 12:00 the same day is
    // still listed.
    const QDateTime today(clock.now().date(), QTime(0, 0));
    return reservations(db)
        .whereEqualTo(K::boutiqueId, shop.id)
        .whereGreaterThanOrEqualTo(K::dateHeure, today)
        .orderBy(K::dateHeure);
}

// The database and shop are copied into the coroutine, but the clock is held by reference and must
// outlive the task.
QCoro::Task<QSet<QString>> Reservation::reservedTableIdsNearNow(docdb::Database db, platform::Clock& clock, Boutique shop) {
    co_return co_await RestaurantFloor::reservedTableIdsNearNow(db, clock, shop.id);
}
