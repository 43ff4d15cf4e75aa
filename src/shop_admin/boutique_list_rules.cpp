/*
 * Functions that decide which shops a user sees and turn a shop's stored fields into the short
 * texts and colours drawn for it.
 */
#include "shop_admin/boutique_list_rules.h"

#include "foundation/record_fields.h"
#include "sale/paiement_page_rules.h"
#include "session/utilisateur.h"

namespace BoutiqueListRules {

bool visibleForUser(const Utilisateur& user, const QString& boutiqueId) {
    if (!user.isShopBound()) return true;
    // A bound user whose shop record holds no readable id compares as an empty text, which matches
    // no shop with an id.
    return records::textForm(user.boutique.value(BoutiqueKeys::id)).value_or(QString()) == boutiqueId;
}

QString vatChip(double tva) { return tva > 0 ? PaiementPageRules::tauxPercentText(tva) : QString(); }

QString bankLine(const Boutique& shop) {
    const QString banque = shop.banque.value_or(QString()).trimmed();
    const QString rib = shop.rib.value_or(QString()).trimmed();
    if (!banque.isEmpty() && !rib.isEmpty()) return banque + QStringLiteral(" • ") + rib;
    return banque.isEmpty() ? rib : banque;
}

unsigned typeColor(const std::optional<QString>& type) {
    // A missing or unrecognised label leaves t empty, which equals none of the types below and
    // falls through to the last colour.
    const auto t = type ? BoutiqueTypes::fromLabel(*type) : std::nullopt;
    if (t == BoutiqueType::restauration) return 0xFFE65100u;
    if (t == BoutiqueType::entrepriseCargo || t == BoutiqueType::entrepriseLivraison) return 0xFF1565C0u;
    if (t == BoutiqueType::commerceGenerale) return 0xFF0B8E36u;
    return 0xFF6A1B9Au;
}

bool isFleuristeCadeauBoutique(const Boutique& shop) {
    const auto t = shop.boutiqueType();
    return t == BoutiqueType::fleuristeJardinerie || t == BoutiqueType::boutiqueCadeaux;
}

}  // namespace BoutiqueListRules
