/*
 * Finds and tests a shop's Instagram account and publishes images to it, with the back end making
 * the requests. Before a call, the shop id and the stored ids it depends on are checked, so a
 * missing setup is answered without a request. publishProduct prepares the caption and image and
 * hands over to publishImage, where the publishing call is made; once the answer is a success,
 * recordSuccess stamps the settings and tracks the share.
 */
#include "meta/meta_instagram_service.h"

#include "catalogue/produit.h"
#include "clock/clock.h"
#include "foundation/record_fields.h"
#include "meta/meta_callable_keys.h"
#include "meta/meta_functions_caller.h"
#include "meta/meta_product_card.h"
#include "session/boutique.h"
#include "session/callable_functions.h"
#include "social/social_analytics_service.h"
#include "social/social_commerce_settings.h"
#include "social/social_commerce_settings_service.h"
#include "social/social_presence_service.h"

namespace {
namespace IgK = MetaCallableKeys;

// Only the message is kept, without the callable's code, because the text is handed on as the
// detail of a refusal.
QString instagramFailureText(const std::exception& e) {
    if (const auto* c = dynamic_cast<const CallableError*>(&e)) return c->message();
    if (const auto* t = dynamic_cast<const CallableTransportError*>(&e)) return t->message();
    return QString::fromUtf8(e.what());
}
// A missing, an empty and a spaces-only id all count as not connected.
bool instagramBlank(const std::optional<QString>& v) { return v.value_or(QString()).trimmed().isEmpty(); }
}  // namespace

MetaInstagramService::MetaInstagramService(MetaFunctionsCaller& caller, SocialCommerceSettingsService& settings,
                                           SocialPresenceService& presence, SocialAnalyticsService& analytics, platform::Clock& clock)
    : caller_(caller), settings_(settings), presence_(presence), analytics_(analytics), clock_(clock) {}

QCoro::Task<InstagramConnectionResult> MetaInstagramService::testConnection(Boutique boutique) {
    if (boutique.id.isEmpty()) co_return InstagramConnectionResult::refused(QStringLiteral("meta_setup_boutique_missing"));
    auto reading = settings_.get(boutique.id);
    const SocialCommerceSettings s = co_await reading;
    if (instagramBlank(s.instagramBusinessAccountId) || instagramBlank(s.facebookPageId))
        co_return InstagramConnectionResult::refused(QStringLiteral("meta_instagram_not_connected"));
    // No try here, unlike in discovery and publishing: an error of the callable reaches the caller
    // instead of becoming a refusal.
    auto calling = caller_.call(IgK::instagramTest, docdb::Map{{IgK::boutiqueId, boutique.id}});
    const docdb::Map answer = co_await calling;
    co_return InstagramConnectionResult::fromMap(answer);
}

QCoro::Task<InstagramConnectionResult> MetaInstagramService::discoverAndSave(Boutique boutique) {
    if (boutique.id.isEmpty()) co_return InstagramConnectionResult::refused(QStringLiteral("meta_setup_boutique_missing"));
    auto reading = settings_.get(boutique.id);
    const SocialCommerceSettings s = co_await reading;
    // Only the page is required: the Instagram account is what this call is to find.
    if (instagramBlank(s.facebookPageId)) co_return InstagramConnectionResult::refused(QStringLiteral("meta_instagram_facebook_required"));
    try {
        // The back end saves the account with the page token it used.
        auto calling = caller_.call(IgK::instagramDiscover, docdb::Map{{IgK::boutiqueId, boutique.id}});
        const docdb::Map answer = co_await calling;
        co_return InstagramConnectionResult::fromMap(answer);
    } catch (const std::exception& e) {
        co_return InstagramConnectionResult::refused(QStringLiteral("meta_instagram_discover_failed"), instagramFailureText(e));
    }
}

QString MetaInstagramService::buildProductCaption(const Boutique& boutique, const Produit& produit) const {
    // Name and price, an empty line, the product's link, an empty line, the shop's link. The final
    // trim removes line breaks left at either end by empty entries; an empty entry in the middle
    // leaves its line blank.
    const QStringList lines{produit.nom, MetaProductCard::priceText(boutique, produit), QString(), presence_.productUrl(boutique, produit),
                            QString(), presence_.shopUrl(boutique)};
    return lines.join(QLatin1Char('\n')).trimmed();
}

QCoro::Task<InstagramPublishResult> MetaInstagramService::publishProduct(Boutique boutique, Produit produit) {
    // Tested before the settings are read or a request is made, so a product without a usable
    // image costs neither.
    const QString image = MetaProductCard::usableImage(produit.image);
    if (image.isEmpty()) co_return InstagramPublishResult::refused(QStringLiteral("meta_instagram_image_required"));
    auto posting = publishImage(boutique, buildProductCaption(boutique, produit), image);
    InstagramPublishResult result = co_await posting;
    co_return result;
}

QCoro::Task<InstagramPublishResult> MetaInstagramService::publishImage(Boutique boutique, QString caption, QString imageUrl) {
    if (boutique.id.isEmpty()) co_return InstagramPublishResult::refused(QStringLiteral("meta_setup_boutique_missing"));
    auto reading = settings_.get(boutique.id);
    const SocialCommerceSettings s = co_await reading;
    if (instagramBlank(s.instagramBusinessAccountId) || instagramBlank(s.facebookPageId))
        co_return InstagramPublishResult::refused(QStringLiteral("meta_instagram_not_connected"));
    InstagramPublishResult result;
    // The settings read above stays outside the try, so its errors propagate; from here to the
    // parsed answer, an exception becomes a refusal carrying its text.
    try {
        docdb::Map request{{IgK::boutiqueId, boutique.id}, {IgK::caption, caption}, {IgK::imageUrl, imageUrl}};
        auto calling = caller_.call(IgK::instagramPublish, request);
        const docdb::Map answer = co_await calling;
        result = InstagramPublishResult::fromMap(answer);
    } catch (const std::exception& e) {
        co_return InstagramPublishResult::refused(QStringLiteral("meta_instagram_publish_failed"), instagramFailureText(e));
    }
    // A refused answer leaves the last post time and the share tracking untouched.
    if (result.ok) {
        auto recording = recordSuccess(boutique);
        co_await recording;
    }
    co_return result;
}

QCoro::Task<void> MetaInstagramService::recordSuccess(Boutique boutique) {
    // Read again instead of reusing the copy taken before publishing: the save below starts from
    // this copy, and the older one could put back values changed during the wait.
    auto reading = settings_.get(boutique.id);
    const SocialCommerceSettings s = co_await reading;
    settings_.save(boutique.id, s.copyWith({.lastInstagramPostAt = clock_.now()}));
    // When the entreprise map holds no id, the share is tracked with an empty one.
    analytics_.trackShare(boutique.id, records::textForm(boutique.entreprise.value(QStringLiteral("id"))).value_or(QString()),
                          QStringLiteral("instagram"));
}
