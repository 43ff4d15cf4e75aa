#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>

#include <optional>

// How a booking's time and table are read, by the booking record and by the floor's read of
// the tables booked near now alike.
namespace ReservationReading {

// "date_heure": a timestamp's time; a text read as an ISO 8601 date-time; now for anything
// else, a missing value and an unreadable text included.
QDateTime dateHeure(const docdb::Map& reservation, const QDateTime& now);
// The "id" of the "table" map in its text form (a numeric id counts by its text); none when
// "table" is no map or has no id.
std::optional<QString> tableId(const docdb::Map& reservation);

}  // namespace ReservationReading
