#include "printing/tickets/storefront_fulfillment.h"

#include "foundation/app_translations.h"
#include "foundation/record_fields.h"
#include "orders/client_keys.h"
#include "session/utilisateur_keys.h"

namespace StorefrontFulfillment {

bool isStorefrontCommande(const Commande& commande) {
    if (commande.vitrine || commande.source == CommandeKeys::sourceStorefront) return true;
    return commande.client && records::isExactlyTrue(*commande.client, ClientKeys::vitrine);
}

bool isStorefrontDelivery(const Commande& commande) {
    if (!isStorefrontCommande(commande)) return false;
    const QString mode =
        commande.client ? records::textForm(commande.client->value(ClientKeys::modeRetrait)).value_or(QString()).trimmed() : QString();
    if (!mode.isEmpty()) return mode == livraisonMode;
    return commande.suivreLivraison;
}

bool isStorefrontPickup(const Commande& commande) { return isStorefrontCommande(commande) && !isStorefrontDelivery(commande); }

bool commandeHasAssignedLivreur(const Commande& commande) {
    return !commande.livreurId.value_or(QString()).trimmed().isEmpty() || !commande.livreurNom.value_or(QString()).trimmed().isEmpty();
}

bool commandeAwaitingLivreur(const Commande& commande) {
    return isStorefrontDelivery(commande) && !commandeHasAssignedLivreur(commande) && commande.livraisonEnAttenteLivreur;
}

std::optional<QString> commandeLivreurDisplay(const Commande& commande) {
    if (!commandeHasAssignedLivreur(commande)) return std::nullopt;
    const QString nom = commande.livreurNom.value_or(QString()).trimmed();
    const QString phone = commande.livreurTelephone.value_or(QString()).trimmed();
    if (nom.isEmpty()) return phone;
    if (phone.isEmpty()) return nom;
    return nom + QStringLiteral(" · ") + phone;
}

QString commandeCashierLabel(const Commande& commande) {
    const docdb::Map& c = commande.caissier;
    const QString id = records::textForm(c.value(UtilisateurKeys::id)).value_or(QString());
    const QString nom = records::textForm(c.value(UtilisateurKeys::nom)).value_or(QString()).trimmed();
    if (c.isEmpty() || id.isEmpty() || id == QLatin1String("storefront") || nom == QLatin1String("Site web") || nom.isEmpty())
        return AppTranslations::tr(QStringLiteral("not_defined"));
    return nom;
}

}  // namespace StorefrontFulfillment
