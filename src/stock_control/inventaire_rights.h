#pragma once

#include "roles/user_action.h"
#include "session/session_user_source.h"

// Who may count and who may delete a count: the shared server's rights for "inventaires", where
// managing the inventory holds both.
namespace InventaireRights {
inline bool peutCompter(const SessionUserSource& s) {
    return s.user() && (s.can(UserAction::creerInventaire) || s.can(UserAction::gererLInventaire));
}
inline bool peutSupprimer(const SessionUserSource& s) {
    return s.user() && (s.can(UserAction::supprimerInventaire) || s.can(UserAction::gererLInventaire));
}
}  // namespace InventaireRights
