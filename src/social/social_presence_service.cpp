/*
 * Joins three sources into a picture of a shop online: the shop record the caller passes in,
 * published products from the database, and small marks kept in this device's key-value store.
 * loadStatus asks for the count and caches it, and localHubStatus later rebuilds the status from
 * that cached number without a query. The marks written by the two mark methods feed both the
 * checklist and the filter of unshared products. Product queries need an enterprise id, and an
 * empty one ends the call before a query is built.
 */
#include "social/social_presence_service.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/storefront_urls.h"
#include "platform/deployment_settings.h"
#include "platform/key_value_store.h"
#include "social/social_commerce_settings_service.h"

#include <QCoro/QCoroFuture>

namespace {
namespace SpIds = SocialChecklistIds;
}  // namespace

// The services are held by reference, so they must outlive this object, and this object must
// outlive its running tasks, which reach them through it.
SocialPresenceService::SocialPresenceService(docdb::Database db, WriteGuardService& guard, platform::KeyValueStore& store,
                                             platform::Clock& clock, const platform::DeploymentSettings& settings,
                                             SocialCommerceSettingsService& socialSettings)
    : db_(std::move(db)), guard_(guard), store_(store), clock_(clock), settings_(settings), socialSettings_(socialSettings) {}

QString SocialPresenceService::publicHost() const { return settings_.value(platform::Setting::storefrontPublicHost); }

QString SocialPresenceService::slug(const Boutique& boutique) { return boutique.siteWeb.slugParDefaut(boutique.nom); }

QString SocialPresenceService::displayName(const Boutique& boutique) {
    const QString title = boutique.siteWeb.titre.value_or(QString()).trimmed();
    return title.isEmpty() ? boutique.nom : title;
}

// The id may be held as text or as an integer, so 7 and "7" both give "7". A missing id or one of
// another kind gives empty text, which the product queries take as no enterprise.
QString SocialPresenceService::entrepriseId(const Boutique& boutique) {
    const docdb::Value id = boutique.entreprise.value(QStringLiteral("id"));
    if (id.isString()) return id.toString();
    if (id.isInt()) return QString::number(id.toInt());
    return {};
}

QString SocialPresenceService::shopUrl(const Boutique& boutique) const {
    return StorefrontService::publicStorefrontUrl(publicHost(), slug(boutique), boutique.siteWeb.customDomainForSite());
}

QString SocialPresenceService::productUrl(const Boutique& boutique, const QString& produitId) const {
    return StorefrontService::publicProductUrl(publicHost(), slug(boutique), produitId, boutique.siteWeb.customDomainForSite());
}

QString SocialPresenceService::productUrl(const Boutique& boutique, const Produit& produit) const {
    return productUrl(boutique, produit.id);
}

// The order here is the order in which the steps appear in the status. With an empty shop id the
// two share steps are undone without reading the store, so no key is built from an empty id.
std::vector<SocialChecklistItem> SocialPresenceService::checklist(const Boutique& boutique, int publishedCount,
                                                                  bool instagramReady) const {
    const QString& id = boutique.id;
    return {
        {SpIds::siteActive, boutique.siteWeb.actif},
        {SpIds::productsPublished, publishedCount > 0},
        {SpIds::instagramReady, instagramReady},
        {SpIds::shopShared, !id.isEmpty() && hasSharedShop(id)},
        {SpIds::productShared, !id.isEmpty() && hasSharedAnyProduct(id)},
    };
}

QCoro::Task<int> SocialPresenceService::countPublished(Boutique boutique) const {
    const QString entreprise = entrepriseId(boutique);
    if (entreprise.isEmpty()) co_return 0;
    // Counted by the server: offline the count is not known, and the status is not built.
    auto counting = getFirestoreAggregateOnline(guard_, Produit::getPublishedByBoutique(db_, boutique.id, entreprise),
                                                {docdb::AggregateField{}});
    const std::optional<docdb::AggregateSnapshot> counted = co_await counting;
    // An unknown count throws instead of returning 0, since loadStatus would otherwise cache the 0
    // over the last good number.
    if (!counted) throw dorvik::Error(dorvik::Code::Unavailable, dorvik::kUnknownErrorKey, QStringLiteral("published count unavailable"));
    co_return int(counted->count());
}

QCoro::Task<SocialPresenceStatus> SocialPresenceService::loadStatus(Boutique boutique, bool includeMetaChecklist) const {
    // QCoro tasks start when called, so the count is already under way while the settings are read
    // below; its result or error is taken at the later co_await.
    auto counting = countPublished(boutique);
    const bool withMeta = includeMetaChecklist && !boutique.id.isEmpty();
    SocialCommerceSettings social = SocialCommerceSettings::defaults();
    if (withMeta) {
        auto reading = socialSettings_.get(boutique.id);
        social = co_await reading;
    }
    const int count = co_await counting;
    // Stored before the status is built, so localHubStatus has this number the next time it is
    // asked about the same shop.
    cachePublishedCount(boutique.id, count);
    // The account id can be present yet empty, and then Instagram is not ready. Without the Meta
    // part the default settings decide.
    const bool instagramReady = social.instagramBusinessAccountId && !social.instagramBusinessAccountId->isEmpty();
    SocialPresenceStatus status;
    status.checklist = checklist(boutique, count, instagramReady);
    status.publishedCount = count;
    status.shopUrl = shopUrl(boutique);
    status.slug = slug(boutique);
    status.siteActive = boutique.siteWeb.actif;
    co_return status;
}

SocialPresenceStatus SocialPresenceService::localHubStatus(const Boutique& boutique) const {
    // With no cached count the products step shows as undone until a loadStatus has succeeded for
    // this shop. The slug, address and storefront switch come from the record passed in, not from
    // the cache.
    const int count = cachedPublishedCount(boutique.id).value_or(0);
    SocialPresenceStatus status;
    status.checklist = checklist(boutique, count, false);
    status.publishedCount = count;
    status.shopUrl = shopUrl(boutique);
    status.slug = slug(boutique);
    status.siteActive = boutique.siteWeb.actif;
    return status;
}

// The shop is taken by value so the coroutine owns its copy across the co_await, whatever happens
// to the caller's object.
QCoro::Task<std::vector<Produit>> SocialPresenceService::readPublished(Boutique boutique, int limit) const {
    std::vector<Produit> out;
    const QString entreprise = entrepriseId(boutique);
    if (entreprise.isEmpty()) co_return out;
    auto reading = getQueryOfflineSafe(guard_, Produit::getPublishedByBoutique(db_, boutique.id, entreprise).limit(limit));
    const docdb::QuerySnapshot snap = co_await reading;
    const auto docs = snap.docs();
    for (const docdb::DocumentSnapshot& d : docs) out.push_back(Produit::fromJson(d.id(), d.data()));
    co_return out;
}

QCoro::Task<std::vector<Produit>> SocialPresenceService::getPublishedProducts(Boutique boutique) const {
    return readPublished(std::move(boutique), 50);
}

QCoro::Task<std::vector<Produit>> SocialPresenceService::getUnsharedPublishedProducts(Boutique boutique) const {
    // Copied before the shop is moved away on the next line, because the filter needs it after the
    // read.
    const QString id = boutique.id;
    // The limit applies before the filter: if 3 of the 8 are already shared, 5 come back and no
    // ninth product is fetched to fill the gap. With all 8 shared the result is empty even when
    // the shop has more.
    auto reading = readPublished(std::move(boutique), 8);
    std::vector<Produit> first = co_await reading;
    std::vector<Produit> out;
    for (Produit& p : first)
        if (!isProductShared(id, p.id)) out.push_back(std::move(p));
    co_return out;
}

// A missing value, or one that is not a boolean, counts as not shared.
bool SocialPresenceService::hasSharedShop(const QString& boutiqueId) const {
    const docdb::Value v = store_.read(LocalKeys::socialShopShared(boutiqueId));
    return v.isBool() && v.toBool();
}

// The marks are one map per shop, keyed by product id, so an empty map means that no product has
// been shared.
bool SocialPresenceService::hasSharedAnyProduct(const QString& boutiqueId) const {
    const docdb::Value v = store_.read(LocalKeys::socialProductsShared(boutiqueId));
    return v.isMap() && !v.toMap().isEmpty();
}

bool SocialPresenceService::isProductShared(const QString& boutiqueId, const QString& produitId) const {
    const docdb::Value v = store_.read(LocalKeys::socialProductsShared(boutiqueId));
    return v.isMap() && v.toMap().contains(produitId);
}

void SocialPresenceService::markShopShared(const QString& boutiqueId) const {
    if (boutiqueId.isEmpty()) return;
    store_.write(LocalKeys::socialShopShared(boutiqueId), true);
}

void SocialPresenceService::markProductShared(const QString& boutiqueId, const QString& produitId) const {
    if (boutiqueId.isEmpty() || produitId.isEmpty()) return;
    const QString key = LocalKeys::socialProductsShared(boutiqueId);
    const docdb::Value stored = store_.read(key);
    // The whole map is read, extended and written back, which keeps the marks of the other
    // products. A stored value that is not a map is dropped and a new map begun.
    docdb::Map shared = stored.isMap() ? stored.toMap() : docdb::Map();
    // The share time is kept as the value, but isProductShared looks at the key alone.
    shared.insert(produitId, clock_.now().toString(Qt::ISODateWithMs));
    store_.write(key, shared);
}

void SocialPresenceService::cachePublishedCount(const QString& boutiqueId, int count) const {
    if (boutiqueId.isEmpty()) return;
    store_.write(LocalKeys::vitrinePublishedCount(boutiqueId), count);
}

// A number held as text is accepted too: " 12 " gives 12, while "12a" gives nothing. Nothing means
// never cached or unreadable, which differs from a cached 0.
std::optional<int> SocialPresenceService::cachedPublishedCount(const QString& boutiqueId) const {
    const docdb::Value v = store_.read(LocalKeys::vitrinePublishedCount(boutiqueId));
    if (v.isInt()) return int(v.toInt());
    if (v.isString()) {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}

std::optional<QString> SocialPresenceService::contactPhone(const Boutique& boutique) {
    // The storefront's phone wins by being present, not by having content, and the trim applies to
    // whichever was chosen.
    const QString phone = (boutique.siteWeb.telephone ? *boutique.siteWeb.telephone : boutique.telephone.value_or(QString())).trimmed();
    if (phone.isEmpty()) return std::nullopt;
    return phone;
}

QString SocialPresenceService::buildBioLinkText(const Boutique& boutique) const {
    // Without a phone its placeholder receives empty text, so the same translated sentence serves
    // both cases.
    return trParams(QStringLiteral("social_bio_link_body"), {{QStringLiteral("shop"), displayName(boutique)},
                                                             {QStringLiteral("url"), shopUrl(boutique)},
                                                             {QStringLiteral("phone"), contactPhone(boutique).value_or(QString())}});
}
