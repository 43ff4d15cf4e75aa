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

QString commandeCashierLabel(const Commande& commande) {
    const docdb::Map& c = commande.caissier;
    const QString id = records::textForm(c.value(UtilisateurKeys::id)).value_or(QString());
    const QString nom = records::textForm(c.value(UtilisateurKeys::nom)).value_or(QString()).trimmed();
    if (c.isEmpty() || id.isEmpty() || id == QLatin1String("storefront") || nom == QLatin1String("Site web") || nom.isEmpty())
        return AppTranslations::tr(QStringLiteral("not_defined"));
    return nom;
}

}  // namespace StorefrontFulfillment
