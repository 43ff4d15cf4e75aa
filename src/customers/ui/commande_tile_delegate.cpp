/*
 * Holds a customer's orders in a flat model, and paints each as a tile whose print icon and
 * buttons are rectangles, not widgets. layout() works out these rectangles from the item's
 * rectangle and the order, and both paint() and editorEvent() call it, so a click is tested
 * against what was drawn. The wording comes from texts(), whose positions layout() and paint()
 * rely on. A release on one of the targets becomes the tapped signal.
 */
#include "customers/ui/commande_tile_delegate.h"

#include "cash/caisse.h"
#include "customers/ui/client_list_paint.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "ui/card_frame.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kTileGap = 8;       // between tiles
constexpr int kTilePadding = 14;
constexpr int kButtonHeight = 32;

QFont titleFont() { return Theme::font(15, 800); }
QFont bodyFont() { return Theme::font(13, 500); }
QFont buttonFont() { return Theme::font(13, 700); }

int textWidth(const QFont& f, const QString& t) { return QFontMetrics(f).horizontalAdvance(t); }
}  // namespace

// The reset makes attached views read every row again and drops their selection. It also ends the
// life of pointers handed out by at().
void ClientCommandesModel::setCommandes(std::vector<Commande> orders) {
    beginResetModel();
    orders_ = std::move(orders);
    endResetModel();
}

// Null for a row out of range, including the -1 of an invalid index, so callers test the pointer
// instead of the row. The pointer is good only until the next setCommandes().
const Commande* ClientCommandesModel::at(int row) const {
    return row >= 0 && row < int(orders_.size()) ? &orders_[size_t(row)] : nullptr;
}

int ClientCommandesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(orders_.size()); }

QVariant ClientCommandesModel::data(const QModelIndex& index, int role) const {
    const Commande* c = at(index.row());
    if (!c || role != Qt::DisplayRole) return {};
    return c->numeroCommande;
}

// The model is kept by reference, so it must outlive the delegate. Rows are looked up in it
// directly, not through the index, so a sorting or filtering proxy in between would pair a tile
// with the wrong order.
CommandeTileDelegate::CommandeTileDelegate(const ClientCommandesModel& model, QString currency, bool maySettle, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), currency_(std::move(currency)), maySettle_(maySettle) {}

// Positions 0 to 3 are fixed: title, total, date, item count. Position 4 is the credit text only
// when there is a credit; without one it is "open_order". So t[4] may be read as the badge only
// after checking the credit, or that the badge rectangle is not null.
QStringList CommandeTileDelegate::texts(const Commande& c) const {
    QStringList out{T("order") + QStringLiteral(" #") + c.numeroCommande,
                    Money::moneyFormat(docdb::Value(c.calculateTotalTTC()), currency_),
                    Dates::dateFormat(Caisse::isoText(c.dateCommande)),
                    CountText::tr(QStringLiteral("order_items_count"), qint64(c.lignes.size()))};
    if (c.credit > 0) out << T("credit") + QStringLiteral(": ") + Money::moneyFormat(docdb::Value(c.credit), currency_);
    out << T("open_order");
    if (settles(c)) out << T("settle_credit");
    return out;
}

CommandeTileDelegate::Layout CommandeTileDelegate::layout(const QRect& item, const Commande& c) const {
    Layout l;
    // sizeHint() adds the gap to the tile height, 132 + 8 = 140, and this takes it off again,
    // leaving the gap blank below the card.
    l.card = item.adjusted(0, 0, 0, -kTileGap);
    l.bar = QRect(l.card.left(), l.card.top(), 5, l.card.height());
    const QRect inner = l.card.adjusted(kTilePadding + 5, kTilePadding, -kTilePadding, -kTilePadding);
    const QStringList t = texts(c);
    const int amountWidth = textWidth(titleFont(), t[1]) + 4;
    // The top line is laid out from the right, and the title gets what is left. For an item 400
    // wide starting at 0, inner runs from 19 to 385, so the print icon starts at 386 - 32 = 354. A
    // total 90 wide starts at 354 - 8 - 90 = 256, and the title keeps 256 - 8 - 19 = 229. The + 1
    // is there because right() is the last pixel inside a QRect.
    l.print = QRect(inner.right() + 1 - 32, inner.top() - 4, 32, 32);
    l.amount = QRect(l.print.left() - 8 - amountWidth, inner.top(), amountWidth, 22);
    l.title = QRect(inner.left(), inner.top(), std::max(0, l.amount.left() - 8 - inner.left()), 22);
    l.date = QRect(inner.left(), inner.top() + 28, inner.width(), 20);
    if (c.credit > 0) {
        const QSize s = ClientListPaint::pillSize(t[4], inner.width());
        l.badge = QRect(inner.right() + 1 - s.width(), l.date.top(), s.width(), s.height());
        // The date gives up room to the badge on the same line and is then elided to fit.
        l.date.setRight(l.badge.left() - 8);
    }
    const int y = inner.bottom() + 1 - kButtonHeight;
    const int openWidth = textWidth(buttonFont(), T("open_order")) + 28;
    l.open = QRect(inner.left(), y, openWidth, kButtonHeight);
    // Left null when the order cannot be settled; paint() and editorEvent() take a null rectangle
    // to mean no button.
    if (settles(c)) l.settle = QRect(l.open.right() + 9, y, textWidth(buttonFont(), T("settle_credit")) + 28, kButtonHeight);
    return l;
}

QSize CommandeTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), tileHeight + kTileGap);
}

void CommandeTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Commande* c = model_.at(index.row());
    if (!c) return;
    const Layout l = layout(option.rect, *c);
    const QStringList t = texts(*c);
    const QColor tone = c->credit < 1 ? Theme::successGreen : Theme::errorRed;
    QPainter& p = *painter;
    p.save();
    CardFrame::paintFlat(p, l.card);
    p.setPen(Qt::NoPen);
    p.setBrush(tone);
    p.drawRoundedRect(QRectF(l.bar), 2.5, 2.5);

    p.setFont(titleFont());
    p.setPen(Theme::darkText);
    p.drawText(l.title, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(titleFont()).elidedText(t[0], Qt::ElideRight, l.title.width()));
    p.setPen(tone);
    p.drawText(l.amount, Qt::AlignRight | Qt::AlignVCenter, t[1]);
    // The print icon is a character of the icon font, so that font has to be set before drawing it
    // and replaced before the next text.
    QFont icon(Theme::iconFamily());
    icon.setPixelSize(22);
    p.setFont(icon);
    p.setPen(Theme::slate);
    p.drawText(l.print, Qt::AlignCenter, Icons::glyph(QStringLiteral("print")));

    p.setFont(bodyFont());
    p.setPen(Theme::slate);
    p.drawText(l.date, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(bodyFont()).elidedText(t[2] + QStringLiteral("  ·  ") + t[3], Qt::ElideRight, l.date.width()));
    if (!l.badge.isNull()) ClientListPaint::pill(p, l.badge, t[4], Theme::errorRed);

    p.setFont(buttonFont());
    p.setPen(QPen(Theme::brand, 1.2));
    p.setBrush(Qt::NoBrush);
    // The pen is centred on the outline, so half a pixel is taken off each side to keep the stroke
    // from spilling over the edge.
    p.drawRoundedRect(QRectF(l.open).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.drawText(l.open, Qt::AlignCenter, T("open_order"));
    if (!l.settle.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::brand);
        p.drawRoundedRect(QRectF(l.settle), 8, 8);
        p.setPen(Theme::onBrand);
        p.drawText(l.settle, Qt::AlignCenter, T("settle_credit"));
    }
    p.restore();
}

bool CommandeTileDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    const std::optional<QPoint> released = ClientListPaint::leftRelease(event);
    const Commande* c = released ? model_.at(index.row()) : nullptr;
    if (!c) return false;
    const Layout l = layout(option.rect, *c);
    // A copy, because a slot may reload the orders while the signal is being handled, and c would
    // then point into a vector that is gone.
    const Commande order = *c;
    if (l.print.contains(*released)) emit tapped(order, Hit::print);
    else if (l.open.contains(*released)) emit tapped(order, Hit::open);
    else if (!l.settle.isNull() && l.settle.contains(*released)) emit tapped(order, Hit::settle);
    else return false;
    return true;
}
