/*
 * Holds the fixed list of post templates as translation keys and turns a chosen one into caption
 * text. The list is first narrowed to the shop's type, then an entry is picked by its id, and its
 * body is filled with values taken from the shop, a product and a promotion. The list is the sole
 * state here, so the other functions depend on nothing but their arguments and the current
 * translations.
 */
#include "social/social_content_template_service.h"

#include "foundation/app_translations.h"
#include "social/social_presence_service.h"
#include "social/social_share_service.h"

#include <algorithm>

namespace SocialContentTemplateService {

// The list is a function-local static, built on the first call and kept until the program ends, so
// callers may hold the reference.
const std::vector<SocialContentTemplate>& catalogue() {
    using T = BoutiqueType;
    // An empty type list marks a template as universal. The ids are matched as plain text by the
    // weekly calendar's rules, so renaming one here without changing it there drops that rule from
    // the plan.
    static const std::vector<SocialContentTemplate> all{
        {QStringLiteral("nouveaute"), trKey("social_template_nouveaute_title"), trKey("social_template_nouveaute_body"), {}, true},
        {QStringLiteral("promo"), trKey("social_template_promo_title"), trKey("social_template_promo_body"), {}, false},
        {QStringLiteral("menu_du_jour"), trKey("social_template_menu_title"), trKey("social_template_menu_body"),
         {T::restauration, T::cafeBar, T::boulangeriePatisserie}, false},
        {QStringLiteral("collection_mode"), trKey("social_template_mode_title"), trKey("social_template_mode_body"),
         {T::boutiqueVetementsMode}, false},
        {QStringLiteral("soin_beaute"), trKey("social_template_beaute_title"), trKey("social_template_beaute_body"),
         {T::salonCoiffureEsthetique}, false},
        {QStringLiteral("bio_link"), trKey("social_template_bio_title"), trKey("social_template_bio_body"), {}, false},
        {QStringLiteral("catalogue"), trKey("social_template_catalog_title"), trKey("social_template_catalog_body"), {}, false},
        {QStringLiteral("stock_limite"), trKey("social_template_stock_title"), trKey("social_template_stock_body"), {}, true},
    };
    return all;
}

std::vector<SocialContentTemplate> forBoutique(const Boutique& boutique) {
    const std::optional<BoutiqueType> type = boutique.boutiqueType();
    std::vector<SocialContentTemplate> out;
    for (const SocialContentTemplate& t : catalogue()) {
        const bool forAll = t.boutiqueTypes.empty();
        // The type is tested before it is read, so a shop without one gets just the universal
        // templates. A cafeBar shop gets six: the five universal ones and "menu_du_jour".
        const bool forKind = type && std::find(t.boutiqueTypes.begin(), t.boutiqueTypes.end(), *type) != t.boutiqueTypes.end();
        if (forAll || forKind) out.push_back(t);
    }
    return out;
}

// The match is returned as a copy, so it stays valid after the vector it came from is gone.
std::optional<SocialContentTemplate> find(const std::vector<SocialContentTemplate>& templates, const QString& id) {
    for (const SocialContentTemplate& t : templates)
        if (t.id == id) return t;
    return std::nullopt;
}

QString buildCaption(const SocialPresenceService& presence, const Boutique& boutique, const std::optional<Produit>& produit,
                     const std::optional<SocialPromotion>& promotion, const SocialContentTemplate& contentTemplate) {
    // The contact number wins, then the shop's plain telephone, then an empty text, so the
    // placeholder gets a value in each case.
    const QString phone = SocialPresenceService::contactPhone(boutique).value_or(boutique.telephone.value_or(QString()));
    // A product whose name is empty takes the default name too, yet its price below still comes
    // from the product itself.
    const QString name = produit && !produit->nom.isEmpty() ? produit->nom : tr(trKey("social_template_default_product"));
    const QString price = produit ? SocialShareService::publicPriceText(boutique, *produit) : tr(QStringLiteral("storefront_price_on_request"));
    return trParams(contentTemplate.bodyKey, {{QStringLiteral("shop"), SocialShareService::shopDisplayName(boutique)},
                                              {QStringLiteral("url"), presence.shopUrl(boutique)},
                                              {QStringLiteral("phone"), phone},
                                              {QStringLiteral("product"), name},
                                              {QStringLiteral("price"), price},
                                              {QStringLiteral("promo"), promotion ? promotion->discountLabel(boutique.devise) : QString()},
                                              {QStringLiteral("code"), promotion ? promotion->code : QString()}});
}

}  // namespace SocialContentTemplateService
