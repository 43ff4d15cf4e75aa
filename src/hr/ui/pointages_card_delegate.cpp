/*
 * Paints one time entry as a card and turns a click on its pending pill into validateTapped.
 * paint() measures the right column first, hours over status, and gives the width left over to the
 * name, the day, the times and the terminal badge. Painting and click testing both take the pill's
 * place from statusRect(), so they agree as long as they pass the same text. mayManage_ governs
 * both the pending pill and the click.
 */
#include "hr/ui/pointages_card_delegate.h"

#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "hr/pointages_page_state.h"
#include "hr/ui/employer_avatar.h"
#include "hr/ui/employer_row_avatar.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kPcdPadding = 14;
constexpr int kPcdAvatar = 42;
constexpr int kPcdRadius = 14;
const QColor kPcdHours(0x0B, 0x8E, 0x36);
const QColor kPcdValidated(0x10, 0xB9, 0x81);
const QColor kPcdPending(0xF5, 0x9E, 0x0B);
const QColor kPcdIn(0x10, 0xB9, 0x81);
const QColor kPcdOut(0xEF, 0x44, 0x44);
const QColor kPcdTerminal(0x63, 0x66, 0xF1);

QFont pcdTitleFont() { return HeadingKit::heading(15).font; }
QFont pcdLineFont() { return Theme::font(13, 500); }
QFont pcdPillFont() { return Theme::font(11, 700); }
QFont pcdHoursFont() { return Theme::font(16, 800); }

// Strips the shadow's margins, then the padding. cardHeight() adds the same two amounts back, so
// they must change together.
QRect pcdContent(const QRect& row) {
    return row.marginsRemoved(Card::shadowMargins()).adjusted(kPcdPadding, kPcdPadding, -kPcdPadding, -kPcdPadding);
}

int pcdPillHeight() { return QFontMetrics(pcdPillFont()).height() + 8; }

void pcdPill(QPainter& p, const QRect& r, const QString& text, const QColor& color) {
    // The half-pixel inset puts the 1 px outline on whole pixels. A radius of half the height
    // gives round ends: a pill 20 px high has an edge of 19 and a radius of 9.5.
    const QRectF edge = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Theme::alpha(color, 0.3), 1));
    p.setBrush(Theme::alpha(color, 0.12));
    p.drawRoundedRect(edge, edge.height() / 2, edge.height() / 2);
    p.setPen(color);
    p.setFont(pcdPillFont());
    p.drawText(r, Qt::AlignCenter, text);
}

void pcdGlyph(QPainter& p, const QRect& r, const QString& name, const QColor& color) {
    QFont f(Theme::iconFamily());
    f.setPixelSize(16);
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, Icons::glyph(name));
}

// The status a row shows: its text and colour, none for a pending entry seen by a user who may
// not validate it.
struct PcdStatus {
    QString text;
    QColor color;
};
// Validated wins whatever the user's rights. The empty result makes paint() draw no pill and
// reserve no width for one.
PcdStatus pcdStatusOf(const QModelIndex& index, bool manage) {
    if (index.data(PointagesPageState::ValideRole).toBool())
        return {AppTranslations::tr(QStringLiteral("validated")), kPcdValidated};
    if (manage) return {AppTranslations::tr(QStringLiteral("validate")), kPcdPending};
    return {};
}
}  // namespace

// images_ is a bare pointer that is not deleted here, so its owner must keep it alive. mayManage_
// is asked again at each paint and click, so a changed right shows at the next repaint.
PointagesCardDelegate::PointagesCardDelegate(ProduitImageLoader* images, std::function<bool()> mayManage, QObject* parent)
    : CardDelegate(parent), images_(images), mayManage_(std::move(mayManage)) {}

// Depends on fonts and constants only, so all rows are equally high. The gaps of 3 and 6 are those
// paint() leaves between its lines. With lines totalling 60 px, the card takes 60 + 28 = 88 px
// plus the shadow's margins; the avatar's 42 px count only when the lines are shorter.
int PointagesCardDelegate::cardHeight() {
    const int lines = QFontMetrics(pcdTitleFont()).height() + 3 + QFontMetrics(pcdLineFont()).height() + 6 + pcdPillHeight();
    const QMargins sm = Card::shadowMargins();
    return sm.top() + sm.bottom() + 2 * kPcdPadding + std::max(lines, kPcdAvatar);
}

QSize PointagesCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), cardHeight());
}

QRect PointagesCardDelegate::statusRect(const QRect& row, const QString& text) {
    const QRect content = pcdContent(row);
    const int w = QFontMetrics(pcdPillFont()).horizontalAdvance(text) + 20;
    const int top = content.top() + QFontMetrics(pcdHoursFont()).height() + 6;
    // QRect::right() is the last pixel inside, hence the + 1: with a right of 299 and a width of
    // 80, the pill starts at 220 and ends on 299.
    return QRect(content.right() - w + 1, top, w, pcdPillHeight());
}

void PointagesCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    // The view uses one painter for many rows; save() and the restore() at the end keep this
    // card's pen, brush and font from leaking into the next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(option.rect.marginsRemoved(Card::shadowMargins())).adjusted(0.5, 0.5, -0.5, -0.5);
    Paint::shadow(p, card, kPcdRadius, Theme::alpha(Theme::darkText, 0.04), 4, 16);
    p.setPen(QPen(Theme::alpha(Theme::border, 0.7), 1));
    p.setBrush(Theme::surface);
    p.drawRoundedRect(card, kPcdRadius, kPcdRadius);

    const QRect content = pcdContent(option.rect);
    const QString name = index.data(Qt::DisplayRole).toString();
    const QRect circle(content.left(), content.center().y() - kPcdAvatar / 2, kPcdAvatar, kPcdAvatar);
    const QFont base = option.font;
    // A name that is only a dash has no initial, so an empty string is passed on instead.
    const QString initialOf = name == QStringLiteral("—") ? QString() : name;
    EmployerRowAvatar::paint(p, circle, index, option, images_, [&initialOf, &base](QPainter& q, const QRect& c) {
        EmployerAvatar::paintInitial(q, QRectF(c), initialOf, base);
    });

    // The right column: the hours over the status.
    const bool manage = mayManage_ && mayManage_();
    const PcdStatus status = pcdStatusOf(index, manage);
    const QString hours = index.data(PointagesPageState::HoursRole).toString();
    const QFontMetrics hfm(pcdHoursFont());
    // The 20 must match the padding in statusRect(), or the texts would run under the pill. With
    // hours 52 px wide and a status of 60, the column is max(54, 80) = 80.
    const int statusWidth = status.text.isEmpty() ? 0 : QFontMetrics(pcdPillFont()).horizontalAdvance(status.text) + 20;
    const int column = std::max(hfm.horizontalAdvance(hours) + 2, statusWidth);
    p.setFont(pcdHoursFont());
    p.setPen(kPcdHours);
    p.drawText(QRect(content.right() - column + 1, content.top(), column, hfm.height()), Qt::AlignRight | Qt::AlignVCenter, hours);
    if (!status.text.isEmpty()) pcdPill(p, statusRect(option.rect, status.text), status.text, status.color);

    // The texts between.
    const int left = circle.right() + 12;
    // Clamped at 0, since a very narrow row could otherwise give the texts a negative width.
    const int width = std::max(0, content.right() - column - 12 - left);
    const QFontMetrics tfm(pcdTitleFont());
    const QFontMetrics lfm(pcdLineFont());
    int y = content.top();
    PosTableUi::paintElided(p, QRect(left, y, width, tfm.height()), name, Theme::darkText, pcdTitleFont());
    y += tfm.height() + 3;
    const QString day = index.data(QueryListModel::SubtitleRole).toString();
    PosTableUi::paintElided(p, QRect(left, y, width, lfm.height()), day, Theme::slate, pcdLineFont());
    const int dayEnd = left + std::min(width, lfm.horizontalAdvance(day) + 2);
    const int dayTop = y;
    y += lfm.height() + 6;
    const int lineHeight = pcdPillHeight();
    int x = left;
    const int end = left + width;
    // Draws a glyph and its text, then moves x on for the next call, so the order of calls is the
    // order on screen. From x = 100, a text 40 px wide starts at 120, takes 42 and leaves x at
    // 174. With under 18 px left, nothing is drawn.
    auto time = [&](const QString& glyph, const QColor& color, const QString& text) {
        if (x + 18 > end) return;
        pcdGlyph(p, QRect(x, y, 18, lineHeight), glyph, color);
        x += 20;
        const int w = std::min(lfm.horizontalAdvance(text) + 2, std::max(0, end - x));
        PosTableUi::paintElided(p, QRect(x, y, w, lineHeight), text, Theme::darkText, pcdLineFont());
        x += w + 12;
    };
    time(QStringLiteral("arrow_forward"), kPcdIn, index.data(PointagesPageState::EntreeRole).toString());
    time(QStringLiteral("logout"), kPcdOut, index.data(PointagesPageState::SortieRole).toString());
    const QString terminal = index.data(PointagesPageState::SourceBadgeRole).toString();
    if (!terminal.isEmpty()) {
        // After the times when it fits there, else after the day (a phone's narrow card), and
        // only then cut short.
        const QFontMetrics pfm(pcdPillFont());
        const int wanted = pfm.horizontalAdvance(terminal) + 16;
        int bx = x;
        int by = y;
        int room = end - x;
        // Moves the badge only if the day's line offers more room. Wanting 90 with 50 left after
        // the times, it moves if the day leaves 120, but stays and is cut short if the day leaves
        // 40.
        if (wanted > room && end - (dayEnd + 10) > room) {
            bx = dayEnd + 10;
            by = dayTop + (lfm.height() - lineHeight) / 2;
            room = end - bx;
        }
        // 16 px is the pill's own side padding; with no more than that left, no text would fit, so
        // the badge is dropped.
        if (room > 16) {
            const QString shown = wanted <= room ? terminal : pfm.elidedText(terminal, Qt::ElideRight, room - 16);
            pcdPill(p, QRect(bx, by, std::min(room, pfm.horizontalAdvance(shown) + 16), lineHeight), shown, kPcdTerminal);
        }
    }
    p.restore();
}

bool PointagesCardDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Only the release counts, so one click emits at most one signal; other events are left to the
    // view.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton || !mayManage_ || !mayManage_()) return false;
    if (index.data(PointagesPageState::ValideRole).toBool()) return false;
    // Tests against the same translated text the pending pill is drawn with, since the text sets
    // the pill's width.
    if (!statusRect(option.rect, AppTranslations::tr(QStringLiteral("validate"))).contains(me->position().toPoint())) return false;
    // The model is not changed here: whoever listens to validateTapped does the validation.
    // Returning true marks the event as handled.
    emit validateTapped(index.row());
    return true;
}
