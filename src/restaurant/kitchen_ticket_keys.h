#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a kitchen ticket, the same in the kitchen display's shared state and in
// its "kitchen_tickets" document, and of the lines it holds.
namespace KitchenTicketKeys {
inline const QString& collection = Collections::kitchenTickets;
inline const QString id = QStringLiteral("id");
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString numero = QStringLiteral("numero");
inline const QString table = QStringLiteral("table");
inline const QString serveur = QStringLiteral("serveur");
inline const QString caissier = QStringLiteral("caissier");
inline const QString createdAt = QStringLiteral("created_at");
inline const QString status = QStringLiteral("status");
inline const QString statusUpdatedAt = QStringLiteral("status_updated_at");
inline const QString course = QStringLiteral("course");
inline const QString lines = QStringLiteral("lines");
// The document's own: the time of its last push or status change.
inline const QString updatedAt = QStringLiteral("updated_at");
// A course ticket's id is the order key, this and the course number.
inline const QString courseSuffix = QStringLiteral("_c");

namespace Status {
inline const QString pending = QStringLiteral("pending");
inline const QString preparing = QStringLiteral("preparing");
inline const QString done = QStringLiteral("done");
}  // namespace Status

namespace Line {
inline const QString index = QStringLiteral("index");
inline const QString nom = QStringLiteral("nom");
inline const QString quantite = QStringLiteral("quantite");
inline const QString note = QStringLiteral("note");
inline const QString course = QStringLiteral("course");
inline const QString stationId = QStringLiteral("station_id");
inline const QString stationName = QStringLiteral("station_name");
}  // namespace Line
}  // namespace KitchenTicketKeys
