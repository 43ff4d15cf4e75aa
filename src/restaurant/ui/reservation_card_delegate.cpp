/*
 * Measures, paints and hit-tests a booking card without child widgets. sizeHint() and paint() walk
 * the same stack of blocks with the same fonts and gaps, so a height changed in one must be
 * changed in the other. The chips hang from the bottom of the cell: chipRects() places them for
 * sizeHint(), paint() and actionAt(), so a tap is tested against the rectangles that were drawn.
 */
#include "restaurant/ui/reservation_card_delegate.h"

#include "foundation/query_list_model.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QTextLayout>

namespace {

using R = ReservationPageState;

constexpr int kPadding = 14;
constexpr int kGap = 6;
constexpr int kRadius = 14;
constexpr int kChipHeight = 30;
// Used both between chips of a row and between rows of chips.
constexpr int kChipGap = 8;
constexpr int kIcon = 16;

QFont nameFont() { return HeadingKit::heading(15).font; }
QFont lineFont() { return Theme::font(13, 500); }
QFont pillFont() { return Theme::font(11, 700); }
QFont chipFont() { return Theme::font(12, 700); }

// Removes the shadow margins first, then 14 px of padding on each side. Painting and chip layout
// both start from this rectangle, which keeps text and chips on the same edges.
QRect contentRect(const QRect& row) {
    return row.marginsRemoved(Card::shadowMargins()).adjusted(kPadding, kPadding, -kPadding, -kPadding);
}

// A line is at least as tall as its 16 px icon, even if the font is shorter.
int lineHeight() { return qMax(QFontMetrics(lineFont()).height(), kIcon); }

// The notes laid out on at most two lines of the width, the second cut with an ellipsis.
QStringList noteLines(const QString& notes, int width) {
    QStringList out;
    const QFontMetrics fm(lineFont());
    QTextLayout layout(notes, lineFont());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // One line is already stored, so this is the second and last. The whole remaining text is
        // elided, not just the part that fits, so the ellipsis appears when more follows.
        // simplified() turns line breaks in that rest into spaces.
        if (out.size() == 1) {
            out << fm.elidedText(notes.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        out << notes.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

// Prefers the viewport's width, because option.rect need not hold the row's final width when a
// view asks for a size.
int viewWidth(const QStyleOptionViewItem& option) {
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) return view->viewport()->width();
    return option.rect.width();
}

void drawIconLine(QPainter& p, int x, int y, int width, const QString& icon, const QString& text, const QColor& color) {
    QFont f(Theme::iconFamily());
    f.setPixelSize(kIcon);
    p.setFont(f);
    p.setPen(Theme::slate);
    p.drawText(QRect(x, y, kIcon, lineHeight()), Qt::AlignCenter, Icons::glyph(icon));
    p.setFont(lineFont());
    p.setPen(color);
    const QFontMetrics fm(lineFont());
    // The icon and its gap take 22 px before the text is elided: a width of 200 leaves 178.
    const int w = width - kIcon - 6;
    p.drawText(QRect(x + kIcon + 6, y, w, lineHeight()), Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(text, Qt::ElideRight, w));
}

}  // namespace

ReservationCardDelegate::ReservationCardDelegate(bool withActions, QObject* parent)
    : QStyledItemDelegate(parent), withActions_(withActions) {}

// Needs both the user's right, fixed at construction, and the row's own flag. paint() also uses it
// for the hover shade, so a card without chips does not react to the mouse.
bool ReservationCardDelegate::showsChips(const QModelIndex& index) const {
    return withActions_ && index.data(R::ActionsRole).toBool();
}

QList<QRect> ReservationCardDelegate::chipRects(const QRect& row, const QModelIndex& index) const {
    QList<QRect> out;
    if (!showsChips(index)) return out;
    const QRect content = contentRect(row);
    const QFontMetrics fm(chipFont());
    int x = content.left();
    // QRect::bottom() is the last pixel inside, hence the + 1. This is the top of the lowest chip
    // row; it is raised below once the rows are counted.
    int y = content.bottom() + 1 - kChipHeight;
    // Laid out from the bottom: count the rows first so the chips fill them from the top.
    QList<int> widths;
    for (R::Action a : R::actions()) widths << fm.horizontalAdvance(R::actionLabel(a)) + 24;
    // A dry run of the wrapping done again below; both loops must break at the same chips. With a
    // content width of 300 and chips of 100, 90, 110 and 80, the third would end at 316 and wraps,
    // which gives two rows and raises y by 38.
    int rows = 1, lineX = content.left();
    for (int w : widths) {
        if (lineX > content.left() && lineX + w > content.right() + 1) {
            ++rows;
            lineX = content.left();
        }
        lineX += w + kChipGap;
    }
    y -= (rows - 1) * (kChipHeight + kChipGap);
    for (int w : widths) {
        if (x > content.left() && x + w > content.right() + 1) {
            x = content.left();
            y += kChipHeight + kChipGap;
        }
        // A chip wider than the content is cut to it and stands alone on its row. Without the test
        // against content.left(), it would wrap even from the start of a row and leave an empty
        // one above.
        out << QRect(x, y, qMin(w, content.width()), kChipHeight);
        x += w + kChipGap;
    }
    return out;
}

QSize ReservationCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int width = viewWidth(option);
    // The height of 1000 is arbitrary: chips are placed from the bottom, and only the distance
    // between their first and last edges is used below.
    const QRect row(0, 0, width, 1000);
    const QRect content = contentRect(row);
    int h = qMax(QFontMetrics(nameFont()).height(), QFontMetrics(pillFont()).height() + 8);
    h += kGap + lineHeight();
    // An empty phone or table takes neither line nor gap, and paint() skips the same blocks.
    if (!index.data(R::PhoneRole).toString().isEmpty()) h += kGap + lineHeight();
    if (!index.data(R::TableRole).toString().isEmpty()) h += kGap + lineHeight();
    const QString notes = index.data(R::NotesRole).toString();
    // Note lines have no icon, so they advance by the font height and not by lineHeight(), as in
    // paint().
    if (!notes.isEmpty()) h += kGap + int(noteLines(notes, content.width()).size()) * QFontMetrics(lineFont()).height();
    const QList<QRect> chips = chipRects(row, index);
    // The extra 4 px set the chips apart from the text. Two rows of chips add 30 + 8 + 30 = 68 to
    // that gap.
    if (!chips.isEmpty()) h += kGap + 4 + (chips.last().bottom() - chips.first().top() + 1);
    const QMargins sm = Card::shadowMargins();
    return QSize(width, sm.top() + sm.bottom() + 2 * kPadding + h);
}

void ReservationCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    // The view reuses one painter for its rows, so pen, brush, font and hints are put back at the
    // end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset centres the 1 px border on whole pixels, which keeps it sharp under
    // antialiasing.
    const QRectF card = QRectF(option.rect.marginsRemoved(Card::shadowMargins())).adjusted(0.5, 0.5, -0.5, -0.5);
    Paint::shadow(p, card, kRadius, Theme::alpha(Theme::darkText, 0.04), 4, 16);
    p.setPen(QPen(Theme::alpha(Theme::border, 0.7), 1));
    p.setBrush((option.state & QStyle::State_MouseOver) && showsChips(index) ? Theme::surface.darker(102) : Theme::surface);
    p.drawRoundedRect(card, kRadius, kRadius);

    const QRect content = contentRect(option.rect);
    const QString badge = index.data(QueryListModel::BadgeRole).toString();
    const QColor color = index.data(QueryListModel::BadgeColorRole).value<QColor>();
    const QFontMetrics pfm(pillFont());
    const int pillW = pfm.horizontalAdvance(badge) + 20;
    const int pillH = pfm.height() + 8;
    const QFontMetrics nfm(nameFont());
    const int top = content.top();
    const int headH = qMax(nfm.height(), pillH);
    const QRectF pill(content.right() + 1 - pillW, top + (headH - pillH) / 2.0, pillW, pillH);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(color, 0.12));
    p.drawRoundedRect(pill, pillH / 2.0, pillH / 2.0);
    p.setPen(color);
    p.setFont(pillFont());
    p.drawText(pill, Qt::AlignCenter, badge);
    // The badge keeps its full width and the name is elided to what remains, 10 px short of it;
    // qMax avoids a negative width in a narrow card.
    const int nameW = qMax(0, int(pill.left()) - 10 - content.left());
    p.setFont(nameFont());
    p.setPen(Theme::darkText);
    p.drawText(QRect(content.left(), top, nameW, headH), Qt::AlignLeft | Qt::AlignVCenter,
               nfm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameW));

    int y = top + headH + kGap;
    const QString when = index.data(R::WhenRole).toString();
    const QFontMetrics lfm(lineFont());
    const int whenW = kIcon + 6 + lfm.horizontalAdvance(when) + 4;
    drawIconLine(p, content.left(), y, qMin(whenW, content.width()), QStringLiteral("schedule"), when, Theme::darkText);
    // The guests follow 16 px after the time and are left out when no width remains. With a
    // content width of 300 and whenW at 180, they start at 196 and get 104.
    if (whenW + 16 < content.width())
        drawIconLine(p, content.left() + whenW + 16, y, content.width() - whenW - 16, QStringLiteral("people"),
                     index.data(R::GuestsRole).toString(), Theme::darkText);
    y += lineHeight();
    const QString phone = index.data(R::PhoneRole).toString();
    if (!phone.isEmpty()) {
        y += kGap;
        drawIconLine(p, content.left(), y, content.width(), QStringLiteral("phone"), phone, Theme::darkText);
        y += lineHeight();
    }
    const QString table = index.data(R::TableRole).toString();
    if (!table.isEmpty()) {
        y += kGap;
        drawIconLine(p, content.left(), y, content.width(), QStringLiteral("table_restaurant"), table, Theme::darkText);
        y += lineHeight();
    }
    const QString notes = index.data(R::NotesRole).toString();
    if (!notes.isEmpty()) {
        y += kGap;
        p.setFont(lineFont());
        p.setPen(Theme::slate);
        for (const QString& line : noteLines(notes, content.width())) {
            p.drawText(QRect(content.left(), y, content.width(), lfm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += lfm.height();
        }
    }
    // chipRects() adds one rectangle per action, in order, so i indexes both lists.
    const QList<QRect> chips = chipRects(option.rect, index);
    for (int i = 0; i < chips.size(); ++i) {
        const R::Action a = R::actions().at(i);
        const QColor c = R::actionColor(a);
        const QRectF r = QRectF(chips[i]).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(Theme::alpha(c, 0.6), 1));
        p.setBrush(Theme::alpha(c, 0.08));
        p.drawRoundedRect(r, 8, 8);
        p.setFont(chipFont());
        p.setPen(c);
        p.drawText(chips[i], Qt::AlignCenter, QFontMetrics(chipFont()).elidedText(R::actionLabel(a), Qt::ElideRight, chips[i].width() - 8));
    }
    p.restore();
}

// row must be the cell as painted, in the same coordinates as at. A card without chips, or a point
// in the gap between two, gives nullopt.
std::optional<ReservationPageState::Action> ReservationCardDelegate::actionAt(const QRect& row, const QModelIndex& index,
                                                                                const QPoint& at) const {
    const QList<QRect> chips = chipRects(row, index);
    for (int i = 0; i < chips.size(); ++i)
        if (chips[i].contains(at)) return R::actions().at(i);
    return std::nullopt;
}
