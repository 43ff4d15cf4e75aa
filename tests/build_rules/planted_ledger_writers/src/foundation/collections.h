/*
 * Holds the collection names as shared QString constants that other headers can alias.
 */
#pragma once

#include <QString>

namespace Collections {
inline const QString commandes = QStringLiteral("commandes");
inline const QString fleetRuns = QStringLiteral("fleet_runs");
inline const QString fleetNotes = QStringLiteral("fleet_notes");
}  // namespace Collections
