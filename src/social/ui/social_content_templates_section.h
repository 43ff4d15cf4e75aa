#pragma once

#include "catalogue/produit.h"
#include "sale/social_promotion.h"
#include "session/boutique.h"
#include "social/ui/social_routes.h"

#include <QWidget>

#include <memory>
#include <vector>

class SocialContentTemplatesSectionState;
class SocialTemplateEditorSheet;
class ToastCenter;

// The post templates for the shop's kind of business, each opened in an editor that fills it with a product or a promotion.
class SocialContentTemplatesSection : public QWidget {
    Q_OBJECT
public:
    SocialContentTemplatesSection(SocialUiSources sources, Boutique shop, std::vector<Produit> publishedProducts, std::vector<SocialPromotion> promotions, QWidget* parent = nullptr);
    explicit SocialContentTemplatesSection(std::unique_ptr<SocialContentTemplatesSectionState> state, QWidget* parent = nullptr);
    ~SocialContentTemplatesSection() override;
    const SocialContentTemplatesSectionState& state() const { return *state_; }
    // The editor of the template at this index, over this section's window.
    SocialTemplateEditorSheet* openEditor(int index);

private:
    std::unique_ptr<SocialContentTemplatesSectionState> state_;
};
