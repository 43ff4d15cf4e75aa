#pragma once

#include "catalogue/produit.h"
#include "sale/social_promotion.h"
#include "session/boutique.h"
#include "social/social_content_template.h"

#include <QString>

#include <optional>
#include <vector>

class SocialPresenceService;

// The eight post templates and their captions, filled with the shop, a product and a promotion.
namespace SocialContentTemplateService {

// Every template, in the catalogue's order.
const std::vector<SocialContentTemplate>& catalogue();
// The shop's templates: the five universal ones and those of its kind, in the catalogue's order.
std::vector<SocialContentTemplate> forBoutique(const Boutique& boutique);
// The template of this id among the given ones; none when absent.
std::optional<SocialContentTemplate> find(const std::vector<SocialContentTemplate>& templates, const QString& id);
// The body filled: @shop, @url, @phone, @product and @price (the default texts without a
// product), @promo and @code (empty without a promotion).
QString buildCaption(const SocialPresenceService& presence, const Boutique& boutique, const std::optional<Produit>& produit,
                     const std::optional<SocialPromotion>& promotion, const SocialContentTemplate& contentTemplate);

}  // namespace SocialContentTemplateService
