/*
 * Paints rows of pieces placed by a layout function, and finds the action under a point by asking
 * that same function again. Nothing is cached between painting and hit-testing, so the two agree
 * only while the function gives the same pieces for the same rect and index. The function is
 * called without a test, so it must not be empty.
 */
#include "suppliers/ui/fournisseur_detail_delegate.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

FournisseurDetailDelegate::FournisseurDetailDelegate(LayoutOf layout, QObject* parent)
    : QStyledItemDelegate(parent), layout_(std::move(layout)) {}

// Leaves 6 pixels at each side and 4 above and below: a row of 360 by 80 holds a card of 348 by
// 72.
QRect FournisseurDetailDelegate::cardIn(const QRect& row) { return row.adjusted(6, 4, -6, -4); }

QSize FournisseurDetailDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (cell_) return *cell_;
    int width = option.rect.width();
    // The viewport's width wins over the option's, and 360 stands in when neither gives a positive
    // one.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) width = view->viewport()->width();
    if (width <= 0) width = 360;
    // The height is not known yet, so the layout gets a rect of height 0 and must work out its
    // height from the width alone.
    return QSize(width, layout_(QRect(0, 0, width, 0), index).height);
}

void FournisseurDetailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect card = cardIn(option.rect);
    QPainterPath path;
    path.addRoundedRect(QRectF(card), Theme::tokens().radii.large, Theme::tokens().radii.large);
    p.fillPath(path, (option.state & QStyle::State_MouseOver) ? Theme::surfaceHover : Theme::surface);
    p.setPen(QPen(Theme::border, 1));
    p.drawPath(path);
    QStringList drawn;
    for (const FournisseurDetailPiece& piece : layout_(option.rect, index).pieces) {
        switch (piece.kind) {
        case FournisseurDetailPiece::Kind::text: {
            if (piece.text.isEmpty()) break;
            const QFont f = Theme::font(piece.size, piece.weight);
            p.setFont(f);
            p.setPen(piece.color);
            const QString shown = QFontMetrics(f).elidedText(piece.text, Qt::ElideRight, piece.rect.width());
            p.drawText(piece.rect, int(piece.align), shown);
            drawn << shown;
            break;
        }
        case FournisseurDetailPiece::Kind::glyph: {
            const int side = std::min(piece.rect.width(), piece.rect.height());
            const QRect square(piece.rect.center().x() - side / 2, piece.rect.center().y() - side / 2, side, side);
            // The icon is centred by an equal inset: a side of 30 and a size of 20 give (30 - 20)
            // / 2 = 5 on each edge.
            Icons::icon(piece.text, piece.color, piece.size).paint(&p, square.adjusted((side - piece.size) / 2, (side - piece.size) / 2,
                                                                                       -(side - piece.size) / 2, -(side - piece.size) / 2));
            break;
        }
        case FournisseurDetailPiece::Kind::box: {
            QPainterPath box;
            box.addRoundedRect(QRectF(piece.rect), piece.radius, piece.radius);
            p.fillPath(box, piece.fill);
            if (piece.color.isValid()) {
                p.setPen(QPen(piece.color, 1));
                p.drawPath(box);
            }
            break;
        }
        case FournisseurDetailPiece::Kind::line:
            p.fillRect(piece.rect, piece.color);
            break;
        }
    }
    p.restore();
    // Keyed by row, so a repaint replaces that row's words instead of adding them twice, and the
    // joined list follows row order.
    drawn_[index.row()] = drawn;
    if (auto* view = const_cast<QWidget*>(option.widget)) {
        QStringList all;
        for (const auto& [row, texts] : drawn_) all += texts;
        view->setProperty("paintedTexts", all);
    }
}

std::optional<FournisseurDetailDelegate::Hit> FournisseurDetailDelegate::hitAt(const QRect& rect, const QModelIndex& index,
                                                                               const QPoint& point) const {
    // Pass the rect the row was painted with, or the pieces will lie elsewhere than on screen.
    const FournisseurDetailLayout l = layout_(rect, index);
    // The last piece drawn is on top: a button inside a tappable header wins.
    for (auto it = l.pieces.rbegin(); it != l.pieces.rend(); ++it)
        if (!it->action.isEmpty() && it->rect.contains(point)) return Hit{it->action, it->index};
    return std::nullopt;
}
