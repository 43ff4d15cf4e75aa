#pragma once

#include "roles/user_action.h"
#include "trucks/camion_operation_type.h"

class SessionUserSource;

// Who may change the truck ledger, asked by the service before every write and by the screens
// before showing an action: trucks are added and edited with ajouterModifierCamions and deleted
// with supprimerCamions; an income (and its custom categories) needs gererCamionRecettes, an
// expense gererCamionDepenses. Reading needs none.
namespace TruckRights {

bool may(const SessionUserSource& session, UserAction action);
// The right an operation of the kind asks.
UserAction rightToRecord(CamionOperationType type);
bool mayRecord(const SessionUserSource& session, CamionOperationType type);
// Throws dorvik::Error permission-denied "access_denied" without the right, or without a
// signed-in user.
void require(const SessionUserSource& session, UserAction action);

}  // namespace TruckRights
