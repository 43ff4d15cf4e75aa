/*
 * Answers the hub's requests by handing each one to the sharing, presence, catalogue or promotion
 * services. Most methods simply forward their arguments and await the result. The product names
 * are the exception: they take two reads, first the shop's analytics summary and then the names of
 * the products it ranks.
 */
#include "social/social_hub_service_data.h"

#include "foundation/offline_safe.h"
#include "sale/social_promotion_service.h"
#include "social/social_analytics_keys.h"
#include "social/social_analytics_service.h"
#include "social/social_analytics_summary.h"
#include "social/social_pdf_services.h"
#include "social/social_presence_service.h"
#include "social/social_share_service.h"

SocialHubServiceData::SocialHubServiceData(SocialPresenceService& presence, SocialAnalyticsService& analytics, SocialShareService& share,
                                           SocialCatalogExportService& catalogue, docdb::Database db, WriteGuardService& guard)
    : presence_(presence), analytics_(analytics), share_(share), catalogue_(catalogue), db_(std::move(db)), guard_(guard) {}

QCoro::Task<SocialPresenceStatus> SocialHubServiceData::loadStatus(Boutique shop) {
    // The true asks for the Meta part of the checklist, which the hub's interface promises.
    auto loading = presence_.loadStatus(std::move(shop), true);
    co_return co_await loading;
}

QCoro::Task<std::vector<Produit>> SocialHubServiceData::unsharedPublishedProducts(Boutique shop) {
    auto loading = presence_.getUnsharedPublishedProducts(std::move(shop));
    co_return co_await loading;
}

QCoro::Task<std::vector<Produit>> SocialHubServiceData::publishedProducts(Boutique shop) {
    auto loading = presence_.getPublishedProducts(std::move(shop));
    co_return co_await loading;
}

QCoro::Task<std::vector<SocialPromotion>> SocialHubServiceData::promotions(Boutique shop) {
    // Promotions are read straight from the database with the write guard, without going through
    // one of the injected services.
    auto loading = SocialPromotionService::getPromotions(shop.id, db_, guard_);
    co_return co_await loading;
}

QCoro::Task<QHash<QString, QString>> SocialHubServiceData::productNames(Boutique shop) {
    // Without a shop id there is no summary document to address, so the answer is an empty map and
    // nothing is read.
    if (shop.id.isEmpty()) co_return {};
    // The summary as it stands now: what the analytics card's watch hears first.
    auto reading = getDocOfflineSafe(guard_, db_.collection(StorefrontAnalyticsSummaryKeys::collection).doc(shop.id));
    const docdb::DocumentSnapshot snap = co_await reading;
    // A shop with no summary document yet is treated as one with zero counts instead of as an
    // error.
    const SocialAnalyticsSummary summary = snap.exists() ? SocialAnalyticsSummary::fromDocument(snap.data()) : SocialAnalyticsSummary::zero();
    QStringList ids;
    // Only the ids are kept; the view counts are not needed to look up names.
    for (const auto& [id, views] : summary.topProducts()) ids << id;
    // With no ranked products the second read is skipped.
    if (ids.isEmpty()) co_return {};
    auto naming = analytics_.loadProductNamesForAnalytics(shop.id, ids);
    co_return co_await naming;
}

QCoro::Task<void> SocialHubServiceData::shareShopLink(Boutique shop, QString source) {
    auto sharing = share_.shareShopLink(std::move(shop), std::move(source));
    co_await sharing;
}

QCoro::Task<void> SocialHubServiceData::shareCatalog(Boutique shop, std::vector<Produit> products) {
    auto sharing = catalogue_.shareCatalogPdf(std::move(shop), std::move(products));
    co_await sharing;
}
