/*
 * Lays out, paints and hit-tests the customer cards of a list. layout() works out a card's
 * rectangles from the item's rectangle and the customer, and sizing, painting and tap handling
 * each call it afresh, so what is drawn and what answers a tap agree while the page state stays
 * the same. That state also decides which chips and action icons a card has. A release of the left
 * button inside a card ends in the tapped signal, which tells the receiver what was hit; nothing
 * is acted on here.
 */
#include "customers/ui/client_card_delegate.h"

#include "customers/client_page_rules.h"
#include "customers/ui/client_list_paint.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QtMath>

namespace {

const QColor kGreen(0xFF0B8E36);
const QColor kBlue(0xFF2563EB);
const QColor kRed(0xFFF44336);
constexpr int kMargin = 6;    // around a card
constexpr int kPadding = 12;  // inside it
constexpr int kGap = 6;
// The 25-pixel glyph with 6 pixels on each side: a 37-pixel square that is easier to hit than the
// glyph itself.
constexpr int kIcon = 25 + 12;

// "Label: value", the label in bold, wrapped to the width.
void fillLine(QTextDocument& doc, const QString& label, const std::optional<QString>& value, int width) {
    // Without a margin the measured height is that of the text alone, which layout() relies on to
    // stack the lines.
    doc.setDocumentMargin(0);
    doc.setDefaultFont(Theme::font(13, 500));
    doc.setTextWidth(width);
    // Both texts are escaped because the document reads HTML: a name holding "<" would otherwise
    // be taken for a tag. The three values go through one arg() call, so a "%1" inside a name is
    // not replaced in turn.
    doc.setHtml(QStringLiteral("<span style=\"color:%1\"><b>%2</b>: %3</span>")
                    .arg(Theme::darkText.name(), label.toHtmlEscaped(), value.value_or(QString()).toHtmlEscaped()));
}

// The index must lie within kinds; a kind other than the two named here gets the credit's red.
QColor chipColor(int index, const QStringList& kinds) {
    const QString& k = kinds[index];
    return k == QLatin1String("bon") ? kGreen : k == QLatin1String("solde") ? kBlue : kRed;
}
}  // namespace

// One card's geometry, in the coordinates of the rectangle given to layout(). It is recomputed on
// each use, not cached, so it needs no invalidating when the customer or the rights change.
struct ClientCardDelegate::Layout {
    QRect card;
    QPoint avatarCentre;
    int radius = 0;
    QRect lines;                 // where the three lines start, their width
    QList<int> lineHeights;
    // The chip lists run in parallel: entry i of the rectangles, texts and kinds describes the
    // same chip.
    QList<QRect> chipRects;
    QStringList chipTexts;
    QStringList chipKinds;
    QList<QRect> actionRects;    // with actions()
    QRect compteButton;          // the phone's text button
};

// The page state is held by reference and must outlive the delegate.
ClientCardDelegate::ClientCardDelegate(ClientPageState& state, Kind kind, QObject* parent)
    : QStyledItemDelegate(parent), state_(state), kind_(kind) {}

QStringList ClientCardDelegate::chips(const Customer& c, const std::optional<CustomerCreditInfo>& credit) const {
    const QString devise = state_.shop().devise;
    QStringList out;
    if (c.carteReduction > 0) out << T("gift_voucher") + QStringLiteral(": ") + Money::moneyFormat(docdb::Value(c.carteReduction), devise);
    if (state_.comptesOn() && c.soldeCompte > 0)
        out << T("compte_client_balance") + QStringLiteral(": ") + Money::moneyFormat(docdb::Value(c.soldeCompte), devise);
    if (credit && credit->totalCredit > 0) out << ClientPageRules::creditChip(*credit, devise);
    return out;
}

// The list's order is the icons' order from left to right. Painting and hit-testing pair it with
// the action rectangles by index, so both must take it from here.
QList<ClientCardDelegate::Hit> ClientCardDelegate::actions() const {
    QList<Hit> out;
    if (kind_ == Kind::mobile) return out;
    if (state_.comptesOn()) out << Hit::compte;
    if (state_.mayEdit()) out << Hit::edit;
    if (state_.mayDelete()) out << Hit::remove;
    return out;
}

ClientCardDelegate::Layout ClientCardDelegate::layout(const QRect& item, const Customer& c) const {
    Layout l;
    const bool mobile = kind_ == Kind::mobile;
    // The bottom set here is provisional and is replaced once the content has been measured, which
    // lets sizeHint() pass an arbitrary height.
    l.card = item.adjusted(mobile ? 0 : 2, kMargin, mobile ? 0 : -2, -kMargin);
    l.radius = mobile ? 22 : 28;
    const QRect inner = l.card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    // A wide card sets the avatar beside the lines, a narrow one above them.
    const bool beside = inner.width() >= 300;
    l.avatarCentre = QPoint(inner.left() + l.radius, inner.top() + l.radius);
    int y = beside ? inner.top() : inner.top() + 2 * l.radius + kGap;
    const int left = beside ? inner.left() + 2 * l.radius + kPadding : inner.left();
    // A desktop item 400 wide at x 0 has its inner area from 14 to 385, so the lines start at 14 +
    // 56 + 12 = 82 and are 304 wide. The floor of 40 keeps the wrap width positive on a very
    // narrow card.
    const int width = qMax(40, inner.right() - left + 1);
    const std::pair<const char*, std::optional<QString>> rows[] = {{"name", c.nom}, {"phone", c.telephone}, {"address", c.adresse}};
    l.lines = QRect(left, y, width, 0);
    for (const auto& [key, value] : rows) {
        QTextDocument doc;
        fillLine(doc, T(key), value, width);
        const int h = qCeil(doc.size().height());
        l.lineHeights << h;
        y += h + 2;
    }
    // Chips flow under the lines.
    const std::optional<CustomerCreditInfo> credit = state_.creditOf(c.id);
    l.chipTexts = chips(c, credit);
    // These conditions repeat those of chips() in the same order. A change to one must be made in
    // the other, or the colours would slip to the wrong chip or the index run past the list.
    if (c.carteReduction > 0) l.chipKinds << QStringLiteral("bon");
    if (state_.comptesOn() && c.soldeCompte > 0) l.chipKinds << QStringLiteral("solde");
    if (credit && credit->totalCredit > 0) l.chipKinds << QStringLiteral("credit");
    int x = left;
    if (!l.chipTexts.isEmpty()) y += kGap;
    int rowBottom = y;
    for (const QString& t : l.chipTexts) {
        QSize s = ClientListPaint::pillSize(t, width);
        // The first chip of a row is not wrapped, however wide, as that would only leave an empty
        // row. In a column of 200, a chip of 120 puts the next at 126; one of 90 would end at 216
        // and so goes below.
        if (x > left && x + s.width() > left + width) {
            x = left;
            y = rowBottom + 4;
        }
        const QRect r(x, y, s.width(), s.height());
        l.chipRects << r;
        x = r.right() + 7;
        rowBottom = r.bottom() + 1;
    }
    // Beside short lines the avatar can reach lower than the text and chips; above them, its
    // height is already counted in y.
    y = qMax(rowBottom, beside ? inner.top() + 2 * l.radius : 0);
    const QList<Hit> acts = actions();
    if (!acts.isEmpty()) {
        y += kGap;
        // Counted back from the right edge so that the icons end flush with it: three take 3 × 37
        // + 2 × 4 = 119 pixels.
        int ax = inner.right() + 1 - int(acts.size()) * kIcon - (int(acts.size()) - 1) * 4;
        for (int i = 0; i < acts.size(); ++i, ax += kIcon + 4) l.actionRects << QRect(ax, y, kIcon, kIcon);
        y += kIcon;
    }
    if (mobile && state_.comptesOn()) {
        y += kGap;
        const QFontMetrics fm(Theme::font(13, 700));
        const int w = fm.horizontalAdvance(T("compte_client_profile")) + 24;
        l.compteButton = QRect(inner.right() + 1 - w, y, w, 32);
        y += 32;
    }
    l.card.setBottom(y + kPadding);
    return l;
}

QSize ClientCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const std::optional<Customer> c = state_.customerAt(index.row());
    if (!c) return QSize(width_, 0);
    // The height depends on where the lines wrap, so width_ has to match the width the view gives
    // the items when painting.
    const Layout l = layout(QRect(0, 0, width_, 10000), *c);
    return QSize(width_, l.card.bottom() + kMargin + 1);
}

void ClientCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::optional<Customer> c = state_.customerAt(index.row());
    if (!c) return;
    // Matched by id rather than by row, so the highlight follows the customer when rows shift.
    const bool selected = state_.selectedClient() && state_.selectedClient()->id == c->id;
    paintCard(*painter, layout(option.rect, *c), *c, selected);
}

void ClientCardDelegate::paintCard(QPainter& p, const Layout& l, const Customer& c, bool selected) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(selected ? Theme::brand : Theme::border, selected ? 2 : 1));
    p.setBrush(Theme::surface);
    // The outline is centred on the rectangle's edge; the inset of 1 keeps the 2-pixel selected
    // border inside the card.
    p.drawRoundedRect(QRectF(l.card).adjusted(1, 1, -1, -1), 12, 12);
    ClientListPaint::avatar(p, l.avatarCentre, l.radius, c.nom);
    // Must list the same fields in the same order as layout(), whose measured heights are read by
    // index below.
    const std::pair<const char*, std::optional<QString>> rows[] = {{"name", c.nom}, {"phone", c.telephone}, {"address", c.adresse}};
    int y = l.lines.top();
    for (int i = 0; i < 3; ++i) {
        QTextDocument doc;
        fillLine(doc, T(rows[i].first), rows[i].second, l.lines.width());
        p.save();
        // The document draws from its own origin, so the painter is moved to the line, and
        // restored so that the shifts do not add up.
        p.translate(l.lines.left(), y);
        doc.drawContents(&p);
        p.restore();
        y += l.lineHeights[i] + 2;
    }
    for (int i = 0; i < l.chipRects.size(); ++i)
        ClientListPaint::pill(p, l.chipRects[i], l.chipTexts[i], chipColor(i, l.chipKinds));
    const QList<Hit> acts = actions();
    for (int i = 0; i < acts.size() && i < l.actionRects.size(); ++i) {
        const Hit h = acts[i];
        const QColor color = h == Hit::compte ? kBlue : h == Hit::edit ? PosTableUi::editColor() : PosTableUi::deleteColor();
        const QString icon = h == Hit::compte ? QStringLiteral("account_balance_wallet")
                             : h == Hit::edit ? QStringLiteral("edit")
                                              : QStringLiteral("delete");
        QFont f(Theme::iconFamily());
        f.setPixelSize(25);
        p.setFont(f);
        p.setPen(color);
        p.drawText(l.actionRects[i], Qt::AlignCenter, Icons::glyph(icon));
    }
    if (!l.compteButton.isNull()) {
        p.setFont(Theme::font(13, 700));
        p.setPen(Theme::brand);
        p.drawText(l.compteButton, Qt::AlignCenter, T("compte_client_profile"));
    }
    p.restore();
}

bool ClientCardDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    // Other events give no point, so no customer is looked up and the one test below covers them
    // as well as a row without a customer.
    const std::optional<QPoint> released = ClientListPaint::leftRelease(event);
    const std::optional<Customer> c = released ? state_.customerAt(index.row()) : std::nullopt;
    if (!c) return false;
    const Layout l = layout(option.rect, *c);
    const QPoint at = *released;
    if (!l.card.contains(at)) return false;
    // The buttons lie inside the card, so they are tried first; otherwise a tap on one would count
    // as a tap on the card.
    const QList<Hit> acts = actions();
    for (int i = 0; i < acts.size() && i < l.actionRects.size(); ++i)
        if (l.actionRects[i].contains(at)) {
            emit tapped(*c, acts[i]);
            return true;
        }
    if (!l.compteButton.isNull() && l.compteButton.contains(at)) {
        emit tapped(*c, Hit::compte);
        return true;
    }
    emit tapped(*c, Hit::card);
    return true;
}
