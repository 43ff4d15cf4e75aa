/*
 * Draws a product in three forms, a grid card, a table row and a list entry, each into a rectangle
 * of the caller's painter. Each form saves the painter first and restores it last, so the steps
 * between can change pen, font and brush freely. The card and the list entry take their price
 * texts from priceLines, while the table row chooses its own. The card's frame and badges are
 * pixmaps held in the application-wide QPixmapCache and painted again when it has dropped them.
 * Heights are measured before drawing, so a change to a text's font or gap has to be made in both
 * places.
 */
#include "selling/ui/produit_paint.h"

#include "catalogue/ui/pos_produit_image.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "selling/catalogue_area_rules.h"
#include "selling/ui/painted_text.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

namespace ProduitPaint {
namespace {

const QColor kInk{0x1A, 0x1D, 0x21};
const QColor kCardBorder{0xE8, 0xEA, 0xED};
const QColor kPictureFill{0xF4, 0xF6, 0xF8};
const QColor kTableName{0x1A, 0x20, 0x2C};
const QColor kWholesaleRow{0x38, 0x8E, 0x3C};
const QColor kListGreen{0x4C, 0xAF, 0x50};

QString money(qint64 amount, const QString& devise) { return Money::moneyFormat(docdb::Value(amount), devise, false); }

// The corner radius is half the height up to 20, so a pill 26 high gets 13 and fully round ends.
// Pen, brush and font stay changed afterwards; callers restore the painter or drop it.
void pill(QPainter& p, const QRectF& r, const QColor& fill, const QString& text, int fontPx, int weight, const QColor& ink) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, qMin(20.0, r.height() / 2), qMin(20.0, r.height() / 2));
    p.setFont(PaintedFont::of(fontPx, weight).font());
    p.setPen(ink);
    p.drawText(r, Qt::AlignCenter, text);
}

// Measures at weight 700, the weight the callers pass to pill, so the text fits what is drawn.
// With a minimum of 26 and a side padding of 7, a text 10 wide needs 24 and gets 26, a circle if
// the height is at its minimum too; a text 21 wide gets 35.
QSizeF pillSize(const QString& text, int fontPx, double minSide, double padX, double padY) {
    const QFontMetricsF& fm = PaintedFont::of(fontPx, 700).metrics();
    return {qMax(minSide, fm.horizontalAdvance(text) + 2 * padX), qMax(minSide, fm.height() + 2 * padY)};
}

// The card's shadow, white face, picture band and border, painted once per size and look: a
// screenful of cards then costs one copy each instead of a blur of stacked fills and a stroke.
struct FrameLook {
    QSizeF outer;
    // The card's face relative to the outer rectangle's top left, not to the view, so that equal
    // cards at different places share one frame.
    QRectF rect;
    double pictureHeight;
    double radius;
    bool hovered;
    QRgb border;
    double borderWidth;
    qreal dpr;
    // Whatever paintFrame reads has to be compared here and hashed below; a field left out would
    // let one look be served with another's frame.
    bool operator==(const FrameLook& o) const {
        return outer == o.outer && rect == o.rect && pictureHeight == o.pictureHeight && radius == o.radius &&
               hovered == o.hovered && border == o.border && borderWidth == o.borderWidth && dpr == o.dpr;
    }
};
size_t qHash(const FrameLook& f, size_t seed = 0) {
    return qHashMulti(seed, f.outer.width(), f.outer.height(), f.rect.x(), f.rect.y(), f.rect.width(), f.rect.height(),
                      f.pictureHeight, f.radius, f.hovered, f.border, f.borderWidth, f.dpr);
}

QPixmap paintFrame(const FrameLook& f) {
    // The pixmap is sized in device pixels and then told its ratio, so the drawing below stays in
    // logical units: 180 × 240 at a ratio of 1.5 gives 270 × 360 pixels.
    QPixmap pm((f.outer * f.dpr).toSize());
    pm.setDevicePixelRatio(f.dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF& rect = f.rect;
    Paint::shadow(p, rect, f.radius, QColor::fromRgba(f.hovered ? 0x1A000000 : 0x0D000000), f.hovered ? 6 : 3,
                  f.hovered ? 18 : 10);
    QPainterPath face;
    face.addRoundedRect(rect, f.radius, f.radius);
    p.fillPath(face, Theme::surface);
    // The clip gives the square picture band the face's rounded top corners. It is lifted before
    // the border, whose stroke lies half outside the face and would lose that half.
    p.setClipPath(face);
    p.fillRect(QRectF(rect.left(), rect.top(), rect.width(), f.pictureHeight), kPictureFill);
    p.setClipping(false);
    // Nothing the card draws later reaches its edge, so the border can lie under it.
    p.setPen(QPen(QColor::fromRgba(f.border), f.borderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(rect, f.radius, f.radius);
    return pm;
}

QPixmap frameFor(const FrameLook& look) {
    // The pixmap cache may drop a frame; its key is then stale and the frame painted again.
    static QHash<FrameLook, QPixmapCache::Key> keys;
    QPixmap pm;
    const auto at = keys.constFind(look);
    // A key whose pixmap was dropped fails the find and falls through to painting; the insert
    // below then replaces it under the same look.
    if (at != keys.constEnd() && QPixmapCache::find(*at, &pm)) return pm;
    pm = paintFrame(look);
    // Keeps the table from growing without end while a window is resized, as each new size is a
    // new look. Clearing forgets only the keys: frames still wanted are painted again and get new
    // ones.
    if (keys.size() > 256) keys.clear();
    keys.insert(look, QPixmapCache::insert(pm));
    return pm;
}

// The in-cart count with its soft shadow, painted once per text: the shadow's stacked fills
// would otherwise cost more than the rest of the card.
constexpr double kBadgeMargin = 6;
QPixmap badgeFor(const QString& text, const QSizeF& size, qreal dpr) {
    // The cache is shared by the whole application, so the prefix keeps these keys apart from the
    // units badges. Size and pixel ratio are part of the key because the pixmap is made for
    // exactly those.
    const QString key = QStringLiteral("badge:%1:%2x%3:%4").arg(text).arg(size.width()).arg(size.height()).arg(dpr);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm)) return pm;
    // Room for the shadow on all sides: a pill of 26 × 26 gets a pixmap of 38 × 38 and starts at
    // 6, 6 in it. The card subtracts the same margin when it places the pixmap.
    const QSizeF outer(size.width() + 2 * kBadgeMargin, size.height() + 2 * kBadgeMargin);
    pm = QPixmap((outer * dpr).toSize());
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF badge(kBadgeMargin, kBadgeMargin, size.width(), size.height());
    Paint::shadow(p, badge, size.height() / 2, Theme::alpha(Theme::brand, 0.35), 2, 6);
    pill(p, badge, Theme::brand, text, 12, 700, Theme::onBrand);
    // Painting ends before the cache takes its copy, since QPixmap shares its data and should not
    // be shared while a painter is active on it.
    p.end();
    QPixmapCache::insert(key, pm);
    return pm;
}

// The count of sale units on a dark pill, painted once per count: a catalogue's cards show a
// handful of counts, and the glyph and the text would otherwise be laid out on every card.
QPixmap unitsBadgeFor(int units, qreal dpr) {
    const QString count = QString::number(units);
    const QString key = QStringLiteral("units:%1:%2").arg(count).arg(dpr);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm)) return pm;
    PaintedFont& countFont = PaintedFont::of(11, 600);
    // Left padding 8, glyph 12, gap 4, the count, right padding 8. A count 7 wide makes a badge of
    // 39, and the text starts at 24, the sum of the first three.
    const double w = 8 + 12 + 4 + countFont.metrics().horizontalAdvance(count) + 8;
    pm = QPixmap((QSizeF(w, 22) * dpr).toSize());
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF badge(0, 0, w, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0x9E000000));
    p.drawRoundedRect(badge, 11, 11);
    QFont icon(Theme::iconFamily());
    icon.setPixelSize(12);
    p.setFont(icon);
    p.setPen(Qt::white);
    p.drawText(QRectF(badge.left() + 8, badge.top(), 12, badge.height()), Qt::AlignCenter, Icons::glyph(QStringLiteral("layers")));
    countFont.drawLine(p, QRectF(badge.left() + 24, badge.top(), w - 24, badge.height()), count);
    p.end();
    QPixmapCache::insert(key, pm);
    return pm;
}

// The product's picture from the look's loader; without one the box stays as painted.
void productPicture(QPainter& p, const QRectF& box, const PosProduitImage::Spec& spec, const Look& look) {
    if (look.images) PosProduitImage::paint(p, box, spec, look.onPictureReady, *look.images);
}
}  // namespace

// A product without a positive sale price gets no texts at all, and callers take an empty price as
// the sign to leave out the price lines. Any difference between the unit price and the sale price
// counts as discounted: 900 against 1000 gives 900 as the price and 1000 as the normal one.
PriceLines priceLines(const Produit& produit, const Look& look) {
    PriceLines out;
    if (produit.prixVente <= 0) return out;
    out.price = money(look.unitPrice, look.devise);
    out.discounted = look.unitPrice != produit.prixVente;
    if (out.discounted) out.normal = money(produit.prixVente, look.devise);
    // Both the wholesale price and its threshold must be present, as both are dereferenced; one
    // alone gives no line.
    if (produit.prixGros && produit.seuilGros)
        out.wholesale = AppTranslations::tr(QStringLiteral("wholesale_label")) + QStringLiteral(": ") +
                        money(*produit.prixGros, look.devise) + QLatin1Char(' ') +
                        AppTranslations::tr(QStringLiteral("from_quantity")) + QLatin1Char(' ') +
                        QString::number(*produit.seuilGros);
    return out;
}

// Measures the text block first, gives the picture the height that is left, then draws from back
// to front: the cached frame, the picture, the two badges and the texts.
void card(QPainter& p, const QRectF& outer, const Produit& produit, const Look& look) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool inCart = look.cartQuantity >= 1;
    const double radius = look.wide ? 14 : 12;
    // The margin, wider at the bottom, is room for the shadow. A hovered card moves up by 2, which
    // uses up the top margin but stays inside the outer rectangle.
    QRectF rect = outer.adjusted(2, 2, -2, -6);
    if (look.hovered) rect.translate(0, -2);
    const QColor border = inCart ? QColor::fromRgba(look.hovered ? 0x8C0B8E36 : 0x590B8E36)
                                 : (look.hovered ? QColor::fromRgba(0x400B8E36) : kCardBorder);
    // Text area first: the picture takes what it leaves.
    const double side = look.wide ? 12 : 10;
    const PriceLines prices = priceLines(produit, look);
    PaintedFont& nameFont = PaintedFont::of(look.wide ? 15 : 14, 600);
    PaintedFont& priceFont = PaintedFont::of(look.wide ? 17 : 16, 700);
    PaintedFont& normalFont = PaintedFont::of(look.wide ? 12 : 11, 400, true);
    PaintedFont& wholesaleFont = PaintedFont::of(look.wide ? 11 : 10, 500);
    const double nameLine = nameFont.height() * 1.2;
    // Two name lines are reserved even for a short name, so prices line up across cards of the
    // same size. The price lines added below must match those drawn at the end, or the text would
    // leave the card or a gap would stay under it.
    double textHeight = 6 + 2 * nameLine + (look.wide ? 10 : 8);
    if (!prices.price.isEmpty()) textHeight += priceFont.height();
    if (prices.discounted) textHeight += normalFont.height();
    if (!prices.wholesale.isEmpty()) textHeight += wholesaleFont.height();
    // A card too short for its text gets a picture of height zero, not a negative one.
    const QRectF picture(rect.left(), rect.top(), rect.width(), qMax(0.0, rect.height() - textHeight));
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    p.drawPixmap(outer.topLeft(), frameFor({outer.size(), rect.translated(-outer.topLeft()), picture.height(), radius,
                                            look.hovered, border.rgba(), inCart ? 1.5 : 1.0, dpr}));

    const double inset = look.wide ? 12 : 10;
    productPicture(p, picture.adjusted(inset, inset, -inset, -inset), {produit.image, Qt::KeepAspectRatio, look.wide ? 44.0 : 36.0, std::nullopt},
            look);

    if (inCart) {
        const QString text = CatalogueArea::badgeText(look.cartQuantity);
        const QSizeF s = pillSize(text, 12, 26, 7, 4);
        const QRectF badge(rect.right() - 8 - s.width(), rect.top() + 8, s.width(), s.height());
        // Shifts back by the shadow margin so that the pill itself, not its pixmap, lands on the
        // badge rectangle: a badge at 150, 10 puts the pixmap at 144, 4.
        p.drawPixmap((badge.topLeft() - QPointF(kBadgeMargin, kBadgeMargin)).toPoint(), badgeFor(text, s, dpr));
    }
    if (produit.conditionnements.size() > 1) {
        const QPixmap units = unitsBadgeFor(int(produit.conditionnements.size()), dpr);
        p.drawPixmap(QPointF(rect.left() + 8, rect.top() + 8).toPoint(), units);
    }

    double y = picture.bottom() + 6;
    const QRectF column(rect.left() + side, y, rect.width() - 2 * side, 0);
    p.setPen(kInk);
    nameFont.drawWrapped(p, QRectF(column.left(), y, column.width(), 2 * nameLine), produit.nom, 2);
    // Moves on by the reserved two lines, not by the height drawWrapped answers, which is less for
    // a one-line name.
    y += 2 * nameLine;
    if (!prices.price.isEmpty()) {
        p.setPen(prices.discounted ? Theme::brand : kInk);
        const double h = priceFont.height();
        priceFont.drawLine(p, QRectF(column.left(), y, column.width(), h), prices.price);
        y += h;
        if (prices.discounted) {
            p.setPen(Theme::grey);
            const double nh = normalFont.height();
            normalFont.drawLine(p, QRectF(column.left(), y, column.width(), nh), prices.normal);
            y += nh;
        }
        if (!prices.wholesale.isEmpty()) {
            p.setPen(QColor::fromRgba(0xD90B8E36));
            const double wh = wholesaleFont.height();
            // Shortened beforehand because drawLine cuts an overflowing text at the rectangle's
            // edge without an ellipsis.
            wholesaleFont.drawLine(p, QRectF(column.left(), y, column.width(), wh),
                                   wholesaleFont.elided(prices.wholesale, column.width()));
        }
    }
    p.restore();
}

void tableRow(QPainter& p, const QRectF& rect, int rowIndex, const Produit& produit, const Look& look) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect, PosTableUi::rowBackground(rowIndex));
    if (look.hovered) p.fillRect(rect, PosTableUi::hoverTint);
    p.fillRect(QRectF(rect.left(), rect.bottom() - 1, rect.width(), 1), PosTableUi::rule);
    const QRectF inner = rect.adjusted(16, 14, -16, -14);
    // The row is eight units wide: product 4, price 2, stock 1, cart quantity 1. Each cell loses
    // 10 on both sides, so with an inner width of 800 the price cell starts at 410 and is 180
    // wide.
    const double unit = inner.width() / 8.0;
    const auto cell = [&](double from, double flex) {
        return QRectF(inner.left() + from * unit + 10, inner.top(), flex * unit - 20, inner.height());
    };
    // Product: picture, name.
    const QRectF product = cell(0, 4);
    const QRectF pic(product.left(), product.center().y() - 20, 40, 40);
    productPicture(p, pic, {produit.image, Qt::KeepAspectRatioByExpanding, 30, 8.0}, look);
    PaintedFont& nameFont = PaintedFont::of(14, 700);
    p.setPen(look.cartQuantity >= 1 ? Theme::brand : kTableName);
    const QRectF name = product.adjusted(50, 0, 0, 0);
    const double lh = nameFont.height();
    // The line count serves to centre the name vertically. With a line height of 18, one line
    // starts 9 above the middle and two start 18 above it; the factor 1.0 passed below makes
    // drawWrapped step by that same height.
    const int lines = nameFont.metrics().horizontalAdvance(produit.nom) > name.width() ? 2 : 1;
    nameFont.drawWrapped(p, QRectF(name.left(), name.center().y() - lines * lh / 2, name.width(), lines * lh), produit.nom, 2, 1.0);
    // Price.
    const QRectF price = cell(4, 2);
    // Set before the price is shortened, since the ellipsis is measured with the painter's current
    // font.
    p.setFont(Theme::font(13, 600));
    if (produit.prixVente < 1) {
        p.setPen(PosTableUi::emptyCellText);
        p.drawText(price, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("—"));
    } else {
        p.setPen(look.unitPrice == produit.prixVente ? Theme::brand : kWholesaleRow);
        p.drawText(price, Qt::AlignRight | Qt::AlignVCenter,
                   QFontMetricsF(p.font()).elidedText(money(look.unitPrice, look.devise), Qt::ElideRight, price.width()));
    }
    // Stock.
    const QRectF stock = cell(6, 1);
    // A dash means that stock is not tracked, so a tracked product with none left still shows 0.
    if (produit.suivreStock) {
        p.setFont(Theme::font(13, 700));
        p.setPen(PosTableUi::cellText);
        p.drawText(stock, Qt::AlignCenter, QString::number(produit.stock));
    } else {
        p.setFont(Theme::font(13, 500));
        p.setPen(PosTableUi::emptyCellText);
        p.drawText(stock, Qt::AlignCenter, QStringLiteral("—"));
    }
    // Cart quantity.
    const QRectF qty = cell(7, 1);
    if (look.cartQuantity >= 1) {
        const QString text = CatalogueArea::badgeText(look.cartQuantity);
        const QSizeF s = pillSize(text, 12, 28, 8, 4);
        pill(p, QRectF(qty.center().x() - s.width() / 2, qty.center().y() - s.height() / 2, s.width(), s.height()),
             Theme::brand, text, 12, 700, Theme::onBrand);
    } else {
        p.setFont(Theme::font(13, 500));
        p.setPen(PosTableUi::emptyCellText);
        p.drawText(qty, Qt::AlignCenter, QStringLiteral("—"));
    }
    p.restore();
}

// The picture is centred in the left 30% of the row, and the texts form a block centred vertically
// beside it. The block's height is added up first and then drawn in the same order.
void listEntry(QPainter& p, const QRectF& rect, const Produit& produit, const Look& look) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect, look.hovered ? Theme::alpha(Theme::brand, 0.04) : Theme::surface);
    p.fillRect(QRectF(rect.left(), rect.bottom() - 1, rect.width(), 1), QColor::fromRgba(0x1A000000));
    const QRectF box(rect.left(), rect.top(), rect.width() * 0.3, rect.height());
    productPicture(p, QRectF(box.center().x() - 30, box.center().y() - 30, 60, 60), {produit.image, Qt::KeepAspectRatioByExpanding, 30, 8.0},
            look);
    // Starts 20 after the picture box and ends 12 before the row's edge: in a row 400 wide the box
    // ends at 120, and the texts run from 140 to 388.
    const QRectF info(box.right() + 8 + 12, rect.top(), rect.right() - box.right() - 8 - 24, rect.height());
    const PriceLines prices = priceLines(produit, look);
    const QFont nameFont = Theme::font(15, 700);
    const QFont priceFont = Theme::font(20, 700);
    const QFont smallFont = Theme::font(12, 400);
    const QFont wholesaleFont = Theme::font(12, 500);
    const double nameLine = QFontMetricsF(nameFont).height() * 1.2;
    // An estimate from the unwrapped width: a name 300 wide in 248 gives 1 + 1 = 2 lines, with 3
    // as the limit. The lower bound of 1 keeps the division valid when the row leaves no width for
    // text.
    const int nameLines = qMin(3, int(QFontMetricsF(nameFont).horizontalAdvance(produit.nom) / qMax(1.0, info.width())) + 1);
    double h = nameLines * nameLine;
    if (!prices.price.isEmpty()) {
        h += 2 + QFontMetricsF(priceFont).height();
        if (prices.discounted) h += QFontMetricsF(smallFont).height();
        if (!prices.wholesale.isEmpty()) h += QFontMetricsF(wholesaleFont).height();
    }
    // A block taller than the row starts at the row's top edge, so the overflow falls at the
    // bottom and the name stays visible.
    double y = info.center().y() - qMin(h, info.height()) / 2;
    p.setFont(nameFont);
    p.setPen(Theme::darkText);
    // Moves on by the height really drawn, so the prices follow the name directly even where word
    // wrapping differs from the estimate.
    y += PaintedFont::of(15, 700).drawWrapped(p, QRectF(info.left(), y, info.width(), nameLines * nameLine), produit.nom, 3);
    if (!prices.price.isEmpty()) {
        y += 2;
        p.setFont(priceFont);
        p.setPen(prices.discounted ? kListGreen : Theme::darkText);
        const double ph = QFontMetricsF(priceFont).height();
        p.drawText(QRectF(info.left(), y, info.width(), ph), Qt::AlignLeft | Qt::AlignVCenter, prices.price);
        y += ph;
        if (prices.discounted) {
            QFont f = smallFont;
            f.setStrikeOut(true);
            p.setFont(f);
            p.setPen(Theme::grey);
            const double sh = QFontMetricsF(f).height();
            p.drawText(QRectF(info.left(), y, info.width(), sh), Qt::AlignLeft | Qt::AlignVCenter,
                       AppTranslations::tr(QStringLiteral("normal_price")) + QStringLiteral(": ") + prices.normal);
            y += sh;
        }
        if (!prices.wholesale.isEmpty()) {
            p.setFont(wholesaleFont);
            p.setPen(kListGreen);
            p.drawText(QRectF(info.left(), y, info.width(), QFontMetricsF(wholesaleFont).height()),
                       Qt::AlignLeft | Qt::AlignVCenter, prices.wholesale);
        }
    }
    p.restore();
}

}  // namespace ProduitPaint
