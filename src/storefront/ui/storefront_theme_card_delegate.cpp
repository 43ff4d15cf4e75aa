/*
 * Lays out and paints the cards of a theme grid. setGrid stores the grid's width and column count,
 * and the other geometry methods derive cell and card sizes from these two numbers, so it has to
 * run before the list lays out its items. sizeHint gives the list equal cells, while cardRect
 * moves each card from its cell to its exact place in the row. paint draws inside that rectangle,
 * and a caller can use cardRect to test whether a point lies on the card.
 */
#include "storefront/ui/storefront_theme_card_delegate.h"

#include "storefront/storefront_theme_picker_state.h"
#include "storefront/storefront_theme_preview.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

StorefrontThemeCardDelegate::StorefrontThemeCardDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// Both values are kept at 1 or more because cellWidth divides by columns_ and cardRect divides by
// cellWidth.
void StorefrontThemeCardDelegate::setGrid(int width, int columns) {
    width_ = qMax(1, width);
    columns_ = qMax(1, columns);
}

// The list wraps an item whose right edge reaches the view's last pixel: cells a pixel short of
// the width keep every column on its line.
int StorefrontThemeCardDelegate::cellWidth() const { return qMax(1, (width_ - 1) / columns_); }

// Only the gaps between columns are taken off the width. With a width of 300 and 2 columns a card
// is (300 - 10) / 2 = 145 wide and int(145 / 1.05) = 138 high.
int StorefrontThemeCardDelegate::cardHeight() const {
    const double cardWidth = double(width_ - gap * (columns_ - 1)) / columns_;
    return int(cardWidth / cardRatio);
}

QRect StorefrontThemeCardDelegate::cardRect(const QRect& cell) const {
    // Half a cell is added before dividing so that a small offset of the cell still rounds to its
    // own column. At width 300 with 2 columns, cells are 149 wide, and a cell at 149 gives (149 +
    // 74) / 149 = column 1.
    const int column = qBound(0, (cell.left() + cellWidth() / 2) / cellWidth(), columns_ - 1);
    const double cardWidth = double(width_ - gap * (columns_ - 1)) / columns_;
    const int left = int(column * (cardWidth + gap));
    // The cell's nominal start is replaced by the card's, which keeps any offset the list gave the
    // cell. Column 1 of that grid moves from 149 to 155, so the card ends flush with the width of
    // 300.
    return QRect(cell.left() - column * cellWidth() + left, cell.top(), int(cardWidth), cardHeight());
}

QSize StorefrontThemeCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return QSize(cellWidth(), cardHeight() + gap);
}

void StorefrontThemeCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto& spec = StorefrontStyleSpec::forStyle(StorefrontStyle(index.data(StorefrontThemeListModel::StyleRole).toInt()));
    const QColor accent = index.data(StorefrontThemeListModel::AccentRole).value<QColor>();
    const bool selected = index.data(StorefrontThemeListModel::SelectedRole).toBool();
    const QRect card = cardRect(option.rect);
    const auto& t = Theme::tokens();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const double border = selected ? 2 : 1;
    p->setPen(QPen(selected ? accent : Theme::border, border));
    p->setBrush(Theme::surface);
    // The outline is inset by half the pen's width, so the 1 or 2 pixel stroke stays inside the
    // card.
    p->drawRoundedRect(QRectF(card).adjusted(border / 2, border / 2, -border / 2, -border / 2), 14, 14);

    const int pad = t.spacing.base;
    const QFont nameFont = Theme::font(t.type.body, 700), taglineFont = Theme::font(t.type.caption);
    const QFontMetrics nameMetrics(nameFont), taglineMetrics(taglineFont);
    const int textHeight = nameMetrics.height() + t.spacing.xxs + 2 * taglineMetrics.lineSpacing();
    // The three pads taken off the height lie above the preview, between the preview and the name,
    // and under the tagline. The text always reserves two tagline lines, so previews are equally
    // high whatever the tagline's length.
    const QRect preview(card.left() + pad, card.top() + pad, card.width() - 2 * pad, card.height() - 3 * pad - textHeight);

    // The preview is the content: it paints in the style's palette, not the app's.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(preview), 8, 8);
    p->save();
    p->setClipPath(clip);
    // Shapes are computed from the preview's size alone, with their origin at its top left corner,
    // hence the translation.
    p->translate(preview.topLeft());
    for (const auto& s : StorefrontThemePreview::shapes(spec, accent, QSizeF(preview.size()))) {
        p->setPen(s.border.isValid() ? QPen(s.border, 1) : Qt::NoPen);
        p->setBrush(s.fill);
        if (s.kind == StorefrontPreviewShape::Kind::circle)
            p->drawEllipse(s.rect);
        else
            p->drawRoundedRect(s.rect, s.radius, s.radius);
    }
    // Drops the clip and the translation; the text below is placed in the list's coordinates
    // again.
    p->restore();

    const int checkSize = 22;
    // Only a selected card gives up room for the check, so its name and tagline may be cut earlier
    // than when it is not selected.
    const int textRight = card.right() - pad - (selected ? checkSize + t.spacing.m : 0);
    const QRect nameRect(preview.left(), preview.bottom() + pad, textRight - preview.left(), nameMetrics.height());
    p->setPen(Theme::darkText);
    p->setFont(nameFont);
    p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameRect.width()));
    const QRect taglineRect(nameRect.left(), nameRect.bottom() + t.spacing.xxs, nameRect.width(), 2 * taglineMetrics.lineSpacing());
    p->setPen(Theme::slate);
    p->setFont(taglineFont);
    QString tagline = index.data(StorefrontThemeListModel::TaglineRole).toString();
    // At most two lines: the second cut with an ellipsis.
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WordWrap);
    if (taglineMetrics.boundingRect(taglineRect, Qt::TextWordWrap, tagline).height() > taglineRect.height()) {
        // The ellipsis is measured with the text, since it can itself push a word onto a third
        // line. The loop stops at one character even if that still does not fit.
        while (tagline.size() > 1 &&
               taglineMetrics.boundingRect(taglineRect, Qt::TextWordWrap, tagline + QChar(0x2026)).height() > taglineRect.height())
            tagline.chop(1);
        tagline = tagline.trimmed() + QChar(0x2026);
    }
    p->drawText(QRectF(taglineRect), tagline, wrap);
    if (selected) {
        // The check is centred on the combined height of the name and the tagline.
        const QRect check(card.right() - pad - checkSize, nameRect.top() + (nameRect.height() + taglineRect.height() - checkSize) / 2,
                          checkSize, checkSize);
        p->setPen(Qt::NoPen);
        p->setBrush(accent);
        p->drawEllipse(check);
        p->setPen(QPen(Theme::onBrand, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = QRectF(check).center();
        p->drawPolyline(QPolygonF{{c.x() - 5, c.y()}, {c.x() - 1.5, c.y() + 3.5}, {c.x() + 5, c.y() - 3.5}});
    }
    p->restore();
}
