#pragma once

#include "storefront/storefront_style_spec.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// One piece of a style's miniature storefront: a filled (and maybe bordered) rounded rectangle
// or circle, named by what it stands for ("header", "band", "hero", "tile", ...).
struct StorefrontPreviewShape {
    enum class Kind { rect, circle };
    Kind kind = Kind::rect;
    QString role;
    QRectF rect;
    QColor fill;
    QColor border;  // invalid: none
    double radius = 0;
};

// The schematic preview of a style in the shop's accent, as shapes in painting order: the page,
// the header strip, the hero block and the product grid. Widgets only paint what this lays out.
namespace StorefrontThemePreview {
QList<StorefrontPreviewShape> shapes(const StorefrontStyleSpec& spec, const QColor& accent, const QSizeF& size);
// The header strip's height for a style.
double headerHeight(const StorefrontStyleSpec& spec);
}  // namespace StorefrontThemePreview
