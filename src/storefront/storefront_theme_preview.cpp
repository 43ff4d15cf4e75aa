/*
 * Draws a small schematic of a storefront as a list of rectangles and circles, with no painting of
 * its own. shapes() lays down the background, then the header, the hero block and the product grid
 * from top to bottom, appending to one PreviewOut, so later shapes lie over earlier ones.
 * headerHeight() fixes where the body begins, and the height returned by previewHero fixes where
 * the grid begins. Colours come partly from the style's record and partly from constants tied to a
 * header or hero variant.
 */
#include "storefront/storefront_theme_preview.h"

#include <algorithm>

namespace {

using PreviewH = StorefrontHeaderVariant;
using PreviewR = StorefrontHeroVariant;
using PreviewShape = StorefrontPreviewShape;

// fromRgb ignores the top byte, so six-digit constants such as 0x0E0E0E come out opaque.
QColor previewRgb(QRgb rgb) { return QColor::fromRgb(rgb); }

// Scales the alpha the colour already has instead of replacing it, so calls multiply: a grid line
// at 0.5 taken at 0.25 ends at 0.125.
QColor previewAlpha(QColor c, double share) {
    c.setAlphaF(float(c.alphaF() * share));
    return c;
}

struct PreviewOut {
    QList<PreviewShape> shapes;
    void rect(const QString& role, const QRectF& r, const QColor& fill, double radius = 0, const QColor& border = {}) {
        // The radius is held to half the shorter side, the most a rounded end can use: the 28 by
        // 12 pill asks for 8 and gets 6.
        shapes.append({PreviewShape::Kind::rect, role, r, fill, border, std::min(radius, std::min(r.width(), r.height()) / 2)});
    }
    void circle(const QString& role, const QRectF& r, const QColor& fill) {
        shapes.append({PreviewShape::Kind::circle, role, r, fill, {}, r.width() / 2});
    }
};

// Names the headers whose logo row starts at the left; a variant not named here is centred and
// gets no menu or search bar.
bool previewCentredHeader(PreviewH v) {
    switch (v) {
    case PreviewH::minimal: case PreviewH::classic: case PreviewH::centered: case PreviewH::dark:
    case PreviewH::marketplace: case PreviewH::independance: case PreviewH::lumen: return false;
    default: return true;
    }
}

// The order decides: fixed variant colours come first, then the modern styles, then the dark
// header, and the record's own headerBackground only for what remains.
QColor previewHeaderBackground(const StorefrontStyleSpec& s) {
    const bool modern = isModernStorefrontStyle(s.style);
    switch (s.headerVariant) {
    case PreviewH::cosmika: case PreviewH::hyper: case PreviewH::helix: case PreviewH::discover:
    case PreviewH::maximize: case PreviewH::independance: case PreviewH::lumen: return Qt::white;
    case PreviewH::electro: return previewRgb(0x0E0E0E);
    default: break;
    }
    if (modern) {
        const StorefrontStyle st = s.style;
        // Only these two modern styles have a dark page, so their header blends into it; the other
        // three get white.
        if (st == StorefrontStyle::nova || st == StorefrontStyle::pulse) return ModernUiTokens::of(st).pageBackground;
        return Qt::white;
    }
    if (s.headerVariant == PreviewH::dark) return previewRgb(0x111111);
    return s.headerBackground;
}

// The coloured band on top of some headers; invalid when the header has none.
QColor previewHeaderBand(const StorefrontStyleSpec& s, const QColor& accent) {
    // Comes before the variants, so a modern style's band follows the shop's accent, while several
    // bands below are fixed and ignore it.
    if (isModernStorefrontStyle(s.style)) return accent;
    switch (s.headerVariant) {
    case PreviewH::marketplace: case PreviewH::electro: return accent;
    case PreviewH::independance: return previewRgb(0x0A5C34);
    case PreviewH::cosmika: return Qt::black;
    case PreviewH::hyper: return previewRgb(0x1E3A5F);
    case PreviewH::helix: return previewRgb(0xD4F27A);
    case PreviewH::maximize: return previewRgb(0x1E3A8A);
    default: return {};
    }
}

void previewHeader(PreviewOut& out, const StorefrontStyleSpec& s, const QColor& accent, double width) {
    const double h = StorefrontThemePreview::headerHeight(s);
    out.rect(QStringLiteral("header"), QRectF(0, 0, width, h), previewHeaderBackground(s));
    const QColor ink = s.headerVariant == PreviewH::dark || s.isDark ? previewAlpha(Qt::white, 0.9) : s.textColor;
    const double left = 6, right = width - 6;
    double top = 0;
    if (const QColor band = previewHeaderBand(s, accent); band.isValid()) {
        out.rect(QStringLiteral("band"), QRectF(left, 0, right - left, 6), band);
        top = 6;
    }
    // Centres the row in the space under the band: with height 28 and a band of 6, mid is 17 and
    // the logo spans 13 to 21.
    const double mid = top + (h - top) / 2;
    // Logo 8, gap 4, name 30. These must match the sizes drawn below, or the centred row sits off
    // the middle.
    const double rowWidth = 8 + 4 + 30;
    const double x = previewCentredHeader(s.headerVariant) ? (width - rowWidth) / 2 : left;
    out.circle(QStringLiteral("logo"), QRectF(x, mid - 4, 8, 8), accent);
    out.rect(QStringLiteral("name"), QRectF(x + 12, mid - 2, 30, 4), ink);
    if (previewCentredHeader(s.headerVariant)) return;
    if (s.headerVariant == PreviewH::marketplace)
        out.rect(QStringLiteral("search"), QRectF(right - 40, mid - 3, 40, 6), accent, 2);
    else
        out.rect(QStringLiteral("menu"), QRectF(right - 18, mid - 1.5, 18, 3), previewAlpha(ink, 0.6));
}

// Chooses heroes with text on the left and a picture or circle on the right. Variants that
// previewHero returns early for never get this far.
bool previewSplitHero(PreviewR v) {
    switch (v) {
    case PreviewR::blocks: case PreviewR::soft: case PreviewR::fiore: case PreviewR::bloom: case PreviewR::petal:
    case PreviewR::cosmika: case PreviewR::hyper: case PreviewR::discover: case PreviewR::marketplace: return true;
    default: return false;
    }
}

// Lays the hero block out from the top of the body; gives the height it takes with its margin.
double previewHero(PreviewOut& out, const StorefrontStyleSpec& s, const QColor& accent, const QRectF& body) {
    // Only zero or not matters; the real radius would be too large at this scale.
    const double corner = s.heroRadius != 0 ? 6 : 0;
    const double x0 = body.left(), y0 = body.top(), w = body.width();
    if (s.heroVariant == PreviewR::trail) {
        for (int i = 0; i < 3; ++i) out.rect(QStringLiteral("category"), QRectF(x0 + i * 17, y0, 14, 14), previewRgb(0xF2F2F2));
        return 14 + 4;
    }
    if (s.heroVariant == PreviewR::independance) {
        const QRectF block(x0, y0, w, 42);
        out.rect(QStringLiteral("hero"), block, previewRgb(0xEEECE6), 6);
        const double widths[] = {36, 32, 40};
        const QRgb colours[] = {0xC8102E, 0xD4A017, 0x1F7A45};
        // Three stripes of 4 with two gaps of 3 make 18, so in the 42 high block they start 12
        // below its top, and each next one 7 lower.
        const double top = block.center().y() - (3 * 4 + 2 * 3) / 2.0;
        for (int i = 0; i < 3; ++i)
            out.rect(QStringLiteral("stripe"), QRectF(x0 + 8, top + i * 7, widths[i], 4), previewRgb(colours[i]));
        out.rect(QStringLiteral("pill"), QRectF(block.right() - 8 - 28, block.center().y() - 6, 28, 12), previewRgb(0x0A5C34), 8);
        return 42 + 4;
    }
    if (s.heroVariant == PreviewR::nexus || s.heroVariant == PreviewR::academy || s.heroVariant == PreviewR::archive) {
        const QRectF block(x0, y0, w, 38);
        out.rect(QStringLiteral("hero"), block, s.softSurface, corner);
        // Dot 10, gap 3, bar 4, gap 3, bar 3: 23 in all, hence the offsets 13 and 20 below.
        const double top = block.center().y() - (10 + 3 + 4 + 3 + 3) / 2.0, cx = block.center().x();
        out.circle(QStringLiteral("heroDot"), QRectF(cx - 5, top, 10, 10), accent);
        out.rect(QStringLiteral("heroBar"), QRectF(cx - 24, top + 13, 48, 4), previewAlpha(s.textColor, 0.85));
        out.rect(QStringLiteral("heroBar"), QRectF(cx - 18, top + 20, 36, 3), previewAlpha(s.mutedText, 0.5));
        return 38 + 4;
    }
    const bool darkBlock = s.heroVariant == PreviewR::fullDark || s.heroVariant == PreviewR::hero;
    const QColor fill = s.heroVariant == PreviewR::fullDark ? previewRgb(0x1A1A1A)
                        : s.heroVariant == PreviewR::hero   ? previewRgb(0x0B0907)
                                                            : s.softSurface;
    const QColor ink = darkBlock ? QColor(Qt::white) : s.textColor;
    const double h = s.heroVariant == PreviewR::banner ? 14 : s.heroVariant == PreviewR::marketplace ? 38 : 34;
    const QRectF block(x0, y0, w, h);
    out.rect(QStringLiteral("hero"), block, fill, corner);
    if (previewSplitHero(s.heroVariant)) {
        const double pad = 6;
        double x = block.left() + pad;
        const double innerRight = block.right() - pad;
        if (s.heroVariant == PreviewR::marketplace) {
            out.rect(QStringLiteral("sideMenu"), QRectF(block.left(), block.top(), 18, h), previewRgb(0x2B2B2B), corner);
            x = block.left() + 18 + 4;
        }
        // Room shared by text and picture once the gap of 6 between them is taken off. Example for
        // a body from 6 to 154: x is 12, innerRight 148, free 130; the text gets 78 and ends at
        // 90, and the picture runs from 96 to 148.
        const double free = innerRight - x - 6;
        double textWidth = free;
        if (s.heroVariant == PreviewR::blocks) {
            textWidth = free - 24;
            out.circle(QStringLiteral("heroCircle"), QRectF(innerRight - 24, block.center().y() - 12, 24, 24), previewAlpha(accent, 0.3));
        } else {
            textWidth = free * 3 / 5;
            const QRectF picture(x + textWidth + 6, block.top() + 4, free - textWidth, h - 8);
            out.rect(QStringLiteral("heroPicture"), picture, previewAlpha(accent, 0.25), 4);
        }
        const double top = block.center().y() - (4 + 3 + 3 + 3 + 6) / 2.0;
        // On a very narrow preview the text width would turn negative, so it stops at zero.
        out.rect(QStringLiteral("heroBar"), QRectF(x, top, std::max(0.0, textWidth), 4), ink);
        out.rect(QStringLiteral("heroBar"), QRectF(x, top + 7, 30, 3), previewAlpha(ink, 0.6));
        out.rect(QStringLiteral("heroButton"), QRectF(x, top + 13, 24, 6), accent, s.cardRadius != 0 ? 3 : 0);
    } else {
        const double cx = block.center().x();
        if (s.heroVariant == PreviewR::banner) {
            out.rect(QStringLiteral("heroBar"), QRectF(cx - 25, block.center().y() - 2, 50, 4), ink);
        } else {
            // The same centring for a stack of 17: in a block of 34 it starts 8.5 below the top.
            const double top = block.center().y() - (4 + 3 + 2 + 3 + 5) / 2.0;
            out.rect(QStringLiteral("heroBar"), QRectF(cx - 25, top, 50, 4), ink);
            out.rect(QStringLiteral("heroBar"), QRectF(cx - 20, top + 7, 40, 2), previewAlpha(ink, 0.6));
            out.rect(QStringLiteral("heroButton"), QRectF(cx - 10, top + 12, 20, 5), accent);
        }
    }
    return h;
}

void previewGrid(PreviewOut& out, const StorefrontStyleSpec& s, const QColor& accent, const QRectF& area) {
    const int columns = s.isDense ? 4 : 3;
    // Two full rows in either case, 8 tiles in 4 columns or 6 in 3.
    const int tiles = s.isDense ? 8 : 6;
    const double gap = 3;
    const double tileW = std::max(0.0, (area.width() - gap * (columns - 1)) / columns);
    // The height follows from the width alone, and the area's height is not consulted: an area 148
    // wide gives tiles about 47.3 by 60.7, however tall the preview is.
    const double tileH = tileW / 0.78;
    const double corner = s.cardRadius != 0 ? 4 : 0;
    // Light styles get white tiles whatever their surface colour; only dark ones read the palette.
    const QColor fill = s.isDark ? s.surface : QColor(Qt::white);
    const QColor border = s.isDark ? s.borderColor : previewAlpha(Qt::black, 0.06);
    const QColor line = s.isDark ? previewAlpha(Qt::white, 0.6) : previewAlpha(s.mutedText, 0.5);
    for (int i = 0; i < tiles; ++i) {
        const QRectF tile(area.left() + (i % columns) * (tileW + gap), area.top() + (i / columns) * (tileH + gap), tileW, tileH);
        out.rect(QStringLiteral("tile"), tile, fill, corner, border);
        const QRectF inner = tile.adjusted(2, 2, -2, -2);
        // Keeps 8 free under the picture: gap, name line, gap and price line, 2 each. The price
        // therefore sits 6 below the picture.
        const double pictureH = std::max(0.0, inner.height() - 2 - 2 - 2 - 2);
        out.rect(QStringLiteral("tilePicture"), QRectF(inner.left(), inner.top(), inner.width(), pictureH), previewAlpha(line, 0.25), corner);
        out.rect(QStringLiteral("tileName"), QRectF(inner.left(), inner.top() + pictureH + 2, inner.width(), 2), line);
        out.rect(QStringLiteral("tilePrice"), QRectF(inner.left(), inner.top() + pictureH + 6, 14, 2), accent);
    }
}

}  // namespace

namespace StorefrontThemePreview {

// Used both to draw the header and to place the body, so the two cannot drift apart. Each header
// with a coloured band is at least 26 high, which leaves 20 or more under the band for the logo
// row.
double headerHeight(const StorefrontStyleSpec& s) {
    if (s.headerVariant == PreviewH::marketplace || s.headerVariant == PreviewH::independance) return 28;
    if (isModernStorefrontStyle(s.style)) return 26;
    switch (s.headerVariant) {
    case PreviewH::cosmika: case PreviewH::hyper: case PreviewH::helix: case PreviewH::electro: case PreviewH::maximize:
    case PreviewH::lumen: return 26;
    case PreviewH::discover: return 24;
    default: return 22;
    }
}

QList<StorefrontPreviewShape> shapes(const StorefrontStyleSpec& spec, const QColor& accent, const QSizeF& size) {
    PreviewOut out;
    out.rect(QStringLiteral("background"), QRectF(QPointF(0, 0), size), spec.previewBackground);
    previewHeader(out, spec, accent, size.width());
    // A margin of 6 on all sides below the header. Aurora at 160 by 200 has a 22 high header, so
    // its body starts at 28 and is 148 wide.
    const QRectF body = QRectF(0, headerHeight(spec), size.width(), size.height() - headerHeight(spec)).adjusted(6, 6, -6, -6);
    const double heroTaken = previewHero(out, spec, accent, body);
    // The hero must be laid out first, since its height depends on the variant. Aurora's takes 34,
    // so its grid starts at 28 + 34 + 6 = 68.
    previewGrid(out, spec, accent, body.adjusted(0, heroTaken + 6, 0, 0));
    return out.shapes;
}

}  // namespace StorefrontThemePreview
