/*
 * Turns a theme style id into recommended hero and story image sizes, and those sizes into short
 * labels. forThemeStyle resolves the id to a style, treats electro apart and otherwise picks the
 * numbers by the style's hero variant. The label methods then format whatever the guide's fields
 * hold.
 */
#include "storefront/storefront_banner_size_guide.h"

#include "storefront/storefront_style_spec.h"

#include <cmath>

namespace {

// Fills in the shared story size of 1200 × 520, a ratio of about 2.31; electro overwrites it
// afterwards.
StorefrontBannerSizeGuide bannerGuide(int w, int h, double ratio, bool used) {
    StorefrontBannerSizeGuide g;
    g.heroWidth = w;
    g.heroHeight = h;
    g.heroRatio = ratio;
    g.heroUsed = used;
    g.storyWidth = 1200;
    g.storyHeight = 520;
    g.storyRatio = 1200.0 / 520.0;
    return g;
}

// A style missing from this list counts as showing its hero image.
bool bannerHeroUnused(StorefrontStyle s) {
    using S = StorefrontStyle;
    switch (s) {
    case S::trail: case S::helix: case S::maximize: case S::stride: case S::nitec: case S::nova: case S::bolt:
    case S::prism: case S::pulse: case S::orbit: case S::nexus: case S::academy: case S::archive: return true;
    default: return false;
    }
}

QString bannerSizeLabel(int w, int h) { return QStringLiteral("%1 \u00D7 %2 px").arg(w).arg(h); }

}  // namespace

StorefrontBannerSizeGuide StorefrontBannerSizeGuide::forThemeStyle(const QString& themeStyleId) {
    const StorefrontStyle style = StorefrontStyles::fromId(themeStyleId);
    if (style == StorefrontStyle::electro) {
        StorefrontBannerSizeGuide g = bannerGuide(1920, 400, 4.8, true);
        g.storyWidth = 1200;
        g.storyHeight = 300;
        g.storyRatio = 4.0;
        return g;
    }
    // A style that shows no hero still gets its variant's size; only heroUsed tells the two cases
    // apart.
    const bool used = !bannerHeroUnused(style);
    using V = StorefrontHeroVariant;
    switch (StorefrontStyleSpec::forStyle(style).heroVariant) {
    case V::soft:
    case V::editorial: return bannerGuide(1200, 900, 4.0 / 3.0, used);
    case V::blocks: return bannerGuide(1000, 1000, 1.0, used);
    case V::fiore:
    case V::bloom:
    case V::petal:
    case V::lumen: return bannerGuide(1600, 900, 16.0 / 9.0, used);
    // The wide hero crops like the size it recommends.
    default: return bannerGuide(1920, 600, 1920.0 / 600.0, used);
    }
}

QString StorefrontBannerSizeGuide::heroSizeLabel() const { return bannerSizeLabel(heroWidth, heroHeight); }
QString StorefrontBannerSizeGuide::heroRatioLabel() const { return ratioLabel(heroRatio); }
QString StorefrontBannerSizeGuide::storySizeLabel() const { return bannerSizeLabel(storyWidth, storyHeight); }
QString StorefrontBannerSizeGuide::storyRatioLabel() const { return ratioLabel(storyRatio); }

QString StorefrontBannerSizeGuide::ratioLabel(double x) {
    struct Candidate {
        const char* label;
        double reference;
        double tolerance;
    };
    // The 21:9 and 16:7 ranges overlap, so the nearest reference decides: 1200/520 is about 0.026
    // from 21:9 but exactly 16:7's reference, and is labelled "16:7".
    static const Candidate candidates[] = {{"21:9", 7.0 / 3.0, 0.08}, {"16:9", 16.0 / 9.0, 0.08}, {"24:5", 4.8, 0.08},
                                           {"4:1", 4.0, 0.08},        {"4:3", 4.0 / 3.0, 0.08},   {"1:1", 1.0, 0.05},
                                           {"16:7", 1200.0 / 520.0, 0.08}};
    const Candidate* best = nullptr;
    double bestDistance = 0;
    for (const Candidate& c : candidates) {
        const double d = std::abs(x - c.reference);
        if ((d < c.tolerance || d == 0) && (!best || d < bestDistance)) {
            best = &c;
            bestDistance = d;
        }
    }
    if (best) return QString::fromLatin1(best->label);
    // No name is near enough: 1920/600 gives "3.2:1", and 3.0 loses its ".0" to give "3:1".
    QString text = QString::number(x, 'f', 1);
    if (text.endsWith(QStringLiteral(".0"))) text.chop(2);
    return text + QStringLiteral(":1");
}
