/*
 * Paints credit reminders as cards and turns clicks on their painted buttons into a signal
 * carrying the order id and the button. One layout function computes every rectangle from the
 * row's rectangle and the card's data. The size hint, painting, click test and tooltip all use it,
 * so what is drawn is also what reacts. Cards are read from the model by row, and a row without a
 * card takes no height, paints nothing and ignores clicks.
 */
#include "customers/ui/reminder_card_delegate.h"

#include "cash/caisse.h"
#include "customers/ui/client_list_paint.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "ui/card_frame.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <utility>

namespace {
constexpr int kGap = 8;  // between cards
constexpr int kCardPadding = 14;
constexpr int kLine = 20;
constexpr int kButtonHeight = 34;
constexpr int kIgnore = 32;

QFont nameFont() { return Theme::font(15, 800); }
QFont bodyFont() { return Theme::font(13, 500); }
QFont buttonFont() { return Theme::font(13, 700); }

// Positions in the list returned by texts(); both must keep the same order, or a text is drawn in
// another's place.
enum Text { kName, kPhone, kNumero, kCredit, kDate, kTomorrow, kSeven, kOther };

// Draws the icon as a character of the icon font. The painter keeps that font and colour
// afterwards, so callers set their own again before drawing text.
void drawIcon(QPainter& p, const QRect& box, const QString& name, const QColor& color, int size) {
    QFont icon(Theme::iconFamily());
    icon.setPixelSize(size);
    p.setFont(icon);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, Icons::glyph(name));
}

// Measures with the painter's current font, which must therefore be set before the call.
void drawElided(QPainter& p, const QRect& box, const QString& text) {
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(p.font()).elidedText(text, Qt::ElideRight, box.width()));
}
}  // namespace

ReminderCardDelegate::ReminderCardDelegate(const CreditReminderModel& model, QString currency, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), currency_(std::move(currency)) {}

// An invalid order date leaves the caption with nothing after it, and the phone stays in the list
// even when empty, so the positions never shift.
QStringList ReminderCardDelegate::texts(const CreditReminders::Card& c) const {
    const QString date = c.dateCommande.isValid() ? Dates::dateFormat(Caisse::isoText(c.dateCommande)) : QString();
    return {c.nom,
            c.telephone,
            T("number") + QStringLiteral(" ") + c.numero,
            Money::moneyFormat(docdb::Value(c.credit), currency_),
            T("order") + QStringLiteral(": ") + date,
            T("tomorrow"),
            T("seven_days"),
            T("other")};
}

// For an item at 0,0 that is 328 wide, with a phone and an 80 by 24 badge, the inner area runs
// from x 14 to 313. The number line starts at y 62, the rule lies at 92, the date at 100 and the
// buttons at 132. The card is then 132 + 34 + 14 = 180 high.
ReminderCardDelegate::Layout ReminderCardDelegate::layout(const QRect& item, const CreditReminders::Card& c) const {
    Layout l;
    // Laid out from the top: a card without a phone is a line shorter.
    const QRect inner = item.adjusted(kCardPadding, kCardPadding, -kCardPadding, 0);
    const QString credit = texts(c)[kCredit];
    const QSize pill = ClientListPaint::pillSize(credit, inner.width() / 2);
    l.ignore = QRect(inner.right() + 1 - kIgnore, inner.top() - 4, kIgnore, kIgnore);
    l.badge = QRect(inner.right() + 1 - pill.width(), l.ignore.bottom() + 4, pill.width(), pill.height());
    // Texts stop 10 pixels before the ignore button or the badge, whichever reaches further left.
    // With left edges of 282 and 234, the limit is 224.
    const int textRight = qMin(l.ignore.left(), l.badge.left()) - 10;
    int y = inner.top();
    l.name = QRect(inner.left(), y, textRight - inner.left(), 22);
    y += 26;
    if (!c.telephone.isEmpty()) {
        l.phone = QRect(inner.left(), y, textRight - inner.left(), kLine);
        y += kLine + 2;
    }
    l.numero = QRect(inner.left(), y, textRight - inner.left(), kLine);
    // The rule must clear both columns. Without a phone the number line can end above the badge,
    // and the badge then sets the position.
    y = qMax(y + kLine, l.badge.bottom()) + 10;
    l.rule = QRect(inner.left(), y, inner.width(), 1);
    l.date = QRect(inner.left(), y + 8, inner.width(), kLine);
    const int by = l.date.bottom() + 1 + 12;
    const int w = (inner.width() - 2 * 8) / 3;
    l.tomorrow = QRect(inner.left(), by, w, kButtonHeight);
    l.sevenDays = QRect(l.tomorrow.right() + 9, by, w, kButtonHeight);
    // The last button takes what the division by three leaves over. For an inner width of 300, the
    // first two are 94 wide and this one 96, so it ends flush with the inner edge.
    l.other = QRect(l.sevenDays.right() + 9, by, inner.right() - l.sevenDays.right() - 8, kButtonHeight);
    l.card = QRect(item.left(), item.top(), item.width(), l.other.bottom() + 1 + kCardPadding - item.top());
    return l;
}

QSize ReminderCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const CreditReminders::Card* c = model_.at(index.row());
    if (!c) return QSize(option.rect.width(), 0);
    // The probe's height of 1000 has no effect, since layout() reads only the position and width.
    // Widths below 300, including zero, are measured as 300. The gap is added under the card: a
    // 180 high card asks for 188.
    return QSize(option.rect.width(), layout(QRect(0, 0, qMax(option.rect.width(), 300), 1000), *c).card.height() + kGap);
}

void ReminderCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const CreditReminders::Card* c = model_.at(index.row());
    if (!c) return;
    const Layout l = layout(option.rect, *c);
    const QStringList t = texts(*c);
    QPainter& p = *painter;
    p.save();
    // The card's rectangle is shorter than the row by the gap, which stays unpainted and separates
    // the cards.
    CardFrame::paintFlat(p, l.card);

    p.setFont(nameFont());
    p.setPen(Theme::darkText);
    drawElided(p, l.name, t[kName]);
    // layout() leaves this rectangle null when the customer has no phone.
    if (!l.phone.isNull()) {
        drawIcon(p, QRect(l.phone.left(), l.phone.top(), 18, l.phone.height()), QStringLiteral("phone"), Theme::slate, 15);
        p.setFont(bodyFont());
        p.setPen(Theme::slate);
        drawElided(p, l.phone.adjusted(22, 0, 0, 0), t[kPhone]);
    }
    p.setFont(bodyFont());
    p.setPen(Theme::slate);
    drawElided(p, l.numero, t[kNumero]);

    drawIcon(p, l.ignore, QStringLiteral("visibility_off"), Theme::slate, 20);
    ClientListPaint::pill(p, l.badge, t[kCredit], Theme::errorRed);

    p.setPen(QPen(Theme::border, 1, Qt::DotLine));
    p.drawLine(l.rule.topLeft(), l.rule.topRight());
    p.setFont(bodyFont());
    p.setPen(Theme::slate);
    drawElided(p, l.date, t[kDate]);

    p.setFont(buttonFont());
    const QList<std::pair<QRect, QString>> buttons{{l.tomorrow, t[kTomorrow]}, {l.sevenDays, t[kSeven]}, {l.other, t[kOther]}};
    for (const auto& [r, text] : buttons) {
        p.setPen(QPen(Theme::brand, 1.2));
        p.setBrush(Theme::alpha(Theme::brand, 0.06));
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.drawText(r, Qt::AlignCenter, QFontMetrics(p.font()).elidedText(text, Qt::ElideRight, r.width() - 8));
    }
    p.restore();
}

// Reacts to the release of the left button only. Returns true when a button was hit; a release
// elsewhere on the card returns false, leaving the event unhandled.
bool ReminderCardDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    const std::optional<QPoint> released = ClientListPaint::leftRelease(event);
    const CreditReminders::Card* c = released ? model_.at(index.row()) : nullptr;
    if (!c) return false;
    const Layout l = layout(option.rect, *c);
    // Copied before the signal goes out, because a slot may change the model and c points to a
    // card held there.
    const QString id = c->id;
    if (l.ignore.contains(*released)) emit tapped(id, Hit::ignore);
    else if (l.tomorrow.contains(*released)) emit tapped(id, Hit::tomorrow);
    else if (l.sevenDays.contains(*released)) emit tapped(id, Hit::sevenDays);
    else if (l.other.contains(*released)) emit tapped(id, Hit::other);
    else return false;
    return true;
}

bool ReminderCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    const CreditReminders::Card* c = model_.at(index.row());
    // Only the ignore button, which is an icon without words, gets this tooltip; other help
    // requests go to the base class.
    if (c && event->type() == QEvent::ToolTip && layout(option.rect, *c).ignore.contains(event->pos())) {
        QToolTip::showText(event->globalPos(), T("ignore_today"), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
