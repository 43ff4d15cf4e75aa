/*
 * Paints categories as cards or table rows and gives the rectangles of their edit and delete
 * buttons. The caller fills a Look with rights, hover, mouse position, count text and picture
 * loader; card() and tableRow() draw from it and the Categorie and keep no state of their own. The
 * painting takes its buttons from cardButtons() and rowButtons(), so a hit test with the same
 * rectangle, rights and compact flag matches what is drawn. hitAt() then turns a point into a
 * button or none.
 */
#include "categories/ui/categorie_list_paint.h"

#include "catalogue/ui/pos_produit_image.h"
#include "foundation/app_translations.h"
#include "shell/shell_icons.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace CategorieListPaint {

namespace {
constexpr int kCardMargin = 6;    // between cards
constexpr int kCardPadding = 14;
constexpr int kThumbCompact = 48;
constexpr int kThumbWide = 56;
constexpr int kThumbRow = 36;

// Up to maxLines lines of text in the box, the last one elided; returns the height used.
int wrapped(QPainter& p, const QRect& box, const QString& text, int maxLines) {
    // Of the box, the left, top and width count; its height is not read, which is why card() can
    // pass 0.
    const QFontMetrics fm(p.font());
    QTextLayout layout(text, p.font());
    layout.beginLayout();
    int y = box.top();
    int lines = 0;
    while (lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(box.width());
        ++lines;
        const bool last = lines == maxLines;
        QString part = text.mid(line.textStart(), last ? -1 : line.textLength());
        if (last) part = fm.elidedText(part.simplified(), Qt::ElideRight, box.width());
        p.drawText(QRect(box.left(), y, box.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, part.trimmed());
        y += fm.height();
    }
    layout.endLayout();
    return y - box.top();
}

// Half the margin comes off the top and half off the bottom, so neighbours end up 6 px apart: a
// 128 px item gives a 122 px card.
QRect cardBox(const QRect& item) { return item.adjusted(0, kCardMargin / 2, 0, -kCardMargin / 2); }

// A hit other than edit gets the delete look, so callers must pass edit or remove, as the two
// button lists do.
void iconSquare(QPainter& p, const QRect& r, Hit hit, const Look& look) {
    const QColor color = hit == Hit::edit ? PosTableUi::editColor() : PosTableUi::deleteColor();
    const QString icon = hit == Hit::edit ? QStringLiteral("edit") : QStringLiteral("delete");
    PosTableUi::paintActionIconButton(p, r, color, icon, r.contains(look.mouse));
}
}  // namespace

void categoryIcon(QPainter& p, const QRect& box) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(Theme::brand, 0.10));
    p.drawRoundedRect(QRectF(box), box.width() * 0.2, box.width() * 0.2);
    QFont f(Theme::iconFamily());
    // QFont needs a pixel size above 0, hence the floor of 1 for tiny boxes. A 56 px box gives a
    // 30 px glyph and an inset of 11 px.
    f.setPixelSize(qMax(1, int(box.width() * 0.55)));
    p.setFont(f);
    p.setPen(Theme::brand);
    const int inset = int(box.width() * 0.2);
    p.drawText(box.adjusted(inset, inset, -inset, -inset), Qt::AlignCenter, Icons::glyph(ShellIcons::categories));
    p.restore();
}

void thumbnail(QPainter& p, const QRect& box, const QString& image, const std::function<void()>& onReady,
               ProduitImageLoader& images) {
    if (image.trimmed().isEmpty()) return categoryIcon(p, box);
    const PosProduitImage::Spec spec{image, Qt::KeepAspectRatioByExpanding, box.height() * 0.4, 8.0};
    // While the loader has just a placeholder to show, the category icon is drawn in the same box;
    // onReady lets the owner repaint once the picture can be drawn.
    if (PosProduitImage::paint(p, QRectF(box), spec, onReady, images) == PosProduitImage::Shown::Placeholder) categoryIcon(p, box);
}

Buttons cardButtons(const QRect& item, const Look& look) {
    // Compact cards have no buttons, so a tap there falls through hitAt() as none.
    if (look.compact) return {};
    const QRect inner = cardBox(item).adjusted(kCardPadding, kCardPadding, -kCardPadding, -kCardPadding);
    Buttons out;
    // QRect::right() is the last pixel inside, so the 1 gives the edge just past it; the same
    // holds for bottom(). For an item 400 wide at x 0 with both rights, the edge is 386, the
    // delete square starts at 349 and the edit square at 306.
    int right = inner.right() + 1;
    const int top = inner.bottom() + 1 - kCardIconButton;
    // Right-aligned: the delete square last, the edit one before it.
    if (look.mayDelete) {
        out.prepend({Hit::remove, QRect(right - kCardIconButton, top, kCardIconButton, kCardIconButton)});
        right -= kCardIconButton + 6;
    }
    // Without the delete right the edge has not moved, and the edit square takes the corner.
    // Prepending keeps the list in left-to-right order.
    if (look.mayEdit) out.prepend({Hit::edit, QRect(right - kCardIconButton, top, kCardIconButton, kCardIconButton)});
    return out;
}

namespace {
// The category's picture from the look's loader; without one, the category icon.
void picture(QPainter& p, const QRect& box, const Categorie& c, const Look& look) {
    if (look.images) thumbnail(p, box, c.image.value_or(QString()), look.onPictureReady, *look.images);
    else categoryIcon(p, box);
}
}  // namespace

void card(QPainter& p, const QRect& item, const Categorie& c, const Look& look) {
    const QRect box = cardBox(item);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor edge = look.compact && look.selected ? Theme::alpha(Theme::brand, 0.45) : Theme::border;
    p.setPen(QPen(edge, look.compact && look.selected ? 2 : 1));
    p.setBrush(look.hovered && !look.compact ? PosTableUi::hoverTint : Theme::surface);
    // The half pixel puts the centre line of a 1 px pen on the middle of the pixels, which keeps
    // the straight edges sharp.
    p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.restore();

    const QRect inner = box.adjusted(kCardPadding, kCardPadding, -kCardPadding, -kCardPadding);
    const int side = look.compact ? kThumbCompact : kThumbWide;
    picture(p, QRect(inner.left(), inner.top(), side, side), c, look);
    const QRect text(inner.left() + side + 12, inner.top(), inner.width() - side - 12, inner.height());
    p.save();
    p.setFont(Theme::font(15, 700));
    p.setPen(Theme::darkText);
    const QFontMetrics nameFm(p.font());
    int y = text.top();
    p.drawText(QRect(text.left(), y, text.width(), nameFm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               nameFm.elidedText(c.nom, Qt::ElideRight, text.width()));
    y += nameFm.height() + 2;
    if (!c.description.isEmpty()) {
        p.setFont(Theme::font(13, 400));
        p.setPen(Theme::slate);
        y += wrapped(p, QRect(text.left(), y, text.width(), 0), c.description, look.compact ? 1 : 2) + 2;
    }
    p.setFont(Theme::font(12, 600));
    p.setPen(Theme::brand);
    const QFontMetrics countFm(p.font());
    p.drawText(QRect(text.left(), y, text.width(), countFm.height()), Qt::AlignLeft | Qt::AlignVCenter, look.countText);
    p.restore();
    // Drawn last, so the squares lie over the texts, whose width does not leave room for them.
    for (const auto& [hit, r] : cardButtons(item, look)) iconSquare(p, r, hit, look);
}

void tableHeader(QPainter& p, const QRect& row) {
    p.save();
    p.fillRect(row, PosTableUi::headerFill);
    p.setPen(PosTableUi::rule);
    p.drawLine(row.bottomLeft(), row.bottomRight());
    p.setFont(Theme::font(11, 700));
    p.setPen(PosTableUi::headerText);
    const QList<QRect> cells = PosTableUi::tableColumns(row, kColumnFlexes);
    // Indexed together with the cells, so the titles must stay in the order and number of
    // kColumnFlexes.
    const QStringList titles{T("name"), T("description"), T("actions")};
    for (int i = 0; i < cells.size(); ++i) {
        const int flags = int(i == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextWordWrap;
        p.drawText(cells[i], flags, titles[i].toUpper());
    }
    p.restore();
}

// Edit comes before delete, and a missing right leaves no gap: the squares are laid out for the
// number of hits left, 0 to 2.
Buttons rowButtons(const QRect& row, const Look& look) {
    const QRect actions = PosTableUi::tableColumns(row, kColumnFlexes).at(2);
    QList<Hit> hits;
    if (look.mayEdit) hits << Hit::edit;
    if (look.mayDelete) hits << Hit::remove;
    const QList<QRect> squares = PosTableUi::actionRowRects(actions, int(hits.size()));
    Buttons out;
    for (int i = 0; i < hits.size() && i < squares.size(); ++i) out.append({hits[i], squares[i]});
    return out;
}

void tableRow(QPainter& p, const QRect& row, const Categorie& c, const Look& look) {
    p.save();
    p.fillRect(row, look.hovered ? PosTableUi::hoverTint : PosTableUi::rowShade(c.id));
    p.setPen(PosTableUi::rule);
    p.drawLine(row.bottomLeft(), row.bottomRight());
    const QList<QRect> cells = PosTableUi::tableColumns(row, kColumnFlexes);
    const QRect name = cells[0];
    const QRect thumb(name.left(), name.center().y() - kThumbRow / 2, kThumbRow, kThumbRow);
    p.restore();
    picture(p, thumb, c, look);
    p.save();
    // right() is the last pixel of the picture, so 11 leaves a gap of 10 px, and the width ends
    // the text on the last pixel of the name column.
    const QRect text(thumb.right() + 11, name.top(), name.right() - thumb.right() - 10, name.height());
    p.setFont(Theme::font(13, 600));
    const QFontMetrics fm(p.font());
    const int badgeH = 22;
    // Name, 4 px gap and badge are centred in the row as one block.
    const int top = text.center().y() - (fm.height() + 4 + badgeH) / 2;
    p.setPen(PosTableUi::cellText);
    p.drawText(QRect(text.left(), top, text.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(c.nom, Qt::ElideRight, text.width()));
    PosTableUi::paintStatusBadge(p, QRect(text.left(), top + fm.height() + 4, text.width(), badgeH), look.countText,
                                 Theme::brand);
    const QRect description = cells[1];
    if (c.description.isEmpty()) {
        p.setFont(Theme::font(13, 400));
        p.setPen(PosTableUi::emptyCellText);
        p.drawText(description, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("—"));
    } else {
        p.setFont(Theme::font(13, 400));
        p.setPen(PosTableUi::cellText);
        const QFontMetrics dfm(p.font());
        // The measured line count is held between 1 and 3 and serves to centre the block. Text 80
        // px high in 16 px lines gives 5, cut to 3, so painting starts 24 px above the middle;
        // wrapped() then stops at 3 lines as well.
        const int lines = qMin(3, qMax(1, dfm.boundingRect(description, Qt::TextWordWrap, c.description).height() / dfm.height()));
        const int h = lines * dfm.height();
        wrapped(p, QRect(description.left(), description.center().y() - h / 2, description.width(), h), c.description, 3);
    }
    p.restore();
    for (const auto& [hit, r] : rowButtons(row, look)) iconSquare(p, r, hit, look);
}

Hit hitAt(const Buttons& buttons, const QPoint& pos) {
    for (const auto& [hit, r] : buttons)
        if (r.contains(pos)) return hit;
    return Hit::none;
}

}  // namespace CategorieListPaint
