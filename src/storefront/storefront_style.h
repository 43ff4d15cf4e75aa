#pragma once

#include <QList>
#include <QString>

// The 37 looks a storefront can take. A style's id is the stored "theme_style"; the values follow
// the order of the settings records' list of theme ids (SiteWebBoutiqueKeys::themeStyles), so a
// value's index is its id's place there.
enum class StorefrontStyle {
    aurora, boutique, marche, studio, bazaar, velours, prestige, impulse, craft, sense, pebble,
    export_,  // "export": a keyword of the language
    fleuriste, fiore, bloom, petal, cosmika, discover, cafe, mode, trail, hyper, helix, electro, maximize,
    stride, nitec, nova, bolt, prism, pulse, orbit, nexus, academy, archive, independance, lumen
};

// How a style draws its header, its hero block and its product cards; never stored.
enum class StorefrontHeaderVariant {
    classic, minimal, editorial, dark, centered, luxe, marketplace, fiore, bloom, petal, cosmika, discover, trail,
    hyper, helix, electro, maximize, nova, bolt, prism, pulse, orbit, nexus, academy, archive, independance, lumen
};
enum class StorefrontHeroVariant {
    soft, editorial, blocks, fullDark, banner, hero, marketplace, fiore, bloom, petal, cosmika, discover, trail,
    hyper, helix, electro, maximize, nova, bolt, prism, pulse, orbit, nexus, academy, archive, independance, lumen
};
enum class StorefrontCardVariant { card, frame, pill, dark, dense, luxe, minimal };

namespace StorefrontStyles {
// Every style in catalogue order.
const QList<StorefrontStyle>& all();
QString id(StorefrontStyle style);
// The stored text trimmed and lower-cased, the style of that id; aurora for anything else.
StorefrontStyle fromId(const QString& text);
// The styles the theme picker lists before "more", in catalogue order.
const QList<StorefrontStyle>& featured();
bool isFeatured(StorefrontStyle style);
}  // namespace StorefrontStyles
