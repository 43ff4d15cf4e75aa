/*
 * Paints the customer table and turns mouse events on it into signals. Each call looks the
 * customer up in the shared ClientPageState by row number, so the view must show rows in the
 * state's order. Painting, clicks and tooltips get their rectangles from the same cells() and
 * buttons(), which keeps what is drawn and what reacts in step. A left press is only remembered;
 * the release then decides between a button, a long press and a plain tap.
 */
#include "customers/ui/client_row_delegate.h"

#include "customers/ui/client_list_paint.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// The QRgb constructor of QColor ignores the alpha byte, so these colours are opaque whatever the
// first two digits say.
const QColor kRowBlue(0xFF2563EB);
const QColor kRowGreen(0xFF0B8E36);
const QColor kRowRed(0xFFF44336);

// There is no default case, so a compiler can warn when a Button is added without its icon. Until
// it gets a case here and in colorOf and tipOf, a new button would look like the delete button.
QString iconOf(ClientRowDelegate::Button b) {
    switch (b) {
    case ClientRowDelegate::Button::view: return QStringLiteral("visibility");
    case ClientRowDelegate::Button::compte: return QStringLiteral("account_balance_wallet");
    case ClientRowDelegate::Button::edit: return QStringLiteral("edit");
    case ClientRowDelegate::Button::remove: break;
    }
    return QStringLiteral("delete");
}
QColor colorOf(ClientRowDelegate::Button b) {
    switch (b) {
    case ClientRowDelegate::Button::view: return PosTableUi::viewColor;
    case ClientRowDelegate::Button::compte: return kRowBlue;
    case ClientRowDelegate::Button::edit: return PosTableUi::editColor();
    case ClientRowDelegate::Button::remove: break;
    }
    return PosTableUi::deleteColor();
}
QString tipOf(ClientRowDelegate::Button b) {
    switch (b) {
    case ClientRowDelegate::Button::view: return T("view");
    case ClientRowDelegate::Button::compte: return T("open_compte_client");
    case ClientRowDelegate::Button::edit: return T("edit");
    case ClientRowDelegate::Button::remove: break;
    }
    return T("delete");
}

// A text cell: the value on two lines at most, a grey dash when there is none.
void textCell(QPainter& p, const QRect& cell, const std::optional<QString>& value) {
    p.save();
    // Blank counts as missing: a phone number made of spaces shows the dash too.
    const bool none = !value || value->trimmed().isEmpty();
    p.setFont(Theme::font(13, 500));
    p.setPen(none ? PosTableUi::emptyCellText : PosTableUi::cellText);
    const QFontMetrics fm(p.font());
    // Two line spacings, but no more than the cell: a spacing of 17 gives a box 34 high, centred
    // in the row.
    const int h = qMin(cell.height(), fm.lineSpacing() * 2);
    const QRect box(cell.left(), cell.center().y() - h / 2, cell.width(), h);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, none ? QStringLiteral("—") : *value);
    p.restore();
}
}  // namespace

ClientRowDelegate::ClientRowDelegate(ClientPageState& state, QObject* parent) : QStyledItemDelegate(parent), state_(state) {}

QStringList ClientRowDelegate::headerLabels() {
    QStringList out;
    for (const char* k : {"name", "phone", "address", "credit_voucher", "actions"}) out << T(k).toUpper();
    return out;
}

// One weight per column, in the order of headerLabels() and of the indexes paint() uses: 0 name, 1
// phone, 2 address, 3 badges, 4 buttons. The weights add up to 16, of which the badges take 4. A
// new column needs a change in all three places, and the buttons must stay last because buttonAt()
// reads cells().last().
QList<int> ClientRowDelegate::weights() { return {3, 3, 3, 4, 3}; }

QList<QRect> ClientRowDelegate::cells(const QRect& row) { return PosTableUi::weightedCells(row, weights(), sidePadding); }

// The position in this list is also the position of the square on the row. Without the account
// button the list is view, edit, remove, and edit moves from the third square to the second. So
// callers look up btns[i] and never assume a fixed place.
QList<ClientRowDelegate::Button> ClientRowDelegate::buttons() const {
    QList<Button> out{Button::view};
    if (state_.comptesOn()) out << Button::compte;
    if (state_.mayEdit()) out << Button::edit;
    if (state_.mayDelete()) out << Button::remove;
    return out;
}

QList<ClientRowDelegate::Badge> ClientRowDelegate::badges(const Customer& c, const std::optional<CustomerCreditInfo>& credit) const {
    const QString devise = state_.shop().devise;
    const auto money = [&](qint64 v) { return Money::moneyFormat(docdb::Value(v), devise); };
    QList<Badge> out;
    // Zero and negative amounts give no badge, and the account balance also needs accounts to be
    // switched on. With a balance of 500, no voucher and a credit of 200, the list holds the blue
    // badge and then the red one.
    if (state_.comptesOn() && c.soldeCompte > 0) out << Badge{T("client_balance_label") + QStringLiteral(" : ") + money(c.soldeCompte), kRowBlue};
    if (c.carteReduction > 0) out << Badge{T("voucher") + QStringLiteral(" : ") + money(c.carteReduction), kRowGreen};
    if (credit && credit->totalCredit > 0) out << Badge{T("credit") + QStringLiteral(" : ") + money(credit->totalCredit), kRowRed};
    return out;
}

QSize ClientRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), rowHeight);
}

void ClientRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::optional<Customer> c = state_.customerAt(index.row());
    // A row without a customer is left unpainted.
    if (!c) return;
    QPainter& p = *painter;
    p.save();
    const QRect r = option.rect;
    // The shade follows the customer, not its place in the list.
    p.fillRect(r, PosTableUi::rowShade(c->id));
    // Laid over the shade, so it must come after it and before any text.
    if (option.state & QStyle::State_MouseOver) p.fillRect(r, PosTableUi::hoverTint);
    p.setPen(PosTableUi::rule);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    const QList<QRect> cs = cells(r);

    // Name: the avatar (radius 18) and the name in bold on one line.
    constexpr int radius = 18;
    ClientListPaint::avatar(p, QPoint(cs[0].left() + radius, cs[0].center().y()), radius, c->nom);
    p.setFont(Theme::font(14, 700));
    p.setPen(PosTableUi::moneyText);
    // The avatar is 2 * 18 = 36 wide and the gap 10, so the name starts 46 to the right of the
    // cell's edge.
    const QRect name = cs[0].adjusted(2 * radius + 10, 0, 0, 0);
    p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(p.font()).elidedText(c->nom, Qt::ElideRight, name.width()));

    textCell(p, cs[1], c->telephone);
    textCell(p, cs[2], c->adresse);

    const QList<Badge> bs = badges(*c, state_.creditOf(c->id));
    if (bs.isEmpty()) {
        textCell(p, cs[3], std::nullopt);
    } else {
        // Pills side by side, on a second line when the first is full.
        const int h = ClientListPaint::pillSize(bs.first().text).height();
        // This first pass only counts the lines, so that the block can be centred before anything
        // is drawn. In a cell 250 wide, pills of 120, 100 and 90 go 120, then 120 + 6 + 100 = 226,
        // then 226 + 6 + 90 = 322, which is too wide: two lines. With pills 24 high the block is 2
        // * 24 + 4 = 52, so y starts 26 above the centre.
        int lines = 1, width = 0;
        for (const Badge& b : bs) {
            const int w = ClientListPaint::pillSize(b.text).width();
            if (width > 0 && width + 6 + w > cs[3].width()) {
                ++lines;
                width = w;
            } else {
                width += (width > 0 ? 6 : 0) + w;
            }
        }
        int y = cs[3].center().y() - (lines * h + (lines - 1) * 4) / 2;
        int x = cs[3].left();
        for (const Badge& b : bs) {
            const int w = ClientListPaint::pillSize(b.text).width();
            // The first pill of a line is never moved down, even when it is wider than the cell;
            // otherwise it would leave an empty line above it.
            if (x > cs[3].left() && x + w > cs[3].right()) {
                x = cs[3].left();
                y += h + 4;
            }
            const QRect drawn = ClientListPaint::pill(p, QRect(x, y, cs[3].right() - x, h), b.text, b.color);
            // right() is the last pixel inside the pill, so adding 7 leaves the gap of 6 that the
            // first pass counted.
            x = drawn.right() + 7;
        }
    }

    const QList<Button> btns = buttons();
    const QList<QRect> squares = PosTableUi::actionRowRects(cs[4], int(btns.size()));
    const QPoint mouse = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
    for (int b = 0; b < squares.size(); ++b)
        PosTableUi::paintActionIconButton(p, squares[b], colorOf(btns[b]), iconOf(btns[b]),
                                          (option.state & QStyle::State_MouseOver) && squares[b].contains(mouse));
    p.restore();
}

std::optional<ClientRowDelegate::Button> ClientRowDelegate::buttonAt(const QRect& row, const QPoint& pos) const {
    const QList<Button> btns = buttons();
    // Computed again from the row's rectangle, as in paint(), so no positions need to be stored
    // per row.
    const QList<QRect> squares = PosTableUi::actionRowRects(cells(row).last(), int(btns.size()));
    for (int i = 0; i < squares.size(); ++i)
        if (squares[i].contains(pos)) return btns[i];
    return std::nullopt;
}

bool ClientRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* me = static_cast<const QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            // A right click acts on the press, without waiting for the release. A user who may not
            // record a debt gets false, and the view treats the event as its own.
            const std::optional<Customer> c = state_.customerAt(index.row());
            if (!c || !state_.mayRecordDebt()) return false;
            emit longPressed(*c);
            return true;
        }
        // Only notes where and when the press began. Returning false lets the view go on with its
        // normal handling of the press.
        if (me->button() == Qt::LeftButton) {
            pressedRow_ = index.row();
            pressedAt_ = me->timestamp();
        }
        return false;
    }
    const std::optional<QPoint> at = ClientListPaint::leftRelease(event);
    const std::optional<Customer> c = at ? state_.customerAt(index.row()) : std::nullopt;
    if (!c) return false;
    // Held means released on the row of the press, at least 500 ms later: pressed at 12000, a
    // release at 12500 counts and one at 12499 does not. The time is added to the press rather
    // than subtracted from the release because the values are unsigned and a difference could wrap
    // around.
    const bool held = pressedRow_ == index.row() && static_cast<const QMouseEvent*>(event)->timestamp() >= pressedAt_ + kLongPressMs;
    pressedRow_ = -1;
    // The button comes first, so a long hold on a button still presses that button. A long hold
    // elsewhere falls back to a plain tap for a user who may not record debts.
    if (const auto b = buttonAt(option.rect, *at)) emit buttonTapped(*c, *b);
    else if (held && state_.mayRecordDebt()) emit longPressed(*c);
    else emit tapped(*c);
    return true;
}

bool ClientRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip)
        if (const auto b = buttonAt(option.rect, event->pos())) {
            QToolTip::showText(event->globalPos(), tipOf(*b), view);
            return true;
        }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
