/*
 * Checks a stored value's type before converting it, so a mistyped booking time gives the caller's
 * now and a mistyped table gives no id.
 */
#include "restaurant/reservation_reading.h"

#include "foundation/record_fields.h"
#include "restaurant/reservation_keys.h"

namespace ReservationReading {

QDateTime dateHeure(const docdb::Map& reservation, const QDateTime& now) {
    const docdb::Value v = reservation.value(ReservationKeys::dateHeure);
    if (v.isTimestamp()) return v.toDateTime();
    if (v.isString()) {
        // A text without milliseconds is accepted too, and one without a UTC offset is read as
        // local time.
        const QDateTime parsed = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        if (parsed.isValid()) return parsed;
    }
    return now;
}

std::optional<QString> tableId(const docdb::Map& reservation) {
    const docdb::Value table = reservation.value(ReservationKeys::table);
    if (!table.isMap()) return std::nullopt;
    return records::textForm(table.toMap().value(ReservationKeys::tableId));
}

}  // namespace ReservationReading
