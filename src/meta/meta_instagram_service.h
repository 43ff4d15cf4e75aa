#pragma once

#include "meta/instagram_connection_result.h"
#include "meta/instagram_publish_result.h"

#include <QCoro/QCoroTask>
#include <QString>

class Boutique;
class MetaFunctionsCaller;
class Produit;
class SocialAnalyticsService;
class SocialCommerceSettingsService;
class SocialPresenceService;
namespace platform {
class Clock;
}  // namespace platform

// The shop's Instagram business account, the one of its connected Facebook page: linked,
// tested and posted to through the back end, which alone holds the page's token. Each post
// carries its own failure text.
class MetaInstagramService {
public:
    MetaInstagramService(MetaFunctionsCaller& caller, SocialCommerceSettingsService& settings, SocialPresenceService& presence,
                         SocialAnalyticsService& analytics, platform::Clock& clock);

    // A failed settings read and a failed call propagate.
    QCoro::Task<InstagramConnectionResult> testConnection(Boutique boutique);
    // A failed settings read propagates; a failed call is "meta_instagram_discover_failed".
    QCoro::Task<InstagramConnectionResult> discoverAndSave(Boutique boutique);
    // No request for a product without a usable picture.
    QCoro::Task<InstagramPublishResult> publishProduct(Boutique boutique, Produit produit);
    QCoro::Task<InstagramPublishResult> publishImage(Boutique boutique, QString caption, QString imageUrl);
    // Six lines: name, price text, "", the product's address, "", the shop's; trimmed.
    QString buildProductCaption(const Boutique& boutique, const Produit& produit) const;

private:
    QCoro::Task<void> recordSuccess(Boutique boutique);

    MetaFunctionsCaller& caller_;
    SocialCommerceSettingsService& settings_;
    SocialPresenceService& presence_;
    SocialAnalyticsService& analytics_;
    platform::Clock& clock_;
};
