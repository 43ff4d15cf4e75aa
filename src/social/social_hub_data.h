#pragma once

#include "catalogue/produit.h"
#include "sale/social_promotion.h"
#include "session/boutique.h"
#include "social/social_presence_status.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <vector>

// What the social hub reads and does through the sharing services, behind one face so that its
// state can be driven by a test that counts and fails the loads.
class SocialHubData {
public:
    virtual ~SocialHubData() = default;
    // The status with the Meta part of the checklist.
    virtual QCoro::Task<SocialPresenceStatus> loadStatus(Boutique shop) = 0;
    virtual QCoro::Task<std::vector<Produit>> unsharedPublishedProducts(Boutique shop) = 0;
    virtual QCoro::Task<std::vector<Produit>> publishedProducts(Boutique shop) = 0;
    // Newest update first.
    virtual QCoro::Task<std::vector<SocialPromotion>> promotions(Boutique shop) = 0;
    // The names of the most viewed products of the shop's summary.
    virtual QCoro::Task<QHash<QString, QString>> productNames(Boutique shop) = 0;
    virtual QCoro::Task<void> shareShopLink(Boutique shop, QString source) = 0;
    virtual QCoro::Task<void> shareCatalog(Boutique shop, std::vector<Produit> products) = 0;
};
