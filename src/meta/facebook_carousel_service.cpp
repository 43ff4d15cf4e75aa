/*
 * Prepares, checks and sends a carousel for a shop's Facebook page, and records its success.
 * Products become slides through buildSlides(), and publishToPage() adds the caption and shop link
 * before calling the back end. Refusals and back end failures of a post come back as a
 * FacebookCarouselResult holding a translation key, which formatResultMessage() turns into text.
 * The last post's page and time are not saved by publishToPage(): the caller runs
 * recordPublishSuccess() after an ok result.
 */
#include "meta/facebook_carousel_service.h"

#include "catalogue/produit.h"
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
#include "clock/clock.h"

namespace {
namespace FcK = MetaCallableKeys;

// An absent id gives an empty string, which loadPublishedProducts() takes as a reason not to
// query.
QString carouselEntrepriseId(const Boutique& b) { return records::textForm(b.entreprise.value(QStringLiteral("id"))).value_or(QString()); }

// A failure of the back end's call as the Part's outcome: its message as the detail.
QString carouselFailureText(const std::exception& e) {
    // The two call errors carry their text in message(); another exception falls back to what(),
    // read as UTF-8.
    if (const auto* c = dynamic_cast<const CallableError*>(&e)) return c->message();
    if (const auto* t = dynamic_cast<const CallableTransportError*>(&e)) return t->message();
    return QString::fromUtf8(e.what());
}
}  // namespace

FacebookCarouselService::FacebookCarouselService(MetaFunctionsCaller& caller, docdb::Database db, SocialCommerceSettingsService& settings,
                                                 SocialPresenceService& presence, SocialAnalyticsService& analytics,
                                                 platform::Clock& clock)
    : caller_(caller), db_(std::move(db)), settings_(settings), presence_(presence), analytics_(analytics), clock_(clock) {}

// Either token marker is enough, but the page id is required with both. It is not trimmed here, so
// the methods that send a page id trim it and test it again.
bool FacebookCarouselService::canPublishViaOAuth(const SocialCommerceSettings& s) {
    return !s.facebookPageId.value_or(QString()).isEmpty() && (s.facebookPageAccessTokenSet || s.metaFacebookUserAccessTokenSet);
}

QCoro::Task<FacebookCarouselResult> FacebookCarouselService::testPageAccess(Boutique boutique, QString pageId) {
    auto reading = settings_.get(boutique.id);
    const SocialCommerceSettings s = co_await reading;
    // This gate looks at the page id stored in the settings, while the call below tests the one
    // passed in, so a shop with no stored page is refused whatever pageId holds.
    if (!canPublishViaOAuth(s)) co_return FacebookCarouselResult::refused(QStringLiteral("social_facebook_carousel_token_required"));
    const QString page = pageId.trimmed();
    if (page.isEmpty()) co_return FacebookCarouselResult::refused(QStringLiteral("social_facebook_carousel_page_required"));
    auto calling = caller_.call(FcK::testPageAccess, docdb::Map{{FcK::boutiqueId, boutique.id}, {FcK::pageId, page}});
    const docdb::Map answer = co_await calling;
    co_return FacebookCarouselResult::fromMap(answer);
}

QCoro::Task<QList<Produit>> FacebookCarouselService::loadPublishedProducts(Boutique boutique) {
    QList<Produit> out;
    const QString entreprise = carouselEntrepriseId(boutique);
    // Without both ids there is no query and the list is empty. A failed query is not caught here;
    // it reaches the caller.
    if (boutique.id.isEmpty() || entreprise.isEmpty()) co_return out;
    auto reading = Produit::getPublishedByBoutique(db_, boutique.id, entreprise).get();
    const docdb::QuerySnapshot snap = co_await reading;
    for (const auto& d : snap.docs()) out.push_back(Produit::fromJson(d.id(), d.data()));
    co_return out;
}

std::vector<FacebookCarouselSlide> FacebookCarouselService::buildSlides(const Boutique& boutique, const QList<Produit>& products) const {
    std::vector<FacebookCarouselSlide> out;
    for (const Produit& p : products) {
        const QString picture = MetaProductCard::usableImage(p.image);
        // Products without a usable picture are skipped, so the result can be shorter than the
        // input and the slide limits must be checked on it. The braces below fill link, picture,
        // name and description by position.
        if (picture.isEmpty()) continue;
        out.push_back({presence_.productUrl(boutique, p), picture, p.nom, MetaProductCard::priceText(boutique, p)});
    }
    return out;
}

// Falls back in steps: the trimmed message, else the default text with the site's title, else that
// text with the shop's name. A message of spaces and a blank title for a shop named Lila put Lila
// into the default text.
QString FacebookCarouselService::buildCaption(const Boutique& boutique, const QString& message) {
    const QString m = message.trimmed();
    if (!m.isEmpty()) return m;
    const QString title = boutique.siteWeb.titre.value_or(QString()).trimmed();
    return trParams(QStringLiteral("social_facebook_carousel_default_message"), {{QStringLiteral("shop"), title.isEmpty() ? boutique.nom : title}});
}

QCoro::Task<FacebookCarouselResult> FacebookCarouselService::publishToPage(Boutique boutique, QString message, QString pageId,
                                                                           std::vector<FacebookCarouselSlide> slides) {
    // The count first: no read and no request for a carousel that cannot be posted.
    if (int(slides.size()) < kMinSlides) co_return FacebookCarouselResult::refused(QStringLiteral("social_facebook_carousel_min_products"));
    if (int(slides.size()) > kMaxSlides) co_return FacebookCarouselResult::refused(QStringLiteral("social_facebook_carousel_max_products"));
    // Settings are read again at the time of posting, so a connection removed since the sheet
    // opened is noticed. The read stands outside the try below, so its failure is thrown to the
    // caller instead of becoming a result.
    auto reading = settings_.get(boutique.id);
    const SocialCommerceSettings s = co_await reading;
    if (!canPublishViaOAuth(s)) co_return FacebookCarouselResult::refused(QStringLiteral("social_facebook_carousel_token_required"));
    const QString page = pageId.trimmed();
    if (page.isEmpty()) co_return FacebookCarouselResult::refused(QStringLiteral("social_facebook_carousel_page_required"));
    docdb::Array cards;
    for (const FacebookCarouselSlide& slide : slides) cards.push_back(slide.toMap());
    docdb::Map request;
    request.insert(FcK::boutiqueId, boutique.id);
    request.insert(FcK::pageId, page);
    // The caption is built again here because the user may have blanked the message; the default
    // text then goes out instead of an empty one.
    request.insert(FcK::message, buildCaption(boutique, message));
    request.insert(FcK::link, presence_.shopUrl(boutique));
    request.insert(FcK::slides, cards);
    FacebookCarouselResult result;
    // Covers both the call and the reading of its answer, so a failure in either becomes a refusal
    // with the error's text as detail.
    try {
        auto calling = caller_.call(FcK::publishCarousel, request);
        const docdb::Map answer = co_await calling;
        result = FacebookCarouselResult::fromMap(answer);
    } catch (const std::exception& e) {
        co_return FacebookCarouselResult::refused(QStringLiteral("social_facebook_carousel_publish_failed"), carouselFailureText(e));
    }
    // A share is counted once the back end reports success, and not for a shop without an id.
    if (result.ok && !boutique.id.isEmpty())
        analytics_.trackShare(boutique.id, carouselEntrepriseId(boutique), QStringLiteral("facebook"));
    co_return result;
}

QCoro::Task<void> FacebookCarouselService::recordPublishSuccess(QString boutiqueId, QString pageId) {
    if (boutiqueId.isEmpty()) co_return;
    auto reading = settings_.get(boutiqueId);
    const SocialCommerceSettings s = co_await reading;
    // Copies the settings just read and replaces two fields, so the others are saved with the
    // values they had.
    settings_.save(boutiqueId, s.copyWith({.facebookPageId = pageId, .lastFacebookCarouselAt = clock_.now()}));
}

// Both limits are supplied whichever key is given, so a text may name 2, 10 or both.
QString FacebookCarouselService::validationMessage(const QString& key) {
    return trParams(key, {{QStringLiteral("min"), QString::number(kMinSlides)}, {QStringLiteral("max"), QString::number(kMaxSlides)}});
}

QString FacebookCarouselService::formatResultMessage(const FacebookCarouselResult& result) {
    // publishToPage() refuses a wrong count with a key alone, so the limits are filled in here;
    // other results use the values they carry.
    if (result.messageKey == QLatin1String("social_facebook_carousel_min_products") ||
        result.messageKey == QLatin1String("social_facebook_carousel_max_products"))
        return validationMessage(result.messageKey);
    return trParams(result.messageKey, result.params);
}
