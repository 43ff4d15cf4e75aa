#pragma once

#include "docdb/database.h"
#include "meta/facebook_carousel_result.h"
#include "meta/facebook_carousel_slide.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <vector>

class Boutique;
class MetaFunctionsCaller;
class Produit;
class SocialAnalyticsService;
class SocialCommerceSettings;
class SocialCommerceSettingsService;
class SocialPresenceService;
namespace platform {
class Clock;
}  // namespace platform

// A carousel of products posted to the shop's connected Facebook page. The device checks what
// it can without the tokens (the card count, the connection's markers, the page id) and builds
// the cards and the text; the back end resolves the page token, checks the permissions and posts.
class FacebookCarouselService {
public:
    static constexpr int kMinSlides = 2;
    static constexpr int kMaxSlides = 10;

    FacebookCarouselService(MetaFunctionsCaller& caller, docdb::Database db, SocialCommerceSettingsService& settings,
                            SocialPresenceService& presence, SocialAnalyticsService& analytics, platform::Clock& clock);

    // A page id and a stored page or user token.
    static bool canPublishViaOAuth(const SocialCommerceSettings& settings);
    // A failed settings read propagates, as does a failed call to the back end.
    QCoro::Task<FacebookCarouselResult> testPageAccess(Boutique boutique, QString pageId);
    QCoro::Task<QList<Produit>> loadPublishedProducts(Boutique boutique);
    std::vector<FacebookCarouselSlide> buildSlides(const Boutique& boutique, const QList<Produit>& products) const;
    static QString buildCaption(const Boutique& boutique, const QString& message);
    // Never throws after the settings read: a failure of the back end is a result.
    QCoro::Task<FacebookCarouselResult> publishToPage(Boutique boutique, QString message, QString pageId,
                                                      std::vector<FacebookCarouselSlide> slides);
    // The page and the time of the post, once the caller has an ok result.
    QCoro::Task<void> recordPublishSuccess(QString boutiqueId, QString pageId);
    static QString validationMessage(const QString& key);
    static QString formatResultMessage(const FacebookCarouselResult& result);

private:
    MetaFunctionsCaller& caller_;
    docdb::Database db_;
    SocialCommerceSettingsService& settings_;
    SocialPresenceService& presence_;
    SocialAnalyticsService& analytics_;
    platform::Clock& clock_;
};
