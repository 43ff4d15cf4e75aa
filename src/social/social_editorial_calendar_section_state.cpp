/*
 * Builds the week's calendar lines, caption included, in the constructor, so that later reads and
 * shares just use stored text. The plan gives a template id for each day, the id is resolved among
 * the shop's templates, and the body is filled and passed through the caption enhancer. One
 * promotion and one product are chosen up front and serve the captions of the whole week. Sharing
 * a day sends its stored caption as it is.
 */
#include "social/social_editorial_calendar_section_state.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "social/social_content_template_service.h"
#include "social/social_editorial_calendar_service.h"
#include "social/social_pdf_services.h"
#include "social/social_share_service.h"

SocialEditorialCalendarSectionState::SocialEditorialCalendarSectionState(const SocialPresenceService& presence, SocialShareService& share,
                                                                         const platform::Clock& clock, Boutique shop,
                                                                         std::vector<Produit> publishedProducts,
                                                                         std::vector<Produit> unsharedProducts,
                                                                         std::vector<SocialPromotion> promotions)
    : share_(share), shop_(std::move(shop)) {
    // The calendar service holds a reference to the clock and is needed only during construction.
    // From here on shop_ is read, since the shop parameter has been moved from.
    const SocialEditorialCalendarService calendar(clock);
    const std::vector<EditorialSuggestion> plan = calendar.buildWeekPlan(shop_, promotions, unsharedProducts);
    const std::vector<SocialContentTemplate> templates = SocialContentTemplateService::forBoutique(shop_);
    const QDateTime now = clock.now();
    std::optional<SocialPromotion> promotion;
    // The first usable promotion in the order received is taken, so the caller's ordering decides
    // which one the captions quote.
    for (const SocialPromotion& p : promotions)
        if (p.isUsable(now)) {
            promotion = p;
            break;
        }
    std::optional<Produit> produit;
    // A product not yet shared comes before one that is merely published. With neither, the
    // product stays unset and the captions use the default name and price texts.
    if (!unsharedProducts.empty()) produit = unsharedProducts.front();
    else if (!publishedProducts.empty()) produit = publishedProducts.front();
    for (const EditorialSuggestion& s : plan) {
        const std::optional<SocialContentTemplate> t = SocialContentTemplateService::find(templates, s.templateId);
        const QString caption =
            t ? SocialCaptionEnhancerService::enhance(shop_, SocialContentTemplateService::buildCaption(presence, shop_, produit, promotion, *t))
              : QString();
        // The fields follow the declaration order of Line, so a field added there must be placed
        // here as well.
        lines_.push_back({s, QString::number(s.date.day()), tr(s.titleKey),
                          SocialEditorialCalendarService::formatDayLabel(s.date) + QStringLiteral(" • ") + tr(s.reasonKey), caption});
    }
}

QColor SocialEditorialCalendarSectionState::tint() const { return socialPdfColor(shop_); }

QCoro::Task<void> SocialEditorialCalendarSectionState::share(int index) {
    // An index outside the lines ends the task without sharing.
    if (index < 0 || index >= int(lines_.size())) co_return;
    auto sharing = share_.shareText(shop_, QStringLiteral("instagram"), lines_[size_t(index)].caption);
    co_await sharing;
}
