/*
 * Paints a list of buildings and other properties without widgets, as cards or as table rows, and
 * tells which button lies under a point. The texts come from one variant map read through the card
 * role, and its building flag picks the layout. Free helpers work out the badge and chip
 * rectangles, and both sizeHint and the paint methods call them, so the height reserved is the
 * height drawn. Buttons follow the same pattern: actions() lists what the rights allow,
 * actionRects and menuRect place it, and painting and hitAt both use those rectangles. Changing an
 * offset in one therefore means changing its counterpart.
 */
#include "real_estate/ui/immeuble_card_delegate.h"

#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "real_estate/immo_biens_state.h"
#include "real_estate/immo_shown_label.h"
#include "real_estate/ui/immobilier_theme.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"
#include "ui/theme_figure_colours.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
namespace IcdC = ImmoBienCard;
constexpr int icdPad = 16;
constexpr int icdMargin = 6;
constexpr int icdRadius = 14;
// Covers the 44 high icon tile and the address line, which starts 40 down and is 18 high, ending
// at 58.
constexpr int icdHead = 60;
constexpr int icdBadgeGap = 8;
constexpr int icdOccupancy = 40;
constexpr int icdChip = 24;

void icdGlyph(QPainter& p, const QRect& r, const QString& icon, const QColor& color, int size) {
    QFont f(Theme::iconFamily());
    f.setPixelSize(size);
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, Icons::glyph(icon));
}

// Cuts the text with an ellipsis at the rectangle's width, so a width measured too small shows as
// a shortened text rather than an overflow.
void icdText(QPainter& p, const QRect& r, const QString& text, const QFont& f, const QColor& c, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, a, QFontMetrics(f).elidedText(text, Qt::ElideRight, r.width()));
}

// Badges and chips wrap by width, so the height needs the real row width. The viewport gives it
// even when the option's rectangle is not yet that of the row; without a view the rectangle has to
// do.
int icdViewWidth(const QStyleOptionViewItem& option) {
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) return view->viewport()->width();
    return option.rect.width();
}

QRect icdCard(const QRect& row) { return row.adjusted(2, icdMargin, -2, -icdMargin); }
// Takes 18 off each side and 22 off top and bottom: a row 400 wide leaves 364 for the content.
// sizeHint adds the vertical part back.
QRect icdInner(const QRect& row) { return icdCard(row).adjusted(icdPad, icdPad, -icdPad, -icdPad); }

struct IcdBadge {
    QString label, value, icon;
    QColor colour;
};

// Gives three entries whatever the map holds, which is what lets callers take last() of the
// rectangles. A missing unit count reads as 0.
QList<IcdBadge> icdBadges(const QVariantMap& c) {
    const Theme::FigureColours& f = Theme::figureColours();
    return {{T("immo_apartments"), QString::number(c.value(IcdC::units).toLongLong()), QStringLiteral("apartment"), f.notice},
            {T("immo_floors"), c.value(IcdC::etages).toString(), QStringLiteral("layers"), Theme::slateDark},
            {T("immo_income_month"), c.value(IcdC::revenus).toString(), QStringLiteral("payments"), f.goodRate}};
}

// The badges from the left, 8 apart, wrapping onto further lines.
QList<QRect> icdBadgeRects(const QList<IcdBadge>& badges, const QRect& area) {
    QList<QRect> out;
    int x = area.left(), y = area.top();
    for (const IcdBadge& b : badges) {
        // A badge wider than the whole area is cut to it, and its text is then elided.
        const int w = std::min(area.width(), ImmoStatBadge::width(b.label, b.value));
        // The first badge of a line never wraps, or a full-width one would leave an empty line
        // above it. right() is the last pixel inside, hence the + 1. In an area 300 wide, badges
        // of 140, 120 and 130 give x = 0 and 148 on the first line; the third would end at 406, so
        // it goes to x = 0, y = 60.
        if (x > area.left() && x + w > area.right() + 1) {
            x = area.left();
            y += ImmoStatBadge::kHeight + icdBadgeGap;
        }
        out << QRect(x, y, w, ImmoStatBadge::kHeight);
        x += w + icdBadgeGap;
    }
    return out;
}

// Empty texts stay in the list, so that an index means the same chip here and in icdChipRects.
QStringList icdChips(const QVariantMap& c) {
    return {c.value(IcdC::type).toString(), c.value(IcdC::affectation).toString(), c.value(IcdC::adresse).toString(),
            c.value(IcdC::superficie).toString()};
}

// Wraps like the badges, with gaps of 6. The font must be the one paintProperty draws chips with,
// since the widths are measured from it.
QList<QRect> icdChipRects(const QStringList& chips, const QRect& area) {
    const QFontMetrics fm(Theme::font(12, 600));
    QList<QRect> out;
    int x = area.left(), y = area.top();
    for (const QString& c : chips) {
        if (c.isEmpty()) {
            // A null rectangle holds the place of an empty chip without moving x, so no gap shows
            // where it would have been.
            out << QRect();
            continue;
        }
        // Painting insets the text by 8 on both sides, so 26 leaves 10 to spare and a chip
        // narrower than the area keeps its text whole.
        const int w = std::min(area.width(), fm.horizontalAdvance(c) + 26);
        if (x > area.left() && x + w > area.right() + 1) {
            x = area.left();
            y += icdChip + 6;
        }
        out << QRect(x, y, w, icdChip);
        x += w + 6;
    }
    return out;
}

// First free pixel row below the chips: 24 for one line starting at 0, 54 for two. With no chip to
// show it returns top, and the card shrinks accordingly.
int icdChipsBottom(const QList<QRect>& rects, int top) {
    int bottom = top;
    for (const QRect& r : rects)
        if (!r.isNull()) bottom = std::max(bottom, r.bottom() + 1);
    return bottom;
}
}  // namespace

namespace ImmoStatBadge {
// The wider of the two texts plus 60. Paint starts the text 40 in and stops 10 before the right
// edge, which leaves 10 spare pixels.
int width(const QString& label, const QString& value) {
    const int text = std::max(QFontMetrics(ImmobilierTheme::label(Theme::slate).font).horizontalAdvance(label),
                              QFontMetrics(Theme::font(15, 700)).horizontalAdvance(value));
    return 12 + 20 + 8 + text + 20;
}

// Restores the painter on leaving, so the caller's pen, brush and font survive the call. At the
// height of 52 the text block is 38 high: the label takes 16, and the value takes 21 starting 17
// down.
void paint(QPainter& p, const QRect& rect, const QString& label, const QString& value, const QColor& colour, const QString& icon) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::alpha(colour, 0.15), 1));
    p.setBrush(Theme::alpha(colour, 0.08));
    // The half-pixel inset puts the middle of the 1 wide outline on pixel centres, which keeps the
    // straight edges sharp.
    p.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    icdGlyph(p, QRect(rect.left() + 12, rect.top(), 20, rect.height()), icon, colour, 18);
    const QRect text(rect.left() + 40, rect.top() + 7, rect.width() - 40 - 10, rect.height() - 14);
    icdText(p, QRect(text.left(), text.top(), text.width(), 16), label, ImmobilierTheme::label(colour).font, Theme::alpha(colour, 0.9));
    icdText(p, QRect(text.left(), text.top() + 17, text.width(), 21), value, Theme::font(15, 700), colour);
    p.restore();
}
}  // namespace ImmoStatBadge

// Compares the stored status text, accents included, so it must be given the raw value and not the
// one returned by ImmoShownLabel. An empty or unlisted status gets the last colour.
QColor immoStatutColour(const QString& statut) {
    const Theme::FigureColours& f = Theme::figureColours();
    if (statut == QStringLiteral("Occupé")) return f.goodRate;
    if (statut == QStringLiteral("En Maintenance")) return f.notice;
    if (statut == QStringLiteral("Hors Service")) return f.urgent;
    return f.lowRate;
}

// The rights are kept as functions, not as answers, and asked again at each layout, paint or hit
// test.
ImmeubleCardDelegate::ImmeubleCardDelegate(bool table, int cardRole, Rights rights, QObject* parent)
    : QStyledItemDelegate(parent), table_(table), cardRole_(cardRole), rights_(std::move(rights)) {}

// A right whose function is not set counts as refused. The order, edit before remove, is also the
// order of the squares in actionRects, which callers match by index.
QList<ImmeubleCardDelegate::Hit> ImmeubleCardDelegate::actions() const {
    QList<Hit> out;
    if (rights_.canEdit && rights_.canEdit()) out << Hit::edit;
    if (rights_.canDelete && rights_.canDelete()) out << Hit::remove;
    return out;
}

// Must add up the same offsets as paintBuilding and paintProperty. A building whose badges fit on
// one line needs 60 + 12 + 52 + 14 + 40 = 178, plus 44 for padding and margins, so 222; a second
// line of badges adds 60.
QSize ImmeubleCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int width = icdViewWidth(option);
    if (table_) return QSize(width, kTableRowHeight);
    const QVariantMap c = index.data(cardRole_).toMap();
    // Only the width of this rectangle matters; 10000, like the 1000 below, is just a height the
    // layout never reads.
    const QRect inner = icdInner(QRect(0, 0, width, 10000));
    int h = 0;
    if (c.value(IcdC::immeuble).toBool()) {
        const QList<QRect> badges = icdBadgeRects(icdBadges(c), QRect(0, 0, inner.width(), 1000));
        h = icdHead + 12 + badges.last().bottom() + 1 + 14 + icdOccupancy;
    } else {
        const QList<QRect> chips = icdChipRects(icdChips(c), QRect(0, 0, inner.width(), 1000));
        h = 44 + 10 + icdChipsBottom(chips, 0) + 12 + PosTableUi::kButtonSide;
    }
    return QSize(width, h + 2 * icdPad + 2 * icdMargin);
}

// Empty for a table row, for a property that is not a building, and when no right is granted,
// since the menu would then have nothing to offer.
QRect ImmeubleCardDelegate::menuRect(const QRect& row, const QModelIndex& index) const {
    if (table_ || !index.data(cardRole_).toMap().value(IcdC::immeuble).toBool() || actions().isEmpty()) return {};
    const QRect inner = icdInner(row);
    return QRect(inner.right() - 32 + 1, inner.top(), 32, 32);
}

// One square for each entry of actions(), or none. The table test comes before the building test,
// so a building has its buttons as a table row but only the menu as a card.
QList<QRect> ImmeubleCardDelegate::actionRects(const QRect& row, const QModelIndex& index) const {
    const int n = int(actions().size());
    if (n == 0) return {};
    if (table_) return PosTableUi::actionRowRects(PosTableUi::tableColumns(row, columnShares()).at(6), n);
    if (index.data(cardRole_).toMap().value(IcdC::immeuble).toBool()) return {};
    const QRect inner = icdInner(row);
    // The exact width of n buttons and the gaps between them, so that the group ends flush with
    // the inner right edge.
    const int width = n * PosTableUi::kButtonSide + (n - 1) * PosTableUi::kButtonGap;
    return PosTableUi::actionRowRects(
        QRect(inner.right() - width + 1, inner.bottom() - PosTableUi::kButtonSide + 1, width, PosTableUi::kButtonSide), n);
}

// The row must be the rectangle the item was painted in. The menu is tested first, with 4 extra
// pixels around it, which makes a 40 by 40 target. A point on no button gives nullopt, leaving the
// caller to treat it as a click on the row.
std::optional<ImmeubleCardDelegate::Hit> ImmeubleCardDelegate::hitAt(const QRect& row, const QModelIndex& index, const QPoint& pos) const {
    if (const QRect m = menuRect(row, index); !m.isNull() && m.adjusted(-4, -4, 4, 4).contains(pos)) return Hit::menu;
    const QList<QRect> squares = actionRects(row, index);
    const QList<Hit> hits = actions();
    for (int i = 0; i < squares.size(); ++i)
        if (squares[i].contains(pos)) return hits[i];
    return std::nullopt;
}

void ImmeubleCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (table_) paintRow(p, option.rect, index, hovered);
    else if (index.data(cardRole_).toMap().value(IcdC::immeuble).toBool()) paintBuilding(p, option.rect, index, hovered);
    else paintProperty(p, option.rect, index, hovered);
    p.restore();
}

// Works down from the top of the card, each block placed below the one before; the occupancy bar
// hangs from the last badge line, wherever wrapping has put it.
void ImmeubleCardDelegate::paintBuilding(QPainter& p, const QRect& r, const QModelIndex& index, bool hovered) const {
    const QVariantMap c = index.data(cardRole_).toMap();
    p.setPen(QPen(Theme::alpha(Theme::border, 0.9), 1));
    p.setBrush(hovered ? QColor(Qt::white).darker(102) : QColor(Qt::white));
    p.drawRoundedRect(QRectF(icdCard(r)).adjusted(0.5, 0.5, -0.5, -0.5), icdRadius, icdRadius);
    const QRect inner = icdInner(r);
    // The head: the building icon, the name with its pill, the reference, the address.
    const QRect tile(inner.left(), inner.top(), 44, 44);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(Theme::brand, 0.1));
    p.drawRoundedRect(QRectF(tile), 10, 10);
    icdGlyph(p, tile, QStringLiteral("apartment"), Theme::brand, 24);
    // Needed before the texts, because they must stop 8 short of the button, or may run to the
    // inner edge when there is none.
    const QRect menu = menuRect(r, index);
    const int textLeft = tile.right() + 12;
    const int textRight = (menu.isNull() ? inner.right() : menu.left() - 8);
    const QFont nameFont = ImmobilierTheme::title(17).font;
    const QFontMetrics nfm(nameFont);
    const QString pill = ImmoShownLabel::of(QStringLiteral("Immeuble"));
    const int pillWidth = QFontMetrics(Theme::font(11, 700)).horizontalAdvance(pill) + 20;
    const QString nom = c.value(IcdC::nom).toString();
    const int room = textRight - textLeft;
    // The pill follows the name when both fit, else the reference.
    const bool pillBesideName = nfm.horizontalAdvance(nom) + 6 + 8 + pillWidth <= room;
    // With a room of 269 and a pill of 70, a name 150 wide needs 234 and keeps the pill beside it.
    // At 200 it would need 284, so the name takes the full 269 and the pill moves down to the
    // reference line.
    const int nameWidth = pillBesideName ? nfm.horizontalAdvance(nom) + 6 : room;
    icdText(p, QRect(textLeft, inner.top(), nameWidth, 22), nom, nameFont, Theme::darkText);
    const QFont refFont = Theme::font(12, 500);
    const QString reference = c.value(IcdC::reference).toString();
    // Beside the pill, the reference gives way first: it is elided so that the pill keeps its full
    // width.
    const int refWidth = pillBesideName ? room : std::min(QFontMetrics(refFont).horizontalAdvance(reference) + 6, room - pillWidth - 8);
    icdText(p, QRect(textLeft, inner.top() + 22, std::max(0, refWidth), 18), reference, refFont, Theme::slate);
    const QRect pillRect = pillBesideName ? QRect(textLeft + nameWidth + 8, inner.top() + 2, pillWidth, 18)
                                          : QRect(textLeft + refWidth + 8, inner.top() + 22, pillWidth, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(Theme::brand, 0.12));
    p.drawRoundedRect(QRectF(pillRect), 9, 9);
    icdText(p, pillRect, pill, Theme::font(11, 700), Theme::brand, Qt::AlignCenter);
    icdGlyph(p, QRect(textLeft, inner.top() + 40, 16, 18), QStringLiteral("place"), Theme::slate, 14);
    icdText(p, QRect(textLeft + 18, inner.top() + 40, room - 18, 18), c.value(IcdC::adresseComplete).toString(), refFont, Theme::slate);
    if (!menu.isNull()) icdGlyph(p, menu, QStringLiteral("more_vert"), Theme::slate, 22);
    // The three figures, then the occupancy.
    const QList<IcdBadge> badges = icdBadges(c);
    // The start, head plus 12, is the one sizeHint counts.
    const QList<QRect> rects = icdBadgeRects(badges, QRect(inner.left(), inner.top() + icdHead + 12, inner.width(), 1000));
    for (int i = 0; i < badges.size(); ++i)
        ImmoStatBadge::paint(p, rects[i], badges[i].label, badges[i].value, badges[i].colour, badges[i].icon);
    const int occupied = c.value(IcdC::occupied).toInt();
    // At least 1, so that a building without units does not pass a zero total to the ratio.
    const int total = std::max(1, c.value(IcdC::units).toInt());
    const QRect occ(inner.left(), rects.last().bottom() + 1 + 14, inner.width(), icdOccupancy);
    const double ratio = ImmobilierTheme::occupancyRatio(occupied, total);
    icdText(p, QRect(occ.left(), occ.top(), occ.width() / 2, 20), T("immo_occupancy"), Theme::font(12, 600), Theme::slate);
    icdText(p, QRect(occ.left() + occ.width() / 2, occ.top(), occ.width() / 2, 20), ImmobilierTheme::occupancyText(occupied, total),
            Theme::font(12, 700), ImmobilierTheme::occupancyColour(ratio), Qt::AlignRight | Qt::AlignVCenter);
    const QRectF track(occ.left(), occ.bottom() - 8, occ.width(), 8);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::border);
    p.drawRoundedRect(track, 4, 4);
    // Nothing is filled at zero, and the cap keeps the fill inside the track if more units are
    // occupied than exist. A ratio of 0.75 on a track of 364 fills 273.
    if (ratio > 0) {
        p.setBrush(ImmobilierTheme::occupancyColour(ratio));
        p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * std::min(1.0, ratio), track.height()), 4, 4);
    }
}

// The pill is laid out first, from the right edge, and the name and reference get what is left.
// The rent and buttons are placed from the bottom instead, with the chips between.
void ImmeubleCardDelegate::paintProperty(QPainter& p, const QRect& r, const QModelIndex& index, bool hovered) const {
    const QVariantMap c = index.data(cardRole_).toMap();
    // The colour is chosen from the stored status, the pill's text from its shown label; passing
    // the label here would miss the comparisons.
    const QColor colour = immoStatutColour(c.value(IcdC::statut).toString());
    const QString statut = ImmoShownLabel::of(c.value(IcdC::statut).toString());
    p.setPen(QPen(Theme::alpha(colour, 0.15), 1.5));
    p.setBrush(hovered ? QColor(Qt::white).darker(102) : QColor(Qt::white));
    p.drawRoundedRect(QRectF(icdCard(r)).adjusted(0.5, 0.5, -0.5, -0.5), icdRadius, icdRadius);
    const QRect inner = icdInner(r);
    const QFont pillFont = Theme::font(12, 600);
    const int pillWidth = QFontMetrics(pillFont).horizontalAdvance(statut) + 24;
    const QRect pill(inner.right() - pillWidth + 1, inner.top() + 8, pillWidth, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(colour, 0.12));
    p.drawRoundedRect(QRectF(pill), 12, 12);
    icdText(p, pill, statut, pillFont, colour, Qt::AlignCenter);
    // With an inner width of 364 and a status 60 wide, the pill is 84 wide and starts at 280, so
    // the texts get 270.
    const int textWidth = pill.left() - 10 - inner.left();
    icdText(p, QRect(inner.left(), inner.top(), textWidth, 24), c.value(IcdC::nom).toString(), Theme::font(16, 700), Theme::darkText);
    icdText(p, QRect(inner.left(), inner.top() + 24, textWidth, 18), c.value(IcdC::reference).toString(), Theme::font(12, 500), Theme::slate);
    const QStringList chips = icdChips(c);
    // The 54 is the 44 + 10 of sizeHint.
    const QList<QRect> rects = icdChipRects(chips, QRect(inner.left(), inner.top() + 54, inner.width(), 1000));
    for (int i = 0; i < chips.size(); ++i) {
        if (rects[i].isNull()) continue;
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::paleField);
        p.drawRoundedRect(QRectF(rects[i]), icdChip / 2.0, icdChip / 2.0);
        icdText(p, rects[i].adjusted(8, 0, -8, 0), chips[i], Theme::font(12, 600), Theme::slateDark, Qt::AlignCenter);
    }
    // sizeHint leaves 12 between the last chip line and this strip. The rent may use its left half
    // only, which keeps it away from the buttons on the right.
    const QRect footer(inner.left(), inner.bottom() - PosTableUi::kButtonSide + 1, inner.width(), PosTableUi::kButtonSide);
    icdText(p, QRect(footer.left(), footer.top(), footer.width() / 2, footer.height()), c.value(IcdC::loyer).toString(), Theme::font(16, 800),
            Theme::brand);
    const QList<QRect> squares = actionRects(r, index);
    const QList<Hit> hits = actions();
    // actions() yields only edit and remove, so whatever is not edit is drawn as the delete
    // button.
    for (int i = 0; i < squares.size(); ++i)
        PosTableUi::paintActionIconButton(p, squares[i], hits[i] == Hit::edit ? PosTableUi::editColor() : PosTableUi::deleteColor(),
                                          hits[i] == Hit::edit ? QStringLiteral("edit") : QStringLiteral("delete"), false);
}

// The columns come from the same shares as in actionRects, so the buttons land in the seventh.
// Indexes into col follow the order of columnShares().
void ImmeubleCardDelegate::paintRow(QPainter& p, const QRect& r, const QModelIndex& index, bool hovered) const {
    const QVariantMap c = index.data(cardRole_).toMap();
    const QString id = index.data(QueryListModel::IdRole).toString();
    p.fillRect(r, hovered ? Theme::pageBackground : PosTableUi::rowShade(id));
    p.setPen(PosTableUi::rule);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    const QList<QRect> col = PosTableUi::tableColumns(r, columnShares());
    const bool immeuble = c.value(IcdC::immeuble).toBool();
    // Name and reference are stacked around the row's middle: the first ends on the centre line,
    // the second starts just below it.
    icdText(p, QRect(col[0].left(), r.center().y() - 19, col[0].width(), 20), c.value(IcdC::nom).toString(), Theme::font(14, 600),
            PosTableUi::cellText);
    icdText(p, QRect(col[0].left(), r.center().y() + 1, col[0].width(), 18), c.value(IcdC::reference).toString(), Theme::font(12, 500),
            Theme::slate);
    icdText(p, col[1], immeuble ? ImmoShownLabel::of(QStringLiteral("Immeuble")) : c.value(IcdC::type).toString(), Theme::font(14, 500), PosTableUi::cellText);
    // The cell stays blank for a building.
    if (!immeuble) icdText(p, col[2], c.value(IcdC::affectation).toString(), Theme::font(14, 500), PosTableUi::cellText);
    icdText(p, col[3], c.value(IcdC::adresse).toString(), Theme::font(14, 500), PosTableUi::cellText);
    icdText(p, col[4], c.value(IcdC::loyer).toString(), Theme::font(14, 700), Theme::brand, Qt::AlignRight | Qt::AlignVCenter);
    // A building shows its ready-made badge text in the brand colour; another property shows its
    // status as on its card.
    if (immeuble) PosTableUi::paintStatusBadge(p, col[5], c.value(IcdC::badge).toString(), Theme::brand, Qt::AlignCenter);
    else PosTableUi::paintStatusBadge(p, col[5], ImmoShownLabel::of(c.value(IcdC::statut).toString()), immoStatutColour(c.value(IcdC::statut).toString()), Qt::AlignCenter);
    const QList<QRect> squares = actionRects(r, index);
    const QList<Hit> hits = actions();
    for (int i = 0; i < squares.size(); ++i)
        PosTableUi::paintActionIconButton(p, squares[i], hits[i] == Hit::edit ? PosTableUi::editColor() : PosTableUi::deleteColor(),
                                          hits[i] == Hit::edit ? QStringLiteral("edit") : QStringLiteral("delete"), hovered);
}
