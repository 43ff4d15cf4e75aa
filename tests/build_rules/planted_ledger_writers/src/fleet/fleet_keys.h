/*
 * Aliases the collection names by reference to the strings Collections owns.
 */
#pragma once

#include "foundation/collections.h"

namespace FleetKeys {
inline const QString& collection = Collections::fleetRuns;
inline const QString& notesCollection = Collections::fleetNotes;
}  // namespace FleetKeys
