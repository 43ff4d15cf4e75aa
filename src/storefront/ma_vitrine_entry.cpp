/*
 * Checks run in order: no id or completed progress gives the hub; otherwise a saved step of 2
 * opens the wizard even for an active site.
 */
#include "storefront/ma_vitrine_entry.h"

#include "session/mise_en_ligne_progress_service.h"

namespace MaVitrineEntry {

Screen screenFor(const MiseEnLigneProgressService& progress, const Boutique& shop) {
    if (shop.id.isEmpty()) return Screen::hub;
    if (progress.isCompleted(shop.id)) return Screen::hub;
    return progress.savedStep(shop.id) > 0 || !shop.siteWeb.actif ? Screen::wizard : Screen::hub;
}

}  // namespace MaVitrineEntry
