/*
 * Draws one order as a card, in a shop layout or a restaurant one, and turns a left click on it
 * into a signal. paint and editorEvent both fetch the order through orderAt_ and derive the same
 * rectangles from cardRect, icons and iconRects, so what is drawn and what can be clicked agree.
 * Colours, badges and texts come largely from CommandeListCells, rights and selection from the
 * page state. Both layouts move y down from the top and fix the footer to the bottom, with the
 * products in the room between.
 */
#include "order_management/ui/commande_card_delegate.h"

#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "order_management/ui/commande_list_cells.h"
#include "orders/order_list_filter_state.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace C = CommandeListCells;

namespace {
constexpr int kPad = 12;
constexpr int kIcon = 26;

// Icons are characters of an icon font, so the painter's font and pen are changed here; a caller
// that goes on writing text must set its own again, as pill does.
void glyph(QPainter& p, const QRect& box, const QString& name, const QColor& color, int size) {
    QFont f(Theme::iconFamily());
    f.setPixelSize(size);
    p.setFont(f);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, Icons::glyph(name));
}

void line(QPainter& p, const QRect& box, const QString& t, const QColor& color, int size, int weight,
          Qt::Alignment align = Qt::AlignLeft) {
    p.setFont(Theme::font(size, weight));
    p.setPen(color);
    p.drawText(box, align | Qt::AlignVCenter, QFontMetrics(p.font()).elidedText(t, Qt::ElideRight, box.width()));
}

// A pill: the text in bold on a tint of its colour; returns its width.
int pill(QPainter& p, int x, int y, int maxRight, const C::Badge& b) {
    p.setFont(Theme::font(11, 700));
    const QFontMetrics fm(p.font());
    const int iconW = b.icon.isEmpty() ? 0 : 14;
    // 20 is the padding and 14 the room for an icon. A text 40 wide with an icon asks for 40 + 20
    // + 14 = 74; after 8 off each side and 14 for the icon, 44 are left for the text. When
    // maxRight leaves less room, the pill narrows and the text is shortened.
    const int w = qMin(maxRight - x, fm.horizontalAdvance(b.text) + 20 + iconW);
    // The sides take 16, so at this width or below no text would fit; nothing is drawn and 0 tells
    // the caller so.
    if (w <= 16) return 0;
    const QRectF r(x, y, w, 20);
    p.setPen(QPen(Theme::alpha(b.color, b.icon.isEmpty() ? 0.25 : 0.55), 1));
    p.setBrush(Theme::alpha(b.color, b.icon.isEmpty() ? 0.10 : 0.12));
    p.drawRoundedRect(r, 10, 10);
    QRect textBox = r.toRect().adjusted(8, 0, -8, 0);
    if (iconW) {
        glyph(p, QRect(textBox.left(), textBox.top(), 12, textBox.height()), b.icon, b.color, 12);
        textBox.adjust(iconW, 0, 0, 0);
        p.setFont(Theme::font(11, 700));
    }
    p.setPen(b.color);
    p.drawText(textBox, Qt::AlignCenter, fm.elidedText(b.text, Qt::ElideRight, textBox.width()));
    return w;
}

// Badges left to right, wrapping to a second row; returns the height used.
int pills(QPainter& p, const QRect& area, const std::vector<C::Badge>& badges) {
    if (badges.empty()) return 0;
    int x = area.left();
    int y = area.top();
    for (const C::Badge& b : badges) {
        p.setFont(Theme::font(11, 700));
        // Must be the same sum as in pill, or the wrap would be decided on a width other than the
        // one drawn.
        const int want = QFontMetrics(p.font()).horizontalAdvance(b.text) + 20 + (b.icon.isEmpty() ? 0 : 14);
        // A badge wider than the whole row stays at the left edge and is shortened by pill, not
        // moved down. In a row from 0 to 199, badges of 90, 90 and 60 start at 0 and 96, and the
        // third, at 192 + 60 = 252, goes to the second row.
        if (x > area.left() && x + want > area.right()) {
            x = area.left();
            y += 24;
        }
        x += pill(p, x, y, area.right(), b) + 6;
    }
    // One row returns 22 and two return 24 + 22 = 46, the height both layouts pass in the area;
    // the area's height itself is not checked.
    return y - area.top() + 22;
}
}  // namespace

CommandeCardDelegate::CommandeCardDelegate(CommandePageState& state, Kind kind, OrderAt orderAt, QObject* parent)
    : QStyledItemDelegate(parent), state_(state), kind_(kind), orderAt_(std::move(orderAt)), tileWidth_(maxTileWidth()) {}

QSize CommandeCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return QSize(tileWidth_ + gap, tileHeight + gap);
}

QRect CommandeCardDelegate::cardRect(const QRect& item) const {
    // Half the gap is left on each side, so two neighbouring cards stand a full gap apart and the
    // card gets back the size that sizeHint added the gap to.
    return QRect(item.left() + gap / 2, item.top() + gap / 2, item.width() - gap, item.height() - gap);
}

QList<CommandeCardDelegate::Icon> CommandeCardDelegate::icons(const Commande& order) const {
    QList<Icon> out;
    if (kind_ == Kind::restaurant) return out;
    if (state_.allows(OrderActions::Action::edit, order)) out << Icon::edit;
    if (state_.allows(OrderActions::Action::moveToTrash, order)) out << Icon::remove;
    return out;
}

QList<QRect> CommandeCardDelegate::iconRects(const QRect& card, int count) const {
    QList<QRect> out;
    // Laid out from the right edge inwards and prepended, so the list still runs left to right.
    // QRect::right() is the last pixel inside, hence the + 1 below. On a card from 0 to 299, two
    // boxes cover 232 to 257 and 262 to 287.
    int right = card.right() - kPad;
    for (int i = count - 1; i >= 0; --i) {
        out.prepend(QRect(right - kIcon + 1, card.top() + kPad - 2, kIcon, kIcon));
        right -= kIcon + 4;
    }
    return out;
}

void CommandeCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::optional<Commande> order = orderAt_(index);
    if (!order) return;
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect card = cardRect(option.rect);
    const bool returned = kind_ == Kind::commerce && order->hasRetourDefectueux();
    const auto& sel = state_.selectedCommande();
    // An order with an empty id is not taken as selected, since two such orders would match each
    // other.
    const bool selected = sel && sel->id == order->id && !order->id.isEmpty();
    // Selection wins over a return for the outline, while the tint of a returned order stays, so
    // both can be seen at once.
    QColor outline = selected ? C::Colors::green : returned ? C::Colors::orange : Theme::border;
    p.setPen(QPen(outline, selected ? 2 : 1));
    p.setBrush(returned ? Theme::alpha(C::Colors::orange, 0.08) : QColor(Qt::white));
    p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    if (kind_ == Kind::restaurant) paintRestaurant(p, card, *order);
    else paintCommerce(p, card, *order);
    p.restore();
}

void CommandeCardDelegate::paintCommerce(QPainter& p, const QRect& card, const Commande& o) const {
    const QRect in = card.adjusted(kPad, kPad, -kPad, -kPad);
    const QString devise = state_.shop().devise;
    const auto& kind = state_.kind();
    // Header: the receipt tile, the number, the icons.
    const QList<Icon> ics = icons(o);
    const QList<QRect> iconBoxes = iconRects(card, int(ics.size()));
    const int iconsLeft = iconBoxes.isEmpty() ? in.right() : iconBoxes.first().left() - 6;
    const QRect tile(in.left(), in.top(), 26, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(Theme::brand, 0.1));
    p.drawRoundedRect(tile, 6, 6);
    glyph(p, tile, QStringLiteral("receipt_long"), Theme::brand, 16);
    line(p, QRect(tile.right() + 8, in.top(), iconsLeft - tile.right() - 8, 26), o.numeroCommande, Theme::darkText, 14, 800);
    for (int i = 0; i < ics.size(); ++i) {
        const bool edit = ics[i] == Icon::edit;
        glyph(p, iconBoxes[i], edit ? QStringLiteral("edit") : QStringLiteral("delete"),
              edit ? C::Colors::green : C::Colors::red, 18);
    }
    int y = in.top() + 28;
    line(p, QRect(in.left(), y, in.width(), 16), Dates::formatDateTime(o.dateCommande.toString(Qt::ISODateWithMs)), Theme::slate, 11, 500);
    y += 20;
    C::CardFacts facts;
    facts.listedOpenRestaurantOrder = state_.filters().isListedOpenRestaurantOrder(o.toJson());
    facts.kitchenStatus = state_.kitchenStatus(o);
    facts.showsDeliveryStatus = state_.showsDeliveryStatus();
    facts.hospitality = kind.isHospitality;
    const int used = pills(p, QRect(in.left(), y, in.width(), 46), C::cardBadges(o, facts));
    // y advances only for what was drawn. With one row of badges, a client and a context line, it
    // goes from 48 below the inner top to 74, 94 and 114.
    if (used) y += used + 4;
    if (const auto client = C::clientLine(o, kind.isLivraison)) {
        glyph(p, QRect(in.left(), y, 16, 18), QStringLiteral("person"), Theme::slate, 14);
        line(p, QRect(in.left() + 20, y, in.width() - 20, 18), *client, Theme::darkText, 12, 600);
        y += 20;
    }
    if (const auto ctx = C::contextLine(o, kind)) {
        const QColor color = ctx->awaitingDriver ? C::Colors::darkOrange : Theme::slate;
        glyph(p, QRect(in.left(), y, 16, 18), ctx->icon, color, 14);
        line(p, QRect(in.left() + 20, y, in.width() - 20, 18), ctx->text, color, 12, 600);
        y += 20;
    }
    // The footer stays at the bottom; the products fill what is left above it.
    const int footerTop = in.bottom() - 44;
    // The products give way first: when a row of 16 no longer fits above the footer, they are left
    // out.
    if (y + 16 <= footerTop) line(p, QRect(in.left(), y, in.width(), 16), o.produits(), Theme::slate, 11, 500);
    p.setPen(Theme::divider);
    p.drawLine(in.left(), footerTop + 2, in.right(), footerTop + 2);
    const C::CardTotal total = C::cardTotal(o);
    line(p, QRect(in.left(), footerTop + 6, in.width() / 2, 16), T(total.labelKey), Theme::slate, 11, 600);
    const qint64 amount = total.amount;
    const QColor amountColor = o.credit > 0 ? C::Colors::red : C::Colors::green;
    line(p, QRect(in.left(), footerTop + 22, in.width() / 2 + 20, 22), Money::moneyFormat(docdb::Value(amount), devise), amountColor, 15, 800);
    const QRect right(in.left() + in.width() / 2, footerTop + 6, in.width() / 2, 38);
    if (o.credit > 0) {
        const QString credit = Money::moneyFormat(docdb::Value(o.credit), devise);
        // The same font and the same sum as pill uses for a badge without an icon, so the badge
        // ends at the right edge and its text is not shortened.
        p.setFont(Theme::font(11, 700));
        const int cw = QFontMetrics(p.font()).horizontalAdvance(T("credit")) + 20;
        pill(p, right.right() - cw, right.top(), right.right() + 1, C::Badge{T("credit"), C::Colors::red, {}});
        line(p, QRect(right.left(), right.top() + 20, right.width(), 18), credit, C::Colors::red, 12, 700, Qt::AlignRight);
    } else {
        p.setFont(Theme::font(11, 700));
        const int pw = QFontMetrics(p.font()).horizontalAdvance(T("paid")) + 20;
        pill(p, right.right() - pw, right.top() + 8, right.right() + 1, C::Badge{T("paid"), C::Colors::green, {}});
    }
}

void CommandeCardDelegate::paintRestaurant(QPainter& p, const QRect& card, const Commande& o) const {
    const QRect in = card.adjusted(kPad, kPad, -kPad, -kPad);
    const QString devise = state_.shop().devise;
    const QColor accent = C::accentColor(o);
    const QString table = C::tableName(o);
    const QString section = C::sectionName(o);
    const QRect tile(in.left(), in.top(), 42, 42);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(accent, 0.12));
    p.drawRoundedRect(tile, 10, 10);
    glyph(p, tile, table.isEmpty() ? QStringLiteral("receipt_long") : QStringLiteral("restaurant"), accent, 22);
    const QDateTime now = state_.now();
    const QString elapsed = C::elapsedLabel(o.dateCommande, now);
    const QColor elapsedColor = C::elapsedColor(o.dateCommande, now);
    p.setFont(Theme::font(12, 700));
    const int ew = QFontMetrics(p.font()).horizontalAdvance(elapsed);
    // 18 go to the clock glyph and 6 are to spare; a label of 40 gives a box of 64. The cap of
    // half the inner width keeps room for the title, and line shortens what does not fit.
    const int elapsedW = qMin(ew + 24, in.width() / 2);
    const QRect elapsedBox(in.right() - elapsedW + 1, in.top(), elapsedW, 20);
    glyph(p, QRect(elapsedBox.left(), elapsedBox.top(), 14, 20), QStringLiteral("schedule"), elapsedColor, 13);
    line(p, elapsedBox.adjusted(18, 0, 0, 0), elapsed, elapsedColor, 12, 700);
    const int titleLeft = tile.right() + 10;
    const int titleW = elapsedBox.left() - 6 - titleLeft;
    line(p, QRect(titleLeft, in.top(), titleW, 22), table.isEmpty() ? o.numeroCommande : table, Theme::darkText, 15, 800);
    line(p, QRect(titleLeft, in.top() + 22, in.right() - titleLeft, 18), section.isEmpty() ? o.numeroCommande : section,
         Theme::slate, 12, 500);
    int y = tile.bottom() + 10;
    std::vector<C::Badge> badges;
    if (const auto k = state_.kitchenStatus(o)) badges.push_back(C::kitchenBadge(*k));
    if (o.credit < 1) badges.push_back({T("paid"), C::Colors::green, {}});
    else badges.push_back({T("amount_due") + QStringLiteral(": ") + Money::moneyFormat(docdb::Value(o.credit), devise), C::Colors::red, {}});
    y += pills(p, QRect(in.left(), y, in.width(), 46), badges) + 6;
    const int footerTop = in.bottom() - 26;
    const QRect products(in.left(), y, in.width(), qMax(0, footerTop - 4 - y));
    if (products.height() >= 14) {
        p.setFont(Theme::font(12, 500));
        p.setPen(Theme::slate);
        const QFontMetrics fm(p.font());
        // At 15 per line, for example, a height of 40 holds two lines and the box is cut to 30, so
        // that no part of a third line shows. A single line is shortened with an ellipsis instead.
        const int lines = qMin(2, products.height() / fm.lineSpacing());
        const QRect box(products.left(), products.top(), products.width(), qMax(1, lines) * fm.lineSpacing());
        QString shown = o.produits();
        if (lines <= 1) shown = fm.elidedText(shown, Qt::ElideRight, box.width());
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
    }
    p.setPen(Theme::divider);
    p.drawLine(in.left(), footerTop, in.right(), footerTop);
    const QString server = C::serverName(o);
    const QRect left(in.left(), footerTop + 4, in.width() / 2 + 10, 22);
    if (!server.isEmpty()) {
        glyph(p, QRect(left.left(), left.top(), 16, left.height()), QStringLiteral("person"), Theme::slate, 14);
        line(p, left.adjusted(20, 0, 0, 0), server, Theme::darkText, 12, 600);
    } else {
        line(p, left, QString::number(o.lignes.size()) + QLatin1Char(' ') + T("articles").toLower(), Theme::slate, 12, 600);
    }
    line(p, QRect(left.right() + 4, footerTop + 4, in.right() - left.right() - 4, 22),
         Money::moneyFormat(docdb::Value(o.montantTtcNet()), devise), Theme::darkText, 14, 800, Qt::AlignRight);
}

bool CommandeCardDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton) return false;
    const std::optional<Commande> order = orderAt_(index);
    if (!order) return false;
    const QRect card = cardRect(option.rect);
    const QList<Icon> ics = icons(*order);
    const QList<QRect> boxes = iconRects(card, int(ics.size()));
    // Each box of 26 grows by 3 on every side to be easier to hit. With a distance of 4 between
    // boxes the grown areas share 2 columns, where the first icon wins.
    for (int i = 0; i < boxes.size(); ++i)
        if (boxes[i].adjusted(-3, -3, 3, 3).contains(me->position().toPoint())) {
            emit iconTapped(*order, ics[i]);
            return true;
        }
    // The rest of the item, the gap around the card included, counts as a click on the card; an
    // icon has already returned, so one click sends one signal.
    emit tapped(*order);
    return true;
}
