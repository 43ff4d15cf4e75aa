/*
 * Paints HR requests as cards in two looks, request and bonus, and reports clicks as a decision or
 * a tap. The row height comes from sizeHint(), which adds up the same constants and font heights
 * that paint() steps through, so a change to one layout needs the same change in the other. The
 * decidable role governs three things together: the extra height, the two buttons and their hit
 * areas. The button rectangles are computed from the row alone, which lets painting and clicking
 * share them.
 */
#include "hr/ui/hr_request_card_delegate.h"

#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "hr/hr_request_page_state.h"
#include "hr/ui/employer_row_avatar.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kHrcPadding = 14;
constexpr int kHrcGap = 4;
constexpr int kHrcAvatar = 42;
constexpr int kHrcButtons = 36;
constexpr int kHrcButtonsGap = 10;
constexpr int kHrcRadius = 14;

QFont hrcTitleFont() { return HeadingKit::heading(15).font; }
QFont hrcTextFont() { return Theme::font(13, 500); }
QFont hrcPillFont() { return Theme::font(11, 700); }
// Four pixels above and four below the text; hrcBodyHeight() counts on the same value for the
// bonus look's last line.
int hrcPillHeight() { return QFontMetrics(hrcPillFont()).height() + 8; }

// The row includes room for the card's shadow, so that is taken off before the padding. Text,
// avatar and buttons are all placed from this rectangle.
QRect hrcContent(const QRect& row) {
    return row.marginsRemoved(Card::shadowMargins()).adjusted(kHrcPadding, kHrcPadding, -kHrcPadding, -kHrcPadding);
}

// A model that gives no value for the role reads as false, and the card then has no buttons.
bool hrcDecidable(const QModelIndex& index) { return index.data(HrRequestPageState::DecidableRole).toBool(); }

// The pill's width as drawn, right-aligned in bounds.
int hrcPill(QPainter& p, const QRect& bounds, const QString& text, const QColor& color) {
    const QFontMetrics fm(hrcPillFont());
    // Ten pixels on each side of the text. The text is not elided, so a badge wider than the
    // bounds runs out past their left edge.
    const int w = fm.horizontalAdvance(text) + 20;
    // QRect::right() is the last pixel inside, hence the + 1: bounds from 0 to 99 and a width of
    // 30 start the pill at 70.
    const QRectF r(bounds.right() - w + 1, bounds.top(), w, hrcPillHeight());
    // Half a pixel inwards puts the one-pixel outline on pixel centres, which keeps it sharp under
    // antialiasing.
    const QRectF edge = r.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Theme::alpha(color, 0.25), 1));
    p.setBrush(Theme::alpha(color, 0.12));
    p.drawRoundedRect(edge, edge.height() / 2, edge.height() / 2);
    p.setPen(color);
    p.setFont(hrcPillFont());
    p.drawText(r, Qt::AlignCenter, text);
    return w;
}

// Returns the text after elision, so the caller records what is really visible. The alignment
// passed in is horizontal only; the vertical centring is added here.
QString hrcText(QPainter& p, const QRect& r, const QString& text, const QFont& font, const QColor& color, Qt::Alignment align = Qt::AlignLeft) {
    const QFontMetrics fm(font);
    p.setFont(font);
    p.setPen(color);
    const QString shown = fm.elidedText(text, Qt::ElideRight, r.width());
    p.drawText(r, align | Qt::AlignVCenter, shown);
    return shown;
}

QString hrcButton(QPainter& p, const QRect& r, const QColor& color, const QString& icon, const QString& text) {
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(color, 0.12));
    p.drawRoundedRect(QRectF(r), 10, 10);
    const QFont f = Theme::font(13, 700);
    // Measured as the painter lays it out, with a pixel for the rounding: a label that fits
    // must not come out elided ("Approuv…"). On a narrow card the label keeps the room and the
    // icon gives way.
    const QFontMetrics fm(f);
    const int full = fm.horizontalAdvance(text) + 1;
    // The icon takes 26 pixels with its gap, and 14 more stay free at the sides. On a button 150
    // wide, a label measured at 101 fits within 110 and keeps the icon; one of 121 drops it and
    // may use up to 138.
    const bool withIcon = full <= r.width() - 40;
    const int textW = withIcon ? full : qMin(full, r.width() - 12);
    // Icon and label are centred as one block: with 150 wide and a label of 101, the block is 127
    // and starts 11 pixels in.
    const int start = r.left() + (r.width() - ((withIcon ? 26 : 0) + textW)) / 2;
    if (withIcon) {
        QFont glyph(Theme::iconFamily());
        glyph.setPixelSize(18);
        p.setFont(glyph);
        p.setPen(color);
        p.drawText(QRect(start, r.top(), 20, r.height()), Qt::AlignCenter, Icons::glyph(icon));
    }
    p.setPen(color);
    p.setFont(f);
    const QString shown = fm.elidedText(text, Qt::ElideRight, textW);
    p.drawText(QRect(start + (withIcon ? 26 : 0), r.top(), textW, r.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    return shown;
}

// Mirrors the steps of y in paint(): title, gap, line, gap, last line. In the bonus look the last
// line also holds the pill, so the taller of the two counts. The avatar sets the least height.
int hrcBodyHeight(HrRequestCardDelegate::Look look) {
    const int t = QFontMetrics(hrcTitleFont()).height();
    const int s = QFontMetrics(hrcTextFont()).height();
    int left = t + kHrcGap + s + kHrcGap + s;
    if (look == HrRequestCardDelegate::Look::bonus) left = t + kHrcGap + s + kHrcGap + qMax(s, hrcPillHeight());
    return qMax(kHrcAvatar, left);
}
}  // namespace

HrRequestCardDelegate::HrRequestCardDelegate(Look look, ProduitImageLoader* images, QObject* parent)
    : QStyledItemDelegate(parent), look_(look), images_(images) {}

QSize HrRequestCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QMargins sm = Card::shadowMargins();
    int h = sm.top() + sm.bottom() + 2 * kHrcPadding + hrcBodyHeight(look_);
    // A decidable card is 46 pixels taller, 10 of gap and 36 of buttons, so a row whose role
    // changes needs its size asked for again.
    if (hrcDecidable(index)) h += kHrcButtonsGap + kHrcButtons;
    return QSize(option.rect.width(), h);
}

QRect HrRequestCardDelegate::approveRect(const QRect& row) {
    const QRect c = hrcContent(row);
    // Two equal halves around a gap of 10. A content width of 301 gives 145 each, and the odd
    // pixel widens the gap to 11 because the refuse button is anchored to the right edge.
    const int w = (c.width() - 10) / 2;
    return QRect(c.left(), c.bottom() - kHrcButtons + 1, w, kHrcButtons);
}

QRect HrRequestCardDelegate::refuseRect(const QRect& row) {
    const QRect c = hrcContent(row);
    const int w = (c.width() - 10) / 2;
    return QRect(c.right() - w + 1, c.bottom() - kHrcButtons + 1, w, kHrcButtons);
}

void HrRequestCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(option.rect.marginsRemoved(Card::shadowMargins())).adjusted(0.5, 0.5, -0.5, -0.5);
    // The shadow has to come before the card's fill, which covers its inner part.
    Paint::shadow(p, card, kHrcRadius, Theme::alpha(Theme::darkText, 0.04), 4, 16);
    const bool hovered = option.state & QStyle::State_MouseOver;
    p.setPen(QPen(Theme::alpha(Theme::border, 0.7), 1));
    p.setBrush(hovered ? Theme::surface.darker(102) : Theme::surface);
    p.drawRoundedRect(card, kHrcRadius, kHrcRadius);

    const QRect content = hrcContent(option.rect);
    const QString name = index.data(Qt::DisplayRole).toString();
    EmployerRowAvatar::paint(p, QRect(content.left(), content.top(), kHrcAvatar, kHrcAvatar), index, option, images_,
                             [&name](QPainter& q, const QRect& c) { PosTableUi::paintInitialsAvatar(q, c, name); });
    const int left = content.left() + kHrcAvatar + 12;
    const int right = content.right();
    const QFontMetrics tfm(hrcTitleFont());
    const QFontMetrics sfm(hrcTextFont());
    const QString badge = index.data(QueryListModel::BadgeRole).toString();
    const QColor badgeColor = index.data(QueryListModel::BadgeColorRole).value<QColor>();
    // The badge leads the recorded texts in both looks, whatever the order of drawing.
    QStringList drawn{badge};
    int y = content.top();
    if (look_ == Look::request) {
        // The pill is drawn before the name because its width decides what is left. With right -
        // left at 200 and a pill of 60, the name gets 132 pixels; qMax stops a wide badge from
        // making that negative.
        const int pill = hrcPill(p, QRect(left, y + (tfm.height() - hrcPillHeight()) / 2, right - left + 1, hrcPillHeight()), badge,
                                 badgeColor.isValid() ? badgeColor : Theme::slate);
        drawn << hrcText(p, QRect(left, y, qMax(0, right - left - pill - 8), tfm.height()), name, hrcTitleFont(), Theme::darkText);
        y += tfm.height() + kHrcGap;
        drawn << hrcText(p, QRect(left, y, right - left, sfm.height()), index.data(HrRequestPageState::KindRole).toString(), hrcTextFont(),
                Theme::slate);
        y += sfm.height() + kHrcGap;
        const QString days = index.data(QueryListModel::TrailingRole).toString();
        const int daysW = sfm.horizontalAdvance(days) + 2;
        drawn << hrcText(p, QRect(right - daysW + 1, y, daysW, sfm.height()), days, Theme::font(13, 700), Theme::darkText, Qt::AlignRight);
        drawn << hrcText(p, QRect(left, y, qMax(0, right - left - daysW - 8), sfm.height()), index.data(HrRequestPageState::PeriodRole).toString(),
                hrcTextFont(), Theme::slate);
    } else {
        const QString amount = index.data(QueryListModel::TrailingRole).toString();
        const QFont amountFont = Theme::font(15, 800);
        // The amount may take at most half of the text column and is elided beyond that. With a
        // column of 200 it stops at 100, which leaves the name 88 after the gap of 12.
        const int amountW = qMin(QFontMetrics(amountFont).horizontalAdvance(amount) + 2, (right - left) / 2);
        drawn << hrcText(p, QRect(right - amountW + 1, y, amountW, tfm.height()), amount, amountFont, Theme::successGreen, Qt::AlignRight);
        // The name gives way to the amount; the kind and period have their line whole (on a phone
        // the chip beside them cut the year); the label shares the last line with the chip.
        const int nameRight = right - amountW - 12;
        drawn << hrcText(p, QRect(left, y, qMax(0, nameRight - left), tfm.height()), name, hrcTitleFont(), Theme::darkText);
        y += tfm.height() + kHrcGap;
        drawn << hrcText(p, QRect(left, y, qMax(0, right - left), sfm.height()), index.data(QueryListModel::SubtitleRole).toString(),
                         hrcTextFont(), Theme::slate);
        y += sfm.height() + kHrcGap;
        // The same maximum as in hrcBodyHeight(); pill and label are each centred in it, so they
        // share a middle line whichever is taller.
        const int last = qMax(sfm.height(), hrcPillHeight());
        const int pill = hrcPill(p, QRect(left, y + (last - hrcPillHeight()) / 2, right - left + 1, hrcPillHeight()), badge,
                                 badgeColor.isValid() ? badgeColor : Theme::slate);
        const QString libelle = index.data(QueryListModel::DetailRole).toString();
        // An empty label is neither drawn nor recorded, so the list of drawn texts is one shorter.
        if (!libelle.isEmpty())
            drawn << hrcText(p, QRect(left, y + (last - sfm.height()) / 2, qMax(0, right - pill - 8 - left), sfm.height()), libelle,
                             Theme::font(12, 500), Theme::slate);
    }
    // The buttons hang from the bottom of the content, not from y, and rely on the height that
    // sizeHint() added for the same role.
    if (hrcDecidable(index)) {
        drawn << hrcButton(p, approveRect(option.rect), Theme::successGreen, QStringLiteral("check"), AppTranslations::tr(QStringLiteral("approve")));
        drawn << hrcButton(p, refuseRect(option.rect), Theme::errorRed, QStringLiteral("close"), AppTranslations::tr(QStringLiteral("refuse")));
    }
    p.restore();
    // What was drawn, on the view, for the screen checks.
    drawn_.record(index.row(), index.model()->rowCount(), qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget)), drawn);
}

bool HrRequestCardDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton) return false;
    const QPoint at = me->position().toPoint();
    // The button areas count only while the role is set. On a card without buttons, a click in the
    // same place is a plain tap.
    if (hrcDecidable(index)) {
        if (approveRect(option.rect).contains(at)) {
            // The flag is true for approve and false for refuse. Returning at once keeps a
            // decision from also opening the card.
            emit decided(index.row(), true);
            return true;
        }
        if (refuseRect(option.rect).contains(at)) {
            emit decided(index.row(), false);
            return true;
        }
    }
    emit tapped(index.row());
    return true;
}
