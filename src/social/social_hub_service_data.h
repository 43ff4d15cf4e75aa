/*
 * Declares the hub's data source that works over the real services and the database. It stores
 * what it is given and keeps no results, so each call asks the services again.
 */
#pragma once

#include "docdb/database.h"
#include "social/social_hub_data.h"

class SocialAnalyticsService;
class SocialCatalogExportService;
class SocialPresenceService;
class SocialShareService;
class WriteGuardService;

// The hub's reads and actions over the application's sharing services.
class SocialHubServiceData : public SocialHubData {
public:
    // The services and the guard are kept as references, so they must outlive this object and the
    // tasks it has started.
    SocialHubServiceData(SocialPresenceService& presence, SocialAnalyticsService& analytics, SocialShareService& share,
                         SocialCatalogExportService& catalogue, docdb::Database db, WriteGuardService& guard);

    QCoro::Task<SocialPresenceStatus> loadStatus(Boutique shop) override;
    QCoro::Task<std::vector<Produit>> unsharedPublishedProducts(Boutique shop) override;
    QCoro::Task<std::vector<Produit>> publishedProducts(Boutique shop) override;
    QCoro::Task<std::vector<SocialPromotion>> promotions(Boutique shop) override;
    QCoro::Task<QHash<QString, QString>> productNames(Boutique shop) override;
    QCoro::Task<void> shareShopLink(Boutique shop, QString source) override;
    QCoro::Task<void> shareCatalog(Boutique shop, std::vector<Produit> products) override;

private:
    SocialPresenceService& presence_;
    SocialAnalyticsService& analytics_;
    SocialShareService& share_;
    SocialCatalogExportService& catalogue_;
    // The database handle is held by value, unlike the services, and is used with guard_ by
    // promotions() and productNames().
    docdb::Database db_;
    WriteGuardService& guard_;
};
