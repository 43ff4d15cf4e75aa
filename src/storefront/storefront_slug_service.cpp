/*
 * Decides whether a slug is free for a shop through up to three reads in turn, stopping at the
 * first conflict: the shops of the given enterprise, the published shops, then the published
 * enterprises. Each read can fall back to the cache, so offline the answer reflects what the
 * device holds.
 */
#include "storefront/storefront_slug_service.h"

#include "foundation/record_fields.h"
#include "session/boutique_keys.h"
#include "session/boutique_public_keys.h"
#include "storefront/entreprise_public_keys.h"
#include "storefront/storefront_query_offline_safe.h"

QCoro::Task<bool> StorefrontSlugService::isSlugAvailable(QString slug, QString boutiqueId, QString entrepriseId) const {
    namespace BPK = BoutiquePublicKeys;
    // The frame keeps its own handle: a caller may let this service go once the task is started,
    // and a remote read resumes here after it.
    const docdb::Database db = db_;
    const QString s = slug.trimmed().toLower();
    if (s.isEmpty()) co_return false;
    if (!entrepriseId.isEmpty()) {
        // Two results are enough: one may be the shop itself, and a second is then another shop.
        const docdb::Query own = db.collection(BoutiqueKeys::collection)
                                     .whereEqualTo(records::entrepriseIdPath, entrepriseId)
                                     .whereEqualTo(BoutiqueKeys::siteWeb + QStringLiteral(".slug"), s)
                                     .limit(2);
        auto reading = getStorefrontQueryOfflineSafe(own);
        const docdb::QuerySnapshot shops = co_await reading;
        for (const docdb::DocumentSnapshot& d : shops.docs())
            if (d.id() != boutiqueId) co_return false;
    }
    {
        auto reading = getStorefrontQueryOfflineSafe(db.collection(BPK::collection).whereEqualTo(BPK::slug, s).limit(2));
        const docdb::QuerySnapshot published = co_await reading;
        for (const docdb::DocumentSnapshot& d : published.docs()) {
            // The owner field decides, and the document's id stands in only when that field is
            // absent.
            const docdb::Value* owner = d.data().find(BPK::boutiqueId);
            const QString ownerId = owner ? records::textForm(*owner).value_or(QString()) : d.id();
            if (ownerId != boutiqueId) co_return false;
        }
    }
    namespace EPK = EntreprisePublicKeys;
    // No owner is exempt here: any enterprise with this slug makes it taken, even the one passed
    // in, so one result settles it.
    auto reading = getStorefrontQueryOfflineSafe(db.collection(EPK::collection).whereEqualTo(EPK::slug, s).limit(1));
    const docdb::QuerySnapshot enterprises = co_await reading;
    co_return enterprises.docs().empty();
}
