/*
 * Decides whether a storefront offers the gift composer from the shop's type, the stored choice
 * and the theme, in that mix of precedence.
 */
#include "session/storefront_gift_composer.h"

#include "session/boutique.h"
#include "session/site_web_boutique_keys.h"

bool isStorefrontFloristGiftType(const std::optional<QString>& typeActivite) {
    const QString t = typeActivite.value_or(QString()).trimmed();
    return t == BoutiqueTypes::label(BoutiqueType::fleuristeJardinerie) || t == BoutiqueTypes::label(BoutiqueType::boutiqueCadeaux);
}

bool storefrontComposerCadeauEnabled(const std::optional<QString>& typeActivite, const docdb::Value& stored,
                                     const QString& themeStyle) {
    if (stored.isBool() && stored.toBool()) return true;
    if (isStorefrontFloristGiftType(typeActivite)) return true;
    // A stored true has already returned, so a bool here is false; a missing or non-bool value
    // falls through to the theme.
    if (stored.isBool()) return false;
    return SiteWebBoutiqueKeys::floralThemes.contains(themeStyle.trimmed().toLower());
}
