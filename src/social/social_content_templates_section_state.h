#pragma once

#include "catalogue/produit.h"
#include "sale/social_promotion.h"
#include "session/boutique.h"
#include "social/social_content_template.h"

#include <QColor>

#include <memory>
#include <vector>

class SocialPresenceService;
class SocialShareService;
class SocialTemplateEditorState;
namespace platform {
class Clock;
}

// The strip of the shop's post templates, each opened in an editor over the hub's lists.
class SocialContentTemplatesSectionState {
public:
    SocialContentTemplatesSectionState(const SocialPresenceService& presence, SocialShareService& share, const platform::Clock& clock,
                                       Boutique shop, std::vector<Produit> publishedProducts, std::vector<SocialPromotion> promotions);

    const std::vector<SocialContentTemplate>& templates() const { return templates_; }
    QColor tint() const;
    // The editor of the template at this index, with the promotions usable now; none out of range.
    std::unique_ptr<SocialTemplateEditorState> openEditor(int index) const;

private:
    const SocialPresenceService& presence_;
    SocialShareService& share_;
    const platform::Clock& clock_;
    Boutique shop_;
    std::vector<Produit> products_;
    std::vector<SocialPromotion> promotions_;
    std::vector<SocialContentTemplate> templates_;
};
