/*
 * Prepares the shop's post templates for display and opens an editor on one of them. The template
 * list is worked out once at construction, whereas promotions are filtered again at each opening,
 * so one that expires while the strip is shown is no longer offered.
 */
#include "social/social_content_templates_section_state.h"

#include "clock/clock.h"
#include "social/social_content_template_service.h"
#include "social/social_pdf_services.h"
#include "social/social_template_editor_state.h"

// templates_ is computed from shop_, the member, because the parameter has been moved from by
// then. This relies on shop_ being declared before templates_ in the class.
SocialContentTemplatesSectionState::SocialContentTemplatesSectionState(const SocialPresenceService& presence, SocialShareService& share,
                                                                       const platform::Clock& clock, Boutique shop,
                                                                       std::vector<Produit> publishedProducts,
                                                                       std::vector<SocialPromotion> promotions)
    : presence_(presence), share_(share), clock_(clock), shop_(std::move(shop)), products_(std::move(publishedProducts)),
      promotions_(std::move(promotions)), templates_(SocialContentTemplateService::forBoutique(shop_)) {}

QColor SocialContentTemplatesSectionState::tint() const { return socialPdfColor(shop_); }

std::unique_ptr<SocialTemplateEditorState> SocialContentTemplatesSectionState::openEditor(int index) const {
    // The sign is checked before the cast to size_t below, where a negative index would become a
    // huge one.
    if (index < 0 || index >= int(templates_.size())) return nullptr;
    const QDateTime now = clock_.now();
    std::vector<SocialPromotion> usable;
    for (const SocialPromotion& p : promotions_)
        if (p.isUsable(now)) usable.push_back(p);
    return std::make_unique<SocialTemplateEditorState>(presence_, share_, shop_, templates_[size_t(index)], products_, std::move(usable));
}
