/*
 * Prepares the storefront settings that a wizard step saves, without writing them. freshShop comes
 * first and gives the base, either the stored shop or the held one; build then lays the wizard's
 * wishes over that base and switches the site on. The result must be saved against the same base
 * it was built from.
 */
#include "storefront/mise_en_ligne_site_web.h"

#include "foundation/collections.h"
#include "foundation/offline_safe.h"
#include "session/session_services.h"
#include "session/site_web_offre_produits.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcMiseEnLigneSiteWeb, "dorvik.storefront.mise_en_ligne")
}  // namespace

namespace MiseEnLigneSiteWeb {

// The held shop comes back with read false when it has no id, when its document is missing or
// empty, or when reading or parsing throws a standard exception. The caller can therefore go on
// without a connection.
QCoro::Task<Fresh> freshShop(const SessionServices& s, Boutique held) {
    if (held.id.isEmpty()) co_return Fresh{held, false};
    try {
        QCoro::Task<docdb::DocumentSnapshot> read = getDocOfflineSafe(s.guard, s.db.collection(Collections::boutiques).doc(held.id));
        const docdb::DocumentSnapshot snap = co_await read;
        if (snap.exists() && !snap.data().isEmpty()) co_return Fresh{Boutique::fromJson(held.id, snap.data()), true};
    } catch (const std::exception& e) {
        qCWarning(lcMiseEnLigneSiteWeb) << "shop" << held.id << "not read fresh:" << e.what();
    }
    co_return Fresh{held, false};
}

SiteWebBoutique build(const Boutique& fresh, const Asked& asked) {
    const SiteWebBoutique& s = fresh.siteWeb;
    const bool paymentReady = s.djomyActif && fresh.djomyCredentialsReady();
    const bool byDefault = s.commandeSansPaiementParDefaut(paymentReady, fresh.suivreLivraison);
    // A choice the owner made on an active site stands; only a first activation takes the default.
    const bool sansPaiement = s.commandeSansPaiementActif ? true : (s.actif ? false : byDefault);
    const QString stored = s.titre.value_or(QString());
    SiteWebBoutique::Changes c;
    c.actif = true;
    c.slug = asked.slug;
    // A title of spaces alone counts as none and becomes the shop's name; any other stored title
    // is kept exactly as written.
    c.titre = stored.trimmed().isEmpty() ? fresh.nom : stored;
    c.telephone = asked.telephone;
    c.themeStyle = asked.themeStyle ? *asked.themeStyle : s.themeStyle;
    c.couleurPrincipale = asked.accent ? *asked.accent : s.couleurPrincipale;
    c.typesOffre = asked.typesOffre;
    c.commandeSansPaiementActif = sansPaiement;
    return SiteWebOffreProduits::applyOrderDefaults(s.copyWith(c));
}

}  // namespace MiseEnLigneSiteWeb
