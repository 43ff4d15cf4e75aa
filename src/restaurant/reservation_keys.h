#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a table booking in "reservations", in one place; the floor's read of the
// bookings near now (RestaurantFloor) names them from here too.
namespace ReservationKeys {
inline const QString& collection = Collections::reservations;
inline const QString id = QStringLiteral("id");
inline const QString boutique = QStringLiteral("boutique");
inline const QString table = QStringLiteral("table");
inline const QString section = QStringLiteral("section");
inline const QString client = QStringLiteral("client");
inline const QString nom = QStringLiteral("nom");
inline const QString telephone = QStringLiteral("telephone");
inline const QString couverts = QStringLiteral("couverts");
inline const QString dateHeure = QStringLiteral("date_heure");
inline const QString status = QStringLiteral("status");
inline const QString notes = QStringLiteral("notes");
inline const QString searchTerme = QStringLiteral("search_terme");
inline const QString boutiqueId = QStringLiteral("boutique.id");
// The short copies of a table and of its area: {"id", "nom"}.
inline const QString tableId = QStringLiteral("id");
inline const QString tableNom = QStringLiteral("nom");
}  // namespace ReservationKeys

// What became of a booking; a new one is "prevue", the other three are final.
namespace ReservationStatus {
inline const QString prevue = QStringLiteral("prevue");
inline const QString arrivee = QStringLiteral("arrivee");
inline const QString annulee = QStringLiteral("annulee");
inline const QString noShow = QStringLiteral("no_show");
}  // namespace ReservationStatus
