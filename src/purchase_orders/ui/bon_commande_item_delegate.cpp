/*
 * Draws a purchase order straight onto a list view's painter, as a card or as a table row
 * according to one mode flag, and sizes it to match. Each paint, and each card's size, fetches the
 * order afresh by row number; a row with no order is left blank. The content is drawn first and
 * the buttons after it, at positions computed by the same function that serves hit-testing. The
 * height added for a note or a reception date must therefore agree between the size, the button
 * position and the drawing code.
 */
#include "purchase_orders/ui/bon_commande_item_delegate.h"

#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "suppliers/fournisseur_keys.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QScrollBar>
#include <QStyle>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>

namespace {
namespace BCP = BonCommandePresentation;
// Height of a card with neither note nor reception date. The margins in cardInside take 16 pixels
// at the top and 16 at the bottom, leaving 168 for content.
constexpr int kCardHeight = 200;
// Height of one optional line, the same 22 as the line step in paintCard; the two must change
// together or the buttons drift from the text above them.
constexpr int kCardExtraLine = 22;
constexpr int kRowHeight = 72;
constexpr int kSide = 16;
// Relative widths in column order: number, date, user, supplier, total, status, actions. The
// header and the rows both read this list, so they line up, and actionRects relies on the actions
// column being last.
const QList<int> kColumns = {2, 2, 2, 2, 3, 2, 4};

QString nomOf(const docdb::Map& m) { return m.value(FournisseurKeys::nom).toString(); }
QString dateText(const QDateTime& at) { return Dates::dateFormat(at.toString(Qt::ISODate)); }
QString receivedOn(const QDateTime& at) { return trParams(QStringLiteral("purchase_order_received_on"), {{QStringLiteral("date"), dateText(at)}}); }
// Callers dereference dateReception only after this returns true, so the has_value test must stay
// part of it.
bool showsReception(const BonCommande& b) { return b.statut == StatutBonCommande::recu && b.dateReception.has_value(); }
bool hasNote(const BonCommande& b) { return b.note && !b.note->isEmpty(); }

// The card's text area, and the top of its row of buttons (beside the payment's badge), under
// the number, three lines, the note's two and the total.
QRect cardInside(const QRect& row) { return row.adjusted(12, 6, -12, -6).adjusted(14, 10, -14, -10); }
// The 130 is the sum of paintCard's steps: 30 for the number, 3 x 22 for the lines, 10 around the
// divider and 24 for the total. A note adds 44, giving 174. Changing any of those steps means
// changing this figure too.
int cardActionsTop(const QRect& row, const BonCommande& b) { return cardInside(row).top() + 130 + (hasNote(b) ? kCardExtraLine * 2 : 0); }

void text(QPainter& p, const QRect& r, const QString& s, const QColor& c, int size, int weight, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter,
          bool italic = false) {
    QFont f = Theme::font(size, weight);
    f.setItalic(italic);
    PosTableUi::paintElided(p, r, s, c, f, a);
}
// The text on two lines at most, broken at a word, the second elided.
QStringList twoLines(const QFontMetrics& fm, const QString& s, int width) {
    return PosTableUi::twoLines(fm, s, width);
}
}  // namespace

// The session is kept by reference, so it must outlive the delegate; it is read again each time
// the buttons are worked out.
BonCommandeItemDelegate::BonCommandeItemDelegate(OrderAt orderAt, const SessionUserSource& session, QString devise, QObject* parent)
    : QStyledItemDelegate(parent), orderAt_(std::move(orderAt)), session_(session), devise_(std::move(devise)) {}

QColor BonCommandeItemDelegate::colorOf(BCP::Famille famille) {
    switch (famille) {
    case BCP::Famille::orange: return Theme::orange;
    case BCP::Famille::vert: return Theme::successGreen;
    case BCP::Famille::bleu: return Theme::info;
    case BCP::Famille::rouge: return Theme::errorRed;
    }
    // Reached only by a value that matches no case. Keeping it outside the switch, with no default
    // label, lets a compiler that checks enum switches point out a family added later.
    return Theme::slate;
}

QString BonCommandeItemDelegate::iconOf(Action a) {
    switch (a) {
    case Action::imprimer: return QStringLiteral("print");
    case Action::paiements: return QStringLiteral("payments");
    case Action::partager: return QStringLiteral("share");
    case Action::valider: return QStringLiteral("check_circle");
    case Action::recevoir: return QStringLiteral("inventory");
    case Action::annuler: return QStringLiteral("close");
    }
    return {};
}

QColor BonCommandeItemDelegate::actionColor(Action a, const BonCommande& b) {
    switch (a) {
    case Action::imprimer: return Theme::info;
    // The payments button doubles as a status sign: green once estSolde holds for the order,
    // orange until then.
    case Action::paiements: return BCP::estSolde(b) ? Theme::successGreen : Theme::orange;
    case Action::partager: return Theme::slate;
    case Action::valider: return Theme::successGreen;
    case Action::recevoir: return Theme::info;
    case Action::annuler: return Theme::errorRed;
    }
    return Theme::slate;
}

QString BonCommandeItemDelegate::tooltipOf(Action a, const BonCommande& b) {
    const auto t = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); };
    switch (a) {
    case Action::imprimer: return t("print");
    case Action::paiements: return BCP::paiementsLibelle(b);
    case Action::partager: return t("share");
    case Action::valider: return t("validate_purchase_order");
    case Action::recevoir: return t("receive_purchase_order");
    case Action::annuler: return t("cancel_purchase_order");
    }
    return {};
}

QString BonCommandeItemDelegate::money(qint64 amount) const { return Money::moneyFormat(docdb::Value(amount), devise_); }

QWidget* BonCommandeItemDelegate::header() {
    const auto t = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); };
    QList<QWidget*> cells{PosTableUi::headerCell(AppTranslations::tr(QStringLiteral("number")), kColumns[0])};
    int i = 1;
    // The five keys fill columns 1 to 5 and must keep the order in which paintRow fills its cells,
    // with user before supplier; a card lists those two the other way round.
    for (const char* key : {"date", "user", "supplier", "total", "status"}) cells << PosTableUi::headerCell(t(key), kColumns[i++]);
    cells << PosTableUi::headerCell(t("actions"), kColumns[6], Qt::AlignHCenter);
    QWidget* bar = PosTableUi::headerBar(cells);
    bar->setObjectName(QStringLiteral("bonCommandeTableHeader"));
    return bar;
}

// Follows the card's content whatever the current mode, and leaves out the note and the reception
// date under the same conditions as the card does.
QStringList BonCommandeItemDelegate::texts(const BonCommande& b) const {
    const auto t = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); };
    QStringList out{b.numero, BCP::statut(b.statut).texte, t("date") + QStringLiteral(": ") + dateText(b.date),
                    t("supplier") + QStringLiteral(": ") + nomOf(b.fournisseur), t("user") + QStringLiteral(": ") + nomOf(b.utilisateur)};
    if (b.note && !b.note->isEmpty()) out << t("note") + QStringLiteral(": ") + *b.note;
    out << BCP::articles(int(b.lignes.size())) << money(b.total) << BCP::paiement(b.montantPaye, b.montantRestant).texte;
    if (showsReception(b)) out << receivedOn(*b.dateReception);
    return out;
}

int BonCommandeItemDelegate::cardWidth(int viewportWidth) {
    // Integer division counts the cards that fit: 1200 / 380 gives 3 columns of 399 pixels, 800
    // gives 2 of 399. At 300 the count would be 0, and the clamp makes it 1, which also prevents a
    // division by zero below.
    const int columns = std::clamp(viewportWidth / kCardMinWidth, 1, kCardMaxColumns);
    // A pixel short of the share, so that the last column never wraps.
    return std::max(1, viewportWidth / columns - 1);
}

QSize BonCommandeItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Table rows have one fixed height, so the order need not be fetched.
    if (table_) return QSize(option.rect.width(), kRowHeight);
    int h = kCardHeight;
    // With no order for the row the base height stands. With one, a note adds 44 and a reception
    // date 22, so the tallest card is 266. The note always counts as two lines, even if its text
    // fills one, and paintCard pads to match.
    if (const std::optional<BonCommande> b = orderAt_(index.row())) {
        if (hasNote(*b)) h += kCardExtraLine * 2;
        if (showsReception(*b)) h += kCardExtraLine;
    }
    // Cards side by side on a wide list: one card across a desktop leaves room for one order.
    const auto* view = qobject_cast<const QAbstractScrollArea*>(option.widget);
    if (!view) return QSize(option.rect.width(), h);
    // Room for the scroll bar the cards may bring, or they wrap once it shows.
    const QScrollBar* bar = view->verticalScrollBar();
    // A visible bar has already narrowed the viewport, so its width is taken off only while it is
    // hidden. With a 16-pixel bar, a 1200 viewport without it and a 1184 viewport beside it both
    // give 1184, hence cards of 393 either way, and showing the bar does not change the layout.
    const int room = view->viewport()->width() - (bar && bar->isVisible() ? 0 : view->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    return QSize(cardWidth(room), h);
}

// The one source of button positions, for painting and for hit-testing alike. It depends on the
// current mode, so the row rectangle passed in must come from a view laid out in that same mode.
std::vector<std::pair<BonCommandeItemDelegate::Action, QRect>> BonCommandeItemDelegate::actionRects(const QRect& row, const BonCommande& b) const {
    const std::vector<Action> actions = BCP::actions(b, session_);
    std::vector<std::pair<Action, QRect>> out;
    const int side = PosTableUi::kButtonSide, gap = PosTableUi::kButtonGap;
    // Gaps lie only between buttons: three buttons take 3 sides and 2 gaps. The max keeps an order
    // without actions at width 0 instead of a negative one.
    const int width = int(actions.size()) * side + std::max(0, int(actions.size()) - 1) * gap;
    QRect area;
    if (table_) {
        const QRect cell = PosTableUi::weightedCells(row, kColumns, kSide).last();
        // QRect's right edge is the last pixel inside, hence the + 1: the last button ends exactly
        // on the cell's right edge. The group is right-aligned, so its left edge moves with the
        // number of actions.
        area = QRect(cell.right() - width + 1, cell.center().y() - side / 2, width, side);
    } else {
        area = QRect(cardInside(row).left(), cardActionsTop(row, b), width, side);
    }
    int x = area.left();
    for (Action a : actions) {
        out.push_back({a, QRect(x, area.top(), side, side)});
        x += side + gap;
    }
    return out;
}

void BonCommandeItemDelegate::paintActions(QPainter& p, const QRect& r, const BonCommande& b, bool hovered, const QPoint& mouse) const {
    // A button lights up only when the row itself is hovered and the pointer lies within its
    // square, so at most one does.
    for (const auto& [action, square] : actionRects(r, b))
        PosTableUi::paintActionIconButton(p, square, actionColor(action, b), iconOf(action), hovered && square.contains(mouse));
}

void BonCommandeItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::optional<BonCommande> b = orderAt_(index.row());
    // Leaves before save(), so the painter's save and restore stay balanced.
    if (!b) return;
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool hovered = option.state & QStyle::State_MouseOver;
    // The option carries only a hovered flag, so the pointer's position is read from the cursor
    // and mapped into the widget's coordinates to tell which button it is over.
    const QPoint mouse = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
    if (table_) paintRow(p, option.rect, *b, hovered, index.row());
    else paintCard(p, option.rect, *b, hovered);
    // Comes after the card or row, whose background fill would otherwise cover the buttons.
    paintActions(p, option.rect, *b, hovered, mouse);
    p.restore();
}

void BonCommandeItemDelegate::paintCard(QPainter& p, const QRect& rect, const BonCommande& b, bool hovered) const {
    const auto t = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); };
    const QRect card = rect.adjusted(12, 6, -12, -6);
    QPainterPath path;
    path.addRoundedRect(QRectF(card), 12, 12);
    p.fillPath(path, hovered ? Theme::surfaceHover : Theme::surface);
    p.setPen(QPen(Theme::border, 1));
    p.drawPath(path);
    // The same rectangle as cardInside(rect). The buttons are placed from that function, so a
    // margin changed here alone would pull the text and buttons apart.
    const QRect in = card.adjusted(14, 10, -14, -10);
    int y = in.top();
    const int line = 22;

    const BCP::Etiquette statut = BCP::statut(b.statut);
    const QColor sc = colorOf(statut.famille);
    const QRect badgeArea(in.right() - 120, y, 120, 26);
    PosTableUi::paintStatusBadge(p, badgeArea, statut.texte, sc, Qt::AlignRight | Qt::AlignVCenter);
    // Kept 128 pixels narrower than the card's text area so that a long number is elided before it
    // reaches the 120-pixel status badge.
    text(p, QRect(in.left(), y, in.width() - 128, 26), b.numero, Theme::darkText, 16, 700);
    y += 30;
    for (const QString& s : {t("date") + QStringLiteral(": ") + dateText(b.date), t("supplier") + QStringLiteral(": ") + nomOf(b.fournisseur),
                             t("user") + QStringLiteral(": ") + nomOf(b.utilisateur)}) {
        text(p, QRect(in.left(), y, in.width(), line), s, Theme::slate, 13, 500);
        y += line;
    }
    if (b.note && !b.note->isEmpty()) {
        const QFont f = Theme::font(13, 400);
        // simplified() turns line breaks and runs of spaces into single spaces, so a note typed
        // over several lines still flows into the two lines allowed. The font measured here must
        // match the size and weight drawn below, or the break would fall in the wrong place.
        const QStringList lines = twoLines(QFontMetrics(f), AppTranslations::tr(QStringLiteral("note")) + QStringLiteral(": ") + b.note->simplified(), in.width());
        for (const QString& l : lines) {
            text(p, QRect(in.left(), y, in.width(), line), l, Theme::slate, 13, 400);
            y += line;
        }
        // A note that fits on one line still moves down by two: 22 drawn plus 22 here. This keeps
        // the 44 pixels that sizeHint and cardActionsTop count for any note.
        y += line * (2 - int(lines.size()));
    }
    p.setPen(QPen(Theme::divider, 1));
    p.drawLine(in.left(), y + 4, in.right(), y + 4);
    y += 10;
    text(p, QRect(in.left(), y, in.width() / 2, 24), BCP::articles(int(b.lignes.size())), Theme::slate, 13, 600);
    text(p, QRect(in.left() + in.width() / 2, y, in.width() / 2, 24), money(b.total), Theme::darkText, 15, 700, Qt::AlignRight | Qt::AlignVCenter);
    // Jumps to the buttons' row by the shared formula instead of adding up further, so the badge
    // sits level with the squares from actionRects.
    y = cardActionsTop(rect, b);
    // The payment's badge takes what the buttons leave of their row.
    int buttonsRight = in.left();
    // Ends as the first pixel after the last button, or stays at the left edge when the order has
    // no actions.
    for (const auto& [action, square] : actionRects(rect, b)) buttonsRight = square.right() + 1;
    const BCP::Etiquette pay = BCP::paiement(b.montantPaye, b.montantRestant);
    // Starts 8 pixels after the buttons and ends on the text area's right edge. With buttonsRight
    // at 100 and in.right() at 299, it starts at 108 and is 192 wide, so its last pixel is 299.
    PosTableUi::paintStatusBadge(p, QRect(buttonsRight + 8, y, in.right() - buttonsRight - 8 + 1, PosTableUi::kButtonSide), pay.texte,
                                 colorOf(pay.famille), Qt::AlignRight | Qt::AlignVCenter);
    y += PosTableUi::kButtonSide + 4;
    // This line uses the extra 22 pixels that sizeHint adds under the same showsReception test.
    if (showsReception(b)) text(p, QRect(in.left(), y, in.width(), line), receivedOn(*b.dateReception), Theme::info, 13, 500,
                                Qt::AlignLeft | Qt::AlignVCenter, true);
}

void BonCommandeItemDelegate::paintRow(QPainter& p, const QRect& r, const BonCommande& b, bool hovered, int row) const {
    // The shade is keyed by the row's position, not by the order, so it stays in place when the
    // list is sorted or filtered.
    p.fillRect(r, PosTableUi::rowShade(QString::number(row)));
    // Laid after the shade, which would otherwise be painted over it.
    if (hovered) p.fillRect(r, PosTableUi::hoverTint);
    p.setPen(QPen(PosTableUi::rule, 1));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    const QList<QRect> c = PosTableUi::weightedCells(r, kColumns, kSide);
    text(p, c[0], b.numero, Theme::darkText, 13, 700);
    text(p, c[1], dateText(b.date), PosTableUi::cellText, 13, 500);
    text(p, c[2], nomOf(b.utilisateur), PosTableUi::cellText, 13, 500);
    text(p, c[3], nomOf(b.fournisseur), PosTableUi::cellText, 13, 600);
    const QRect amount = c[4];
    const bool reception = showsReception(b);
    // Centres the stacked lines on the row: total and badge take 20 + 20 = 40, so they start 20
    // above the middle. A reception line of 18 makes 58, so the stack starts 30 above, which still
    // fits the fixed 72-pixel row.
    const int top = amount.center().y() - (reception ? 30 : 20);
    text(p, QRect(amount.left(), top, amount.width(), 20), money(b.total), PosTableUi::moneyText, 13, 700);
    const BCP::Etiquette pay = BCP::paiement(b.montantPaye, b.montantRestant);
    PosTableUi::paintStatusBadge(p, QRect(amount.left(), top + 20, amount.width(), 20), pay.texte, colorOf(pay.famille));
    if (reception)
        text(p, QRect(amount.left(), top + 40, amount.width(), 18), receivedOn(*b.dateReception), Theme::info, 12, 500,
             Qt::AlignLeft | Qt::AlignVCenter, true);
    const BCP::Etiquette statut = BCP::statut(b.statut);
    // The table shows the status as coloured text, where the card uses a badge, with the colour
    // coming from the same family. The seventh cell is left for paintActions.
    text(p, c[5], statut.texte, colorOf(statut.famille), 13, 700);
}
