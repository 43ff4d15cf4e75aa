/*
 * Builds an enterprise storefront's address and tells whether a slug is still free, asking the
 * public documents of enterprises first and of shops second, and stopping at the first that takes
 * it.
 */
#include "storefront/storefront_enterprise_service.h"

#include "foundation/record_fields.h"
#include "foundation/storefront_host.h"
#include "session/boutique_public_keys.h"
#include "storefront/entreprise_public_keys.h"
#include "storefront/storefront_query_offline_safe.h"

QString StorefrontEnterpriseService::publicEnterpriseUrlFor(const QString& publicHost, const QString& slug,
                                                            const QString& customDomain) {
    // A domain that normalizes to nothing counts as none given, and the slug's address is used.
    const QString domain = StorefrontHost::normalizeDomain(customDomain.trimmed());
    if (!domain.isEmpty()) return QStringLiteral("https://") + domain;
    return QStringLiteral("https://") + publicHost.trimmed() + QStringLiteral("/e/") + slug.trimmed().toLower();
}

QCoro::Task<bool> StorefrontEnterpriseService::isSlugAvailable(QString slug, QString entrepriseId) const {
    namespace EPK = EntreprisePublicKeys;
    namespace BPK = BoutiquePublicKeys;
    const QString s = slug.trimmed().toLower();
    if (s.isEmpty()) co_return false;
    // Another enterprise's settings are its own: only what it publishes is asked.
    {
        // Two are enough: syncEntreprise files each enterprise under its own id, so at most one
        // hit is the asker's and a second belongs to another.
        auto reading = getStorefrontQueryOfflineSafe(db_.collection(EPK::collection).whereEqualTo(EPK::slug, s).limit(2));
        const docdb::QuerySnapshot published = co_await reading;
        for (const docdb::DocumentSnapshot& d : published.docs()) {
            const docdb::Value* owner = d.data().find(EPK::entrepriseId);
            const QString ownerId = owner ? records::textForm(*owner).value_or(QString()) : d.id();
            if (ownerId != entrepriseId) co_return false;
        }
    }
    // No owner is compared here: a shop of the same enterprise takes the slug too, so one hit
    // settles it.
    auto reading = getStorefrontQueryOfflineSafe(db_.collection(BPK::collection).whereEqualTo(BPK::slug, s).limit(1));
    const docdb::QuerySnapshot shops = co_await reading;
    co_return shops.docs().empty();
}
