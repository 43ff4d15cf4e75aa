// The schematic previews: tiles per density, the headers and heroes styles share, the modern
// and dark header fills, all in the accent given.
#include "storefront/storefront_theme_preview.h"

#include <gtest/gtest.h>

namespace {

// The canvas is always 300 by 240, and the heights and counts expected below hold for that size.
// Tests that look at the accent itself pass their own.
QList<StorefrontPreviewShape> previewOf(StorefrontStyle style, QColor accent = QColor(0x1D, 0x4E, 0xD8)) {
    return StorefrontThemePreview::shapes(StorefrontStyleSpec::forStyle(style), accent, QSizeF(300, 240));
}

// Keeps the drawing order and returns an empty list when no shape has the role, so check the size
// before taking [0].
QList<StorefrontPreviewShape> withRole(const QList<StorefrontPreviewShape>& shapes, const QString& role) {
    QList<StorefrontPreviewShape> out;
    for (const auto& s : shapes)
        if (s.role == role) out << s;
    return out;
}

// Counts the distinct left edges. They are compared as exact doubles, so tiles of one column must
// come out with the very same x: eight tiles over four edges make four columns.
int columnsOf(const QList<StorefrontPreviewShape>& tiles) {
    QList<double> lefts;
    for (const auto& t : tiles)
        if (!lefts.contains(t.rect.left())) lefts << t.rect.left();
    return int(lefts.size());
}

// The header and hero shapes without their colours' dependence on the style's own palette.
QStringList headerAndHero(const QList<StorefrontPreviewShape>& shapes) {
    QStringList out;
    // The prefix test also drops the parts of a tile, such as tilePrice. What remains is written
    // as role, position and size without the fill, so two styles with different colours can still
    // compare equal.
    for (const auto& s : shapes)
        if (s.role != "tile" && !s.role.startsWith("tile") && s.role != "background")
            out << QStringLiteral("%1 %2,%3 %4x%5").arg(s.role).arg(s.rect.x()).arg(s.rect.y()).arg(s.rect.width()).arg(s.rect.height());
    return out;
}

}  // namespace

TEST(StorefrontThemePreview, DenseStylesDrawEightTilesInFourColumns) {
    for (const auto& spec : StorefrontStyleSpec::catalogue()) {
        SCOPED_TRACE(spec.id().toStdString());
        const auto tiles = withRole(previewOf(spec.style), "tile");
        // The enumerator is export_ because export is a C++ keyword. Both groups fill two rows: 8
        // tiles over 4 columns, or 6 over 3.
        const bool dense = spec.style == StorefrontStyle::bazaar || spec.style == StorefrontStyle::export_;
        EXPECT_EQ(tiles.size(), dense ? 8 : 6);
        EXPECT_EQ(columnsOf(tiles), dense ? 4 : 3);
    }
}

TEST(StorefrontThemePreview, StrideAndNitecBorrowTheirHeadersAndHeroes) {
    // Both previews use the same canvas and accent, so a difference in the lists below can only
    // come from the style.
    const auto stride = previewOf(StorefrontStyle::stride), helix = previewOf(StorefrontStyle::helix);
    EXPECT_EQ(headerAndHero(stride), headerAndHero(helix));
    ASSERT_EQ(withRole(stride, "band").size(), 1);
    // The fills are checked one by one because headerAndHero() leaves them out.
    EXPECT_EQ(withRole(stride, "band")[0].fill, QColor(0xD4, 0xF2, 0x7A));
    EXPECT_EQ(withRole(stride, "header")[0].fill, QColor(Qt::white));

    const auto nitec = previewOf(StorefrontStyle::nitec), maximize = previewOf(StorefrontStyle::maximize);
    EXPECT_EQ(headerAndHero(nitec), headerAndHero(maximize));
    EXPECT_EQ(withRole(nitec, "band")[0].fill, QColor(0x1E, 0x3A, 0x8A));
}

TEST(StorefrontThemePreview, HeaderFillsAndHeights) {
    const struct {
        StorefrontStyle style;
        // Written without alpha; QColor::fromRgb() below ignores that part and makes the colour
        // opaque, so 0xFFFFFF compares equal to an opaque white fill.
        QRgb header;
        double height;
        bool band;
    } cases[] = {{StorefrontStyle::aurora, 0xFFFFFF, 22, false},  {StorefrontStyle::studio, 0x111111, 22, false},
                 {StorefrontStyle::nova, 0x07080D, 26, true},     {StorefrontStyle::pulse, 0x111111, 26, true},
                 {StorefrontStyle::bolt, 0xFFFFFF, 26, true},      {StorefrontStyle::electro, 0x0E0E0E, 26, true},
                 {StorefrontStyle::export_, 0x2B2B2B, 28, true},   {StorefrontStyle::independance, 0xFFFFFF, 28, true},
                 {StorefrontStyle::discover, 0xFFFFFF, 24, false}, {StorefrontStyle::boutique, 0x1A1A1A, 22, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(StorefrontStyles::id(c.style).toStdString());
        const auto shapes = previewOf(c.style);
        const auto header = withRole(shapes, "header");
        // Guards the [0] reads below. A failure here leaves the whole test, so the styles further
        // down the table are not tried in that run.
        ASSERT_EQ(header.size(), 1);
        EXPECT_EQ(header[0].fill, QColor::fromRgb(c.header));
        EXPECT_EQ(header[0].rect.height(), c.height);
        // A style has one band or none: nova expects 1 and aurora 0.
        EXPECT_EQ(withRole(shapes, "band").size(), c.band ? 1 : 0);
    }
}

TEST(StorefrontThemePreview, AccentColoursTheLogoButtonsAndPrices) {
    // Differs from the default of previewOf(), so a shape that ignored the accent passed in would
    // not match.
    const QColor accent(0xC8, 0x10, 0x2E);
    const auto shapes = previewOf(StorefrontStyle::aurora, accent);
    EXPECT_EQ(withRole(shapes, "logo")[0].fill, accent);
    EXPECT_EQ(withRole(shapes, "heroButton")[0].fill, accent);
    for (const auto& price : withRole(shapes, "tilePrice")) EXPECT_EQ(price.fill, accent);
    // Left-aligned headers end in a menu bar, the centred ones do not; marketplace has its search.
    EXPECT_EQ(withRole(shapes, "menu").size(), 1);
    // From here on only the number of shapes matters, so the default accent will do: one menu for
    // sense, none for boutique, one search field for export_, three categories for trail and three
    // stripes for independance.
    EXPECT_EQ(withRole(previewOf(StorefrontStyle::sense), "menu").size(), 1);
    EXPECT_EQ(withRole(previewOf(StorefrontStyle::boutique), "menu").size(), 0);
    EXPECT_EQ(withRole(previewOf(StorefrontStyle::export_), "search").size(), 1);
    EXPECT_EQ(withRole(previewOf(StorefrontStyle::trail), "category").size(), 3);
    EXPECT_EQ(withRole(previewOf(StorefrontStyle::independance), "stripe").size(), 3);
}
