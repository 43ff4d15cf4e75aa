#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a table's booking in "reservations", in one place.
namespace ReservationKeys {
inline const QString& collection = Collections::reservations;
inline const QString boutiqueId = QStringLiteral("boutique.id");
inline const QString dateHeure = QStringLiteral("date_heure");
inline const QString status = QStringLiteral("status");
inline const QString table = QStringLiteral("table");
// The table's id of a booking written without the table's copy.
inline const QString tableId = QStringLiteral("table_id");
}  // namespace ReservationKeys
