/*
 * Maps styles to stored ids and back by position in SiteWebBoutiqueKeys::themeStyles, so that list
 * and the enum must keep one order. The style lists are built on first call and then shared by
 * reference.
 */
#include "storefront/storefront_style.h"

#include "session/site_web_boutique_keys.h"

namespace StorefrontStyles {

const QList<StorefrontStyle>& all() {
    static const QList<StorefrontStyle> styles = [] {
        QList<StorefrontStyle> out;
        for (int i = 0; i < SiteWebBoutiqueKeys::themeStyles.size(); ++i) out << StorefrontStyle(i);
        return out;
    }();
    return styles;
}

// A value outside the list gives themeParDefaut instead of reading past the end.
QString id(StorefrontStyle style) { return SiteWebBoutiqueKeys::themeStyles.value(int(style), SiteWebBoutiqueKeys::themeParDefaut); }

StorefrontStyle fromId(const QString& text) {
    const int i = SiteWebBoutiqueKeys::themeStyles.indexOf(text.trimmed().toLower());
    // indexOf gives -1 for unknown or empty text, which must not be cast to a style.
    return i < 0 ? StorefrontStyle::aurora : StorefrontStyle(i);
}

const QList<StorefrontStyle>& featured() {
    using S = StorefrontStyle;
    static const QList<StorefrontStyle> styles{S::aurora, S::boutique, S::bloom,   S::cosmika, S::mode,         S::hyper, S::helix,
                                               S::electro, S::maximize, S::stride, S::nitec,  S::nova,         S::bolt,  S::prism,
                                               S::pulse,  S::orbit,    S::nexus,  S::academy, S::archive, S::independance, S::lumen};
    return styles;
}

bool isFeatured(StorefrontStyle style) { return featured().contains(style); }

}  // namespace StorefrontStyles
