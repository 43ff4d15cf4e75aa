/*
 * Feeds the cart lines to a list view and paints each as a card. The model hands out only the
 * title through data(); the delegate fetches the whole CartLine from the model by row and draws
 * everything itself, from left to right: picture square, title above badges and prices, then the
 * line total. The delegate's size hint and its painting share the same height and gap constants,
 * which must stay in step.
 */
#include "checkout/ui/cart_lines_model.h"

#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

void CartLinesModel::setLines(std::vector<PaiementPageView::CartLine> lines) {
    // A full reset: views drop their indexes, selection included, and ask for every row again.
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
}

// A flat list: a valid parent is a row, and rows have no children.
int CartLinesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(lines_.size()); }

QVariant CartLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(lines_.size())) return {};
    if (role == Qt::DisplayRole) return lines_[size_t(index.row())].title;
    return {};
}

QSize CartLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Each row is 84 pixels high, the 76 of the card plus the 8 of gap, which paint leaves empty
    // below it.
    return {option.rect.width(), kHeight + kGap};
}

void CartLineDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The cast is unchecked, so the view must use a CartLinesModel directly; a proxy model in
    // between would make it invalid.
    const auto* model = static_cast<const CartLinesModel*>(index.model());
    const PaiementPageView::CartLine& l = model->line(index.row());
    // The painter is shared between rows, so its pen, font and hints are restored at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Half-pixel insets centre the one-pixel border on whole pixels, which keeps it sharp.
    const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -kGap - 0.5);
    QPainterPath path;
    path.addRoundedRect(card, 12, 12);
    p->fillPath(path, Qt::white);
    p->setPen(QPen(Theme::alpha(Theme::border, 0.9), 1));
    p->drawPath(path);

    // The picture's place: a rounded square with the product's initial.
    const QRectF pic(card.left() + 12, card.center().y() - 26, 52, 52);
    QPainterPath square;
    square.addRoundedRect(pic, 10, 10);
    p->fillPath(square, Theme::alpha(Theme::brand, 0.10));
    p->setPen(Theme::brand);
    p->setFont(Theme::font(18, 800));
    p->drawText(pic, Qt::AlignCenter, QString(l.initial));

    const qreal x = pic.right() + 12;
    const QFont totalFont = Theme::font(14, 800);
    const QString total = l.lineTotal;
    const qreal totalW = QFontMetricsF(totalFont).horizontalAdvance(total) + 4;
    // The title gets what the total leaves. In a row 400 wide starting at 0, with totalW 60, it is
    // 399.5 - 12 - 60 - 8 - 76.5 = 243; longer titles are elided.
    const qreal textW = card.right() - 12 - totalW - 8 - x;
    p->setPen(Theme::darkText);
    p->setFont(Theme::font(13, 700));
    const QFontMetricsF titleMetrics(p->font());
    p->drawText(QRectF(x, card.top() + 8, textW, 20), Qt::AlignLeft | Qt::AlignVCenter,
                titleMetrics.elidedText(l.title, Qt::ElideRight, textW));

    // The quantity badge, the wholesale badge, the unit price and the normal price struck.
    qreal bx = x;
    const qreal by = card.top() + 32;
    // Draws a pill as wide as its text plus 12 and moves bx past it, so call order is
    // left-to-right order. Text 20 wide gives a pill of 32 and shifts bx by 38.
    auto badge = [&](const QString& text, const QColor& color) {
        p->setFont(Theme::font(11, 800));
        const qreal w = QFontMetricsF(p->font()).horizontalAdvance(text) + 12;
        QPainterPath b;
        b.addRoundedRect(QRectF(bx, by, w, 18), 9, 9);
        p->fillPath(b, Theme::alpha(color, 0.12));
        p->setPen(color);
        p->drawText(QRectF(bx, by, w, 18), Qt::AlignCenter, text);
        bx += w + 6;
    };
    badge(l.quantity, Theme::slateDark);
    if (l.gros) badge(QStringLiteral("GROS"), Theme::brand);
    p->setFont(Theme::font(12, 600));
    p->setPen(Theme::slate);
    const qreal priceW = QFontMetricsF(p->font()).horizontalAdvance(l.unitPrice) + 4;
    p->drawText(QRectF(bx, by, priceW, 18), Qt::AlignLeft | Qt::AlignVCenter, l.unitPrice);
    if (!l.struckPrice.isEmpty()) {
        QFont struck = Theme::font(11, 500);
        struck.setStrikeOut(true);
        p->setFont(struck);
        p->setPen(Theme::alpha(Theme::slate, 0.7));
        p->drawText(QRectF(bx + priceW + 4, by, textW, 18), Qt::AlignLeft | Qt::AlignVCenter, l.struckPrice);
    }
    p->setFont(totalFont);
    p->setPen(Theme::darkText);
    p->drawText(QRectF(card.right() - 12 - totalW, card.top(), totalW, card.height()), Qt::AlignRight | Qt::AlignVCenter, total);
    p->restore();
}
