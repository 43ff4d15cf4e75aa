/*
 * Paints warehouse and stock rows directly and finds out from the same geometry what a click or a
 * tooltip request hits. sizeHint() sets the height for the mode, paint() hands over to the table
 * row, card or stock painter, and actionRects() places the buttons. actionAt() searches those same
 * rectangles for editorEvent() and helpEvent(), so a button reacts exactly where it is drawn.
 * Rectangle i belongs to actions_[i] throughout. Texts and numbers are read from the model's roles
 * at each paint, and clicks leave as actionTapped or rowTapped.
 */
#include "stock/ui/entrepot_rows_delegate.h"

#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "stock/entrepot_page_state.h"
#include "stock/entrepot_stock_state.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

namespace EntrepotRows {

namespace {
constexpr int kSidePadding = 16;
constexpr int kRadius = 14;

QColor colorOf(Action a) {
    switch (a) {
    case Action::AddStock: return Theme::brand;
    case Action::Transfer: return PosTableUi::viewColor;
    case Action::Edit: return PosTableUi::editColor();
    case Action::Delete: return PosTableUi::deleteColor();
    }
    return Theme::slate;
}

// The tint, 0 or 1, comes from a hash of the document's id and not from the row number, so a row
// keeps its colour when others are added, removed or filtered. Two neighbours can therefore have
// the same tint.
int rowTint(const QModelIndex& index) {
    return int(PosTableUi::fnv1a(index.data(QueryListModel::IdRole).toString().toUtf8()) % 2);
}

// Draws the icon as a character of the icon font. The painter keeps that font and pen afterwards,
// so callers set their own again before drawing text.
void glyph(QPainter& p, const QRect& r, const QString& icon, const QColor& color, int size) {
    QFont f(Theme::iconFamily());
    f.setPixelSize(size);
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, Icons::glyph(icon));
}

// Up to two lines of text in the rectangle, the second ellipsised.
int twoLines(QPainter& p, const QRect& r, const QString& text) {
    const QFontMetrics fm(p.font());
    QTextLayout layout(text, p.font());
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width has to be set before textLength() is read: it decides where this line breaks
        // and where the next one starts.
        line.setLineWidth(r.width());
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    if (lines.size() == 2) {
        // The second line is cut again from the whole rest of the text, so that the ellipsis shows
        // when more follows. If 50 characters break after 20, it receives the remaining 30 and
        // shortens them to the width.
        const int used = int(lines[0].size());
        lines[1] = fm.elidedText(text.mid(used), Qt::ElideRight, r.width());
    }
    int y = r.top();
    for (const QString& l : lines) {
        p.drawText(QRect(r.left(), y, r.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, l.trimmed());
        y += fm.height();
    }
    // The height really used, one or two font heights, which lets a caller continue right below.
    // The height of the rectangle passed in plays no part.
    return y - r.top();
}
}  // namespace

QString tooltipKey(Action a) {
    switch (a) {
    case Action::AddStock: return QStringLiteral("warehouse_add_stock");
    case Action::Transfer: return QStringLiteral("transfer_location");
    case Action::Edit: return QStringLiteral("edit");
    case Action::Delete: return QStringLiteral("delete");
    }
    return {};
}

QString iconOf(Action a) {
    switch (a) {
    case Action::AddStock: return QStringLiteral("add_business");
    case Action::Transfer: return QStringLiteral("swap_horiz");
    case Action::Edit: return QStringLiteral("edit");
    case Action::Delete: return QStringLiteral("delete");
    }
    return {};
}

QList<QRect> cells(const QRect& row, Kind kind) {
    // actionRects() takes the last warehouse cell for the buttons, so the actions column must stay
    // at the end.
    return PosTableUi::weightedCells(row, kind == Kind::Warehouse ? QList<int>{3, 3, 2, 3} : QList<int>{4, 2}, kSidePadding);
}

}  // namespace EntrepotRows

using namespace EntrepotRows;

// compact_ is dropped in table mode, so the other methods can test it without looking at table_ as
// well.
EntrepotRowsDelegate::EntrepotRowsDelegate(Kind kind, bool table, QList<Action> actions, bool compact, QObject* parent)
    : QStyledItemDelegate(parent), kind_(kind), table_(table), actions_(std::move(actions)), compact_(compact && !table) {}

QSize EntrepotRowsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    if (table_) return QSize(option.rect.width(), kTableRowHeight);
    if (kind_ == Kind::Stock) return QSize(option.rect.width(), kStockCardHeight);
    // The extra height is only for the line of buttons: a compact card without actions stays at
    // 104 instead of 138.
    return QSize(option.rect.width(), compact_ && !actions_.isEmpty() ? kCompactCardHeight : kCardHeight);
}

// The margin of 4 above and below leaves 8 pixels between two cards; a row of 104 holds a card of
// 96.
QRect EntrepotRowsDelegate::cardRect(const QRect& row) const { return row.adjusted(2, 4, -2, -4); }

QList<QRect> EntrepotRowsDelegate::actionRects(const QRect& row) const {
    const int n = int(actions_.size());
    // Stock rows have no buttons, even if actions were passed in.
    if (kind_ != Kind::Warehouse || n == 0) return {};
    // There is one gap fewer than there are buttons: four buttons take four sides and three gaps.
    const int width = n * PosTableUi::kButtonSide + (n - 1) * PosTableUi::kButtonGap;
    QRect area = table_ ? cells(row, kind_).last() : cardRect(row).adjusted(0, 0, -14, 0);
    // A strip as high as one button, near the bottom of the card. In a row covering 0 to 137 the
    // card ends at 133 and the strip at 120.
    if (compact_) area = QRect(area.left(), area.bottom() - 12 - PosTableUi::kButtonSide, area.width(), PosTableUi::kButtonSide);
    // Aligned to the right of the cell or the card.
    const QRect box(area.right() - width + 1, area.top(), width, area.height());
    return PosTableUi::actionRowRects(box, n);
}

// A point in the gap between two buttons gives nothing, so a click there counts as a tap on the
// row.
std::optional<Action> EntrepotRowsDelegate::actionAt(const QRect& row, const QPoint& pos) const {
    const QList<QRect> squares = actionRects(row);
    for (int i = 0; i < squares.size(); ++i)
        if (squares[i].contains(pos)) return actions_[i];
    return std::nullopt;
}

void EntrepotRowsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    // The view uses one painter for all its rows, so pens, brushes and fonts set here must not
    // leak into the next one.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool hovered = option.state & QStyle::State_MouseOver;
    // The option tells that the row is hovered but not where, so the cursor is asked. It is mapped
    // to the view while the rectangles are in viewport coordinates; the two agree because
    // EntrepotListView removes the frame. Without a widget the point (-1, -1) stands for no
    // position.
    const QPoint mouse = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
    // The kind is tested before the mode, since paintStock() handles both table and card itself.
    if (kind_ == Kind::Stock) paintStock(p, option.rect, index);
    else if (table_) paintWarehouseRow(p, option.rect, index, hovered, mouse);
    else paintWarehouseCard(p, option.rect, index, hovered, mouse);
    p.restore();
}

void EntrepotRowsDelegate::paintWarehouseRow(QPainter& p, const QRect& r, const QModelIndex& index, bool hovered, const QPoint& mouse) const {
    p.fillRect(r, hovered ? Theme::pageBackground : PosTableUi::rowBackground(rowTint(index)));
    p.setPen(PosTableUi::rule);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    const QList<QRect> c = cells(r, kind_);
    PosTableUi::paintNameWithAvatar(p, c[0], index.data(Qt::DisplayRole).toString());
    const QString address = index.data(EntrepotPageState::AddressRole).toString();
    p.setFont(Theme::font(14, 500));
    p.setPen(address.isEmpty() ? PosTableUi::emptyCellText : PosTableUi::cellText);
    p.drawText(c[1], Qt::AlignLeft | Qt::AlignVCenter,
               address.isEmpty() ? QStringLiteral("—") : QFontMetrics(p.font()).elidedText(address, Qt::ElideRight, c[1].width()));
    // In the table the badge takes the place of the shop count; the card shows both.
    if (index.data(EntrepotPageState::SharedRole).toBool()) {
        const QString badge = AppTranslations::tr(QStringLiteral("warehouse_shared"));
        // The 20 is room around the text, and the cell's width is the limit, so a long translation
        // can't run into the buttons.
        const int w = qMin(c[2].width(), QFontMetrics(Theme::font(12, 700)).horizontalAdvance(badge) + 20);
        PosTableUi::paintBadge(p, QRect(c[2].left(), c[2].top(), w, c[2].height()), badge, Theme::orange);
    } else {
        p.setFont(Theme::font(14, 500));
        p.setPen(PosTableUi::cellText);
        p.drawText(c[2], Qt::AlignLeft | Qt::AlignVCenter, index.data(EntrepotPageState::ShopCountRole).toString());
    }
    const QList<QRect> squares = actionRects(r);
    for (int i = 0; i < squares.size(); ++i)
        PosTableUi::paintActionIconButton(p, squares[i], colorOf(actions_[i]), iconOf(actions_[i]), hovered && squares[i].contains(mouse));
}

void EntrepotRowsDelegate::paintWarehouseCard(QPainter& p, const QRect& r, const QModelIndex& index, bool hovered, const QPoint& mouse) const {
    // Half a pixel inwards puts the one pixel border on pixel centres, which keeps it sharp with
    // antialiasing.
    const QRectF card = QRectF(cardRect(r)).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Theme::alpha(Theme::border, 0.9), 1));
    p.setBrush(hovered ? QColor(Qt::white).darker(102) : QColor(Qt::white));
    p.drawRoundedRect(card, kRadius, kRadius);
    const QRect inner = card.toRect().adjusted(14, 12, -14, -12);
    const QRect iconBox(inner.left(), inner.top() + 2, 44, 44);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(Theme::brand, 0.1));
    p.drawRoundedRect(iconBox, 12, 12);
    glyph(p, iconBox, QStringLiteral("warehouse"), Theme::brand, 24);

    const QList<QRect> squares = actionRects(r);
    // Compact buttons lie under the text, which may then use the full width; otherwise it stops 12
    // pixels before the first button.
    const int right = squares.isEmpty() || compact_ ? inner.right() : squares.first().left() - 12;
    const QRect text(iconBox.right() + 12, inner.top(), qMax(0, right - iconBox.right() - 12), inner.height());
    p.setFont(Theme::font(15, 700));
    p.setPen(Theme::darkText);
    // y is the running position down the card: it starts below a name of one or two lines, and
    // each item drawn moves it on.
    int y = text.top() + twoLines(p, QRect(text.left(), text.top(), text.width(), 40), index.data(Qt::DisplayRole).toString());
    const QFont small = Theme::font(12, 500);
    const QFontMetrics sfm(small);
    // Draws one line with its icon and advances y, which it captures by reference. The font is set
    // after glyph(), which leaves the icon font in the painter.
    const auto info = [&](const QString& icon, const QString& line) {
        glyph(p, QRect(text.left(), y + 2, 16, sfm.height()), icon, Theme::slate, 14);
        p.setFont(small);
        p.setPen(Theme::slate);
        p.drawText(QRect(text.left() + 20, y + 2, text.width() - 20, sfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   sfm.elidedText(line, Qt::ElideRight, text.width() - 20));
        y += sfm.height() + 2;
    };
    const QString address = index.data(EntrepotPageState::AddressRole).toString();
    if (index.data(EntrepotPageState::SharedRole).toBool()) {
        const QString badge = AppTranslations::tr(QStringLiteral("warehouse_shared"));
        const int w = QFontMetrics(Theme::font(12, 700)).horizontalAdvance(badge) + 20;
        PosTableUi::paintBadge(p, QRect(text.left(), y + 1, qMin(w, text.width()), 22), badge, Theme::orange);
        y += 24;
    }
    // An empty address takes no line at all here, while the table shows a dash for it.
    if (!address.isEmpty()) info(QStringLiteral("place"), address);
    info(QStringLiteral("storefront"), index.data(EntrepotPageState::ShopCountRole).toString());
    for (int i = 0; i < squares.size(); ++i)
        PosTableUi::paintActionIconButton(p, squares[i], colorOf(actions_[i]), iconOf(actions_[i]), hovered && squares[i].contains(mouse));
}

void EntrepotRowsDelegate::paintStock(QPainter& p, const QRect& r, const QModelIndex& index) const {
    const QString name = index.data(Qt::DisplayRole).toString();
    const qint64 qty = index.data(EntrepotStockState::QuantityRole).toLongLong();
    if (table_) {
        p.fillRect(r, PosTableUi::rowBackground(rowTint(index)));
        p.setPen(PosTableUi::rule);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        const QList<QRect> c = cells(r, kind_);
        PosTableUi::paintNameWithAvatar(p, c[0], name);
        const QString text = QString::number(qty);
        const int w = qMin(c[1].width(), QFontMetrics(Theme::font(12, 700)).horizontalAdvance(text) + 28);
        // right() is the last pixel inside the cell, hence the + 1: with right() at 299 and a
        // width of 40 the badge starts at 260 and ends at 299.
        PosTableUi::paintBadge(p, QRect(c[1].right() - w + 1, c[1].top(), w, c[1].height()), text, Theme::brand);
        return;
    }
    const QRectF card = QRectF(cardRect(r)).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Theme::alpha(Theme::border, 0.9), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, kRadius, kRadius);
    const QRect inner = card.toRect().adjusted(14, 8, -14, -8);
    const QRect iconBox(inner.left(), inner.center().y() - 20, 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(Theme::brand, 0.1));
    p.drawRoundedRect(iconBox, 12, 12);
    glyph(p, iconBox, QStringLiteral("inventory_2"), Theme::brand, 22);
    const QString qtyText = QString::number(qty);
    p.setFont(Theme::font(14, 800));
    // Measured with the font just set, the one the number is drawn in, so the pill grows with the
    // digits.
    const int pillW = QFontMetrics(p.font()).horizontalAdvance(qtyText) + 24;
    const QRect pill(inner.right() - pillW + 1, inner.center().y() - 14, pillW, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(Theme::brand, 0.12));
    p.drawRoundedRect(pill, 14, 14);
    p.setPen(Theme::brand);
    p.drawText(pill, Qt::AlignCenter, qtyText);
    p.setFont(Theme::font(14, 700));
    p.setPen(Theme::darkText);
    // The 24 is a gap of 12 on each side, after the icon and before the pill; a very wide number
    // leaves a width of 0, not a negative one.
    const QRect text(iconBox.right() + 12, inner.top(), qMax(0, pill.left() - iconBox.right() - 24), inner.height());
    const QFontMetrics fm(p.font());
    // Guesses the number of lines beforehand, to centre the name vertically. With a font height of
    // 18, one line starts 9 pixels above the middle and two start 18 above.
    const int lines = fm.horizontalAdvance(name) > text.width() ? 2 : 1;
    twoLines(p, QRect(text.left(), text.center().y() - lines * fm.height() / 2, text.width(), lines * fm.height()), name);
}

bool EntrepotRowsDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Only the release counts, so one click gives one signal. Stock rows emit nothing, and false
    // leaves the event to the view.
    if (kind_ != Kind::Warehouse || event->type() != QEvent::MouseButtonRelease) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton) return false;
    // The buttons come first: a click on one is not also reported as a tap on the row.
    if (const auto a = actionAt(option.rect, me->position().toPoint())) emit actionTapped(index.row(), *a);
    else emit rowTapped(index.row());
    return true;
}

bool EntrepotRowsDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex&) {
    if (const auto a = actionAt(option.rect, event->pos())) {
        QToolTip::showText(event->globalPos(), AppTranslations::tr(tooltipKey(*a)), view);
        return true;
    }
    // Takes away the tooltip of a button the mouse has left. Stock rows always end here, as they
    // have no rectangles to hit.
    QToolTip::hideText();
    return false;
}
