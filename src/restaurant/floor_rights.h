#pragma once

#include <QString>

class SessionUserSource;

// Areas, tables and bookings are changed only by a user who may add and edit customers, the
// right the floor plan asks of every change; reads need none.
namespace FloorRights {

bool mayChange(const SessionUserSource& session);
// Throws dorvik::Error permission-denied "action_not_permitted" (CatalogueRights::refusedKey)
// without that right, or without a signed-in user.
void requireChange(const SessionUserSource& session);

}  // namespace FloorRights
