#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a restaurant table in "tables", in one place.
namespace TableSectionKeys {
inline const QString& collection = Collections::tables;
inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
inline const QString section = QStringLiteral("section");
inline const QString trashed = QStringLiteral("trashed");
// Query paths through the embedded section and its shop.
inline const QString sectionId = QStringLiteral("section.id");
inline const QString sectionBoutiqueId = QStringLiteral("section.boutique.id");
}  // namespace TableSectionKeys

// A table's booking in "reservations".
namespace ReservationKeys {
inline const QString& collection = Collections::reservations;
inline const QString boutiqueId = QStringLiteral("boutique.id");
inline const QString dateHeure = QStringLiteral("date_heure");
inline const QString status = QStringLiteral("status");
inline const QString table = QStringLiteral("table");
// The table's id of a booking written without the table's copy.
inline const QString tableId = QStringLiteral("table_id");
}  // namespace ReservationKeys
