/*
 * Paints each history row as a card and works out by arithmetic where its buttons lie, since no
 * child widgets exist to do it. iconRects and wideRects derive the button places from the row's
 * rectangle alone; paint, editorEvent and helpEvent all go through them, so what is drawn is also
 * what is hit. sizeHint reserves the height that paint then fills, so the two must count the same
 * lines, gaps and button row. Clicks leave as signals carrying the row number, and the delegate
 * never changes the model.
 */
#include "hr/ui/rh_history_delegate.h"

#include "foundation/query_list_model.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
// Pixel measures shared by sizeHint, paint and the button rectangles. kRhhGap separates both the
// text lines and the stacked icon buttons.
constexpr int kRhhPadding = 14;
constexpr int kRhhGap = 4;
constexpr int kRhhIconSide = 32;
constexpr int kRhhWideHeight = 36;
constexpr int kRhhRadius = 14;

QFont rhhTitleFont() { return HeadingKit::heading(15).font; }
QFont rhhLineFont() { return Theme::font(13, 500); }
QFont rhhPillFont() { return Theme::font(11, 700); }

// The area inside the card's shadow margins and padding; texts and buttons are all placed from it.
QRect rhhContent(const QRect& row) {
    return row.marginsRemoved(Card::shadowMargins()).adjusted(kRhhPadding, kRhhPadding, -kRhhPadding, -kRhhPadding);
}

// Must mirror paint: the head line is the taller of the title and the pill (its text plus 8), and
// each non-empty line below adds a gap and a line height. An extra line drawn in paint but not
// counted here would overflow the card.
int rhhTextHeight(const QModelIndex& index) {
    const int line = QFontMetrics(rhhLineFont()).height();
    int h = qMax(QFontMetrics(rhhTitleFont()).height(), QFontMetrics(rhhPillFont()).height() + 8);
    if (!index.data(QueryListModel::SubtitleRole).toString().isEmpty()) h += kRhhGap + line;
    if (!index.data(QueryListModel::DetailRole).toString().isEmpty()) h += kRhhGap + line;
    return h;
}
}  // namespace

RhHistoryDelegate::RhHistoryDelegate(QList<Button> icons, QList<Button> wide, int offerRole, QObject* parent)
    : QStyledItemDelegate(parent), icons_(std::move(icons)), wide_(std::move(wide)), offerRole_(offerRole) {}

// Without wide buttons the model is not asked at all; a missing role value counts as false.
bool RhHistoryDelegate::offers(const QModelIndex& index) const { return !wide_.isEmpty() && index.data(offerRole_).toBool(); }

QSize RhHistoryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Three icons need 3 * 32 + 2 * 4 = 104. The qMax keeps an empty list at 0 instead of -4.
    const int icons = int(icons_.size()) * kRhhIconSide + qMax(0, int(icons_.size()) - 1) * kRhhGap;
    int h = qMax(rhhTextHeight(index), icons);
    // The wide buttons go below both the texts and the icon column, 10 pixels apart, so they add
    // to the taller of the two.
    if (offers(index)) h += 10 + kRhhWideHeight;
    const QMargins sm = Card::shadowMargins();
    return QSize(option.rect.width(), h + 2 * kRhhPadding + sm.top() + sm.bottom());
}

QList<QRect> RhHistoryDelegate::iconRects(const QRect& row) const {
    const QRect c = rhhContent(row);
    QList<QRect> out;
    // QRect::right() is left + width - 1, hence the + 1 that sets the column flush with the
    // content's edge.
    for (int i = 0; i < icons_.size(); ++i)
        out << QRect(c.right() - kRhhIconSide + 1, c.top() + i * (kRhhIconSide + kRhhGap), kRhhIconSide, kRhhIconSide);
    return out;
}

// Gives places even for a row that offers no wide buttons, so callers check offers first.
QList<QRect> RhHistoryDelegate::wideRects(const QRect& row) const {
    const QRect c = rhhContent(row);
    QList<QRect> out;
    // Also keeps the division below from dividing by zero.
    if (wide_.isEmpty()) return out;
    const int gap = 10;
    // Two buttons in a content width of 300 get (300 - 10) / 2 = 145 each, starting at 0 and 155.
    // A remainder of the division stays unused at the right.
    const int w = (c.width() - gap * (int(wide_.size()) - 1)) / int(wide_.size());
    for (int i = 0; i < wide_.size(); ++i) out << QRect(c.left() + i * (w + gap), c.bottom() - kRhhWideHeight + 1, w, kRhhWideHeight);
    return out;
}

void RhHistoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel border on whole pixels, so it stays sharp under
    // antialiasing.
    const QRectF card = QRectF(option.rect.marginsRemoved(Card::shadowMargins())).adjusted(0.5, 0.5, -0.5, -0.5);
    Paint::shadow(p, card, kRhhRadius, Theme::alpha(Theme::darkText, 0.04), 4, 16);
    const bool hovered = option.state & QStyle::State_MouseOver;
    p.setPen(QPen(Theme::alpha(Theme::border, 0.7), 1));
    p.setBrush(hovered ? Theme::surface.darker(102) : Theme::surface);
    p.drawRoundedRect(card, kRhhRadius, kRhhRadius);

    QRect c = rhhContent(option.rect);
    const QPoint mouse = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
    if (!icons_.isEmpty()) {
        const QList<QRect> rects = iconRects(option.rect);
        for (int i = 0; i < icons_.size(); ++i)
            PosTableUi::paintActionIconButton(p, rects[i], icons_[i].color, icons_[i].icon, hovered && rects[i].contains(mouse));
        // Narrows the texts only; wideRects starts again from the whole row, so the labelled
        // buttons keep the full width.
        c.setRight(rects.front().left() - 12);
    }
    const QFontMetrics tfm(rhhTitleFont());
    const QFontMetrics lfm(rhhLineFont());
    const QFontMetrics pfm(rhhPillFont());
    const int headHeight = qMax(tfm.height(), pfm.height() + 8);
    int right = c.right();
    const QString badge = index.data(QueryListModel::BadgeRole).toString();
    if (!badge.isEmpty()) {
        const QColor color = index.data(QueryListModel::BadgeColorRole).value<QColor>();
        const QColor tone = color.isValid() ? color : Theme::slate;
        // The pill takes at most half the text width, so a long status is elided rather than
        // pushing the title out.
        const int w = qMin(pfm.horizontalAdvance(badge) + 20, c.width() / 2);
        const QRectF pill(c.right() - w + 1, c.top() + (headHeight - pfm.height() - 8) / 2.0, w, pfm.height() + 8);
        p.setPen(QPen(Theme::alpha(tone, 0.25), 1));
        p.setBrush(Theme::alpha(tone, 0.12));
        p.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), pill.height() / 2, pill.height() / 2);
        p.setPen(tone);
        p.setFont(rhhPillFont());
        p.drawText(pill, Qt::AlignCenter, pfm.elidedText(badge, Qt::ElideRight, w - 8));
        // Only the title gives way to the pill; the lines below run to the full text width.
        right = int(pill.left()) - 10;
    }
    const int width = qMax(0, right - c.left());
    p.setFont(rhhTitleFont());
    p.setPen(Theme::darkText);
    p.drawText(QRect(c.left(), c.top(), width, headHeight), Qt::AlignLeft | Qt::AlignVCenter,
               tfm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
    int y = c.top() + headHeight;
    p.setFont(rhhLineFont());
    p.setPen(Theme::slate);
    const QString glyph = index.data(QueryListModel::LeadingIconRole).toString();
    // Skips empty texts just as rhhTextHeight does, so a detail without a subtitle moves up a
    // line.
    for (const int role : {int(QueryListModel::SubtitleRole), int(QueryListModel::DetailRole)}) {
        const QString text = index.data(role).toString();
        if (text.isEmpty()) continue;
        y += kRhhGap;
        int left = c.left();
        // The subtitle's own glyph before it (the calendar of a span of days).
        if (role == QueryListModel::SubtitleRole && !glyph.isEmpty()) {
            QFont icon(Theme::iconFamily());
            icon.setPixelSize(15);
            p.setFont(icon);
            p.drawText(QRect(left, y, 18, lfm.height()), Qt::AlignLeft | Qt::AlignVCenter, Icons::glyph(glyph));
            // Back from the icon font, or the text itself would be drawn with it.
            p.setFont(rhhLineFont());
            left += 22;
        }
        const int w = qMax(0, c.right() - left + 1);
        p.drawText(QRect(left, y, w, lfm.height()), Qt::AlignLeft | Qt::AlignVCenter, lfm.elidedText(text, Qt::ElideRight, w));
        y += lfm.height();
    }
    if (offers(index)) {
        const QList<QRect> rects = wideRects(option.rect);
        for (int i = 0; i < wide_.size(); ++i) {
            const Button& b = wide_[i];
            const QRectF r = QRectF(rects[i]).adjusted(0.5, 0.5, -0.5, -0.5);
            p.setPen(QPen(b.color, 1));
            p.setBrush(hovered && rects[i].contains(mouse) ? Theme::alpha(b.color, 0.10) : Theme::surface);
            p.drawRoundedRect(r, 10, 10);
            const QFont labelFont = Theme::font(13, 700);
            // Measured as the painter lays it out, with a pixel for the rounding: a label that
            // fits must not come out elided.
            p.setFont(labelFont);
            const QFontMetrics bfm = p.fontMetrics();
            // Leaves 40 pixels for the glyph, its gap and the sides. In a 145 wide button a label
            // measuring 60 gets 62, so glyph and label take 88 together and are centred as one
            // block; a long label is cut at 105.
            const int textWidth = qMin(bfm.horizontalAdvance(b.label) + 2, rects[i].width() - 40);
            const int total = 20 + 6 + textWidth;
            const int x = rects[i].center().x() - total / 2;
            QFont glyph(Theme::iconFamily());
            glyph.setPixelSize(18);
            p.setFont(glyph);
            p.setPen(b.color);
            p.drawText(QRect(x, rects[i].top(), 20, rects[i].height()), Qt::AlignCenter, Icons::glyph(b.icon));
            p.setFont(labelFont);
            p.drawText(QRect(x + 26, rects[i].top(), textWidth, rects[i].height()), Qt::AlignLeft | Qt::AlignVCenter,
                       bfm.elidedText(b.label, Qt::ElideRight, textWidth));
        }
    }
    p.restore();
}

// Acts on the left button's release and returns false for other events. Buttons are tested before
// the row, so one release emits exactly one signal.
bool RhHistoryDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton) return false;
    const QPoint at = me->position().toPoint();
    const QList<QRect> icons = iconRects(option.rect);
    for (int i = 0; i < icons_.size(); ++i)
        if (icons[i].contains(at)) {
            emit buttonTapped(index.row(), icons_[i].id);
            return true;
        }
    // Where the row offers no wide buttons, a tap in that area falls through to the row's own.
    if (offers(index)) {
        const QList<QRect> wide = wideRects(option.rect);
        for (int i = 0; i < wide_.size(); ++i)
            if (wide[i].contains(at)) {
                emit buttonTapped(index.row(), wide_[i].id);
                return true;
            }
    }
    // The gaps between buttons count as the row too.
    emit tapped(index.row());
    return true;
}

// Only icon buttons need their label as a tooltip, as the wide ones paint theirs. Elsewhere the
// base class answers.
bool RhHistoryDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip) {
        const QList<QRect> icons = iconRects(option.rect);
        for (int i = 0; i < icons_.size(); ++i)
            if (icons[i].contains(event->pos())) {
                QToolTip::showText(event->globalPos(), icons_[i].label, view);
                return true;
            }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
