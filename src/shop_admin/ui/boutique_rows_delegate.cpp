/*
 * Measures, paints and hit-tests the shop rows, as cards or as table rows according to a flag
 * fixed at construction. A row's texts come from the model as a map, while the favourite and
 * selected marks are asked of callbacks at each paint. Sizes, drawing and clicks share the same
 * geometry helpers, so a change to a height or a gap must reach sizeHint() and paintCard() alike,
 * or cards overlap or leave holes. A left click ends in hitTapped() for the star or an action
 * icon, and in rowTapped() elsewhere.
 */
#include "shop_admin/ui/boutique_rows_delegate.h"

#include "catalogue/ui/pos_produit_image.h"
#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "shop_admin/boutique_list_rules.h"
#include "shop_admin/boutique_page_state.h"
#include "shop_admin/storefront_logo_service.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QToolTip>

namespace BoutiqueRows {

// Name, phone, address, type, star and actions, 14 shares in all: the name gets 3/14 of the width,
// the star 1/14. The page's header uses the same list, and the star and the icons are found by
// position, at 4 and 5.
QList<int> columnShares() { return {3, 2, 3, 3, 1, 2}; }

// The 8 pixels trimmed on either side match the margins of the page's header bar.
QList<QRect> columns(const QRect& row) { return PosTableUi::tableColumns(row.adjusted(8, 0, -8, 0), columnShares()); }

}  // namespace BoutiqueRows

using namespace BoutiqueRows;
using PageCard = BoutiquePageState::Card;

namespace {
// Pixel sizes read by both the measuring and the painting code.
constexpr int kPad = 14;
constexpr int kLogo = 56;
constexpr int kStar = 30;
constexpr int kInfoLine = 22;
constexpr int kChipHeight = 24;
constexpr int kChipGap = 6;
constexpr int kFooter = 42;
constexpr int kRadius = 14;
constexpr int kCardMargin = 5;

// Each font has one source, so a text is measured in the font it is later drawn in.
QFont nameFont() { return Theme::font(15, 700); }
QFont infoFont() { return Theme::font(13, 500); }
QFont chipFont() { return Theme::font(12, 600); }

// Draws an icon as a character of the icon font. It leaves the painter with that font and colour,
// so callers set their own again before drawing text.
void glyph(QPainter& p, const QRect& r, const QString& icon, const QColor& color, int size) {
    QFont f(Theme::iconFamily());
    f.setPixelSize(size);
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, Icons::glyph(icon));
}

// The name's lines in the width, at most two, the second elided.
QStringList nameLines(const QString& text, int width) {
    const QFont f = nameFont();
    const QFontMetrics fm(f);
    // There is no room to wrap in; the whole name counts as one line.
    if (width <= 0) return {text};
    QTextLayout layout(text, f);
    layout.beginLayout();
    QStringList lines;
    int used = 0;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width comes first: it decides how many characters the line takes, which the next
        // statement reads.
        line.setLineWidth(width);
        // Where the last line ends in the name. Short of the name's length after two lines, it
        // means text is left over.
        used = line.textStart() + line.textLength();
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.size() == 2 && used < text.size())
        lines[1] = fm.elidedText(text.mid(text.indexOf(lines[1])), Qt::ElideRight, width);
    // An empty name still takes one line, so the badge under it keeps its place.
    if (lines.isEmpty()) lines << QString();
    return lines;
}

// The chips laid out from the left, wrapping onto further lines.
QList<QRect> chipRects(const QStringList& chips, const QRect& area) {
    // In an area 200 wide, chips of 80, 90 and 70 go to x 0, x 86 and, since 182 + 70 passes 200,
    // x 0 of the next line, 30 lower. The area's height is not consulted, so further lines may run
    // below it. No chips give an empty list, which callers must test before taking the last one.
    const QFontMetrics fm(chipFont());
    QList<QRect> out;
    int x = area.left(), y = area.top();
    for (const QString& c : chips) {
        // 20 pixels of padding around the text, but never wider than the area; paintCard() elides
        // what does not fit.
        const int w = qMin(area.width(), fm.horizontalAdvance(c) + 20);
        // A chip already at the left edge stays there, as a new line would give it no more room.
        // The + 1 is there because QRect::right() is the last pixel inside.
        if (x > area.left() && x + w > area.right() + 1) {
            x = area.left();
            y += kChipHeight + kChipGap;
        }
        out << QRect(x, y, w, kChipHeight);
        x += w + kChipGap;
    }
    return out;
}

// While measuring, the option's rectangle need not be the row's final one, so the view's own width
// is preferred.
int viewWidth(const QStyleOptionViewItem& option) {
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) return view->viewport()->width();
    return option.rect.width();
}

// The 5 pixels above and below each card make a gap of 10 between neighbours.
QRect cardOf(const QRect& row) { return row.adjusted(2, kCardMargin, -2, -kCardMargin); }
QRect innerOf(const QRect& row) { return cardOf(row).adjusted(kPad, kPad, -kPad, -kPad); }

QVariantMap cardData(const QModelIndex& index) { return index.data(BoutiquePageState::CardRole).toMap(); }

// Returns the keys of the filled fields, not their values: sizeHint() counts them, paintCard()
// also picks each line's icon by them. An empty field takes no line.
QStringList infoLines(const QVariantMap& c) {
    QStringList out;
    for (const QString& k : {PageCard::telephone, PageCard::adresse, PageCard::bank})
        if (!c.value(k).toString().isEmpty()) out << k;
    return out;
}

// Each name line takes 20 pixels and the type badge with its gaps 30. One line makes 50, so the
// logo's 56 wins; two lines make 70.
int headHeight(const QString& name, int textWidth) { return qMax(kLogo, int(nameLines(name, textWidth).size()) * 20 + 30); }
// What the logo, the star and their gaps leave for the name: a row of 400 has an inner width of
// 368, hence 368 - 56 - 12 - 30 - 8 = 262.
int textWidthOf(const QRect& inner) { return inner.width() - kLogo - 12 - kStar - 8; }
}  // namespace

// The rights and the view are fixed for the delegate's life. The mark callbacks may be empty and
// the loader null; each is tested before use.
BoutiqueRowsDelegate::BoutiqueRowsDelegate(bool table, bool canEdit, bool canDelete, Marks marks, ProduitImageLoader* pictures,
                                           QObject* parent)
    : QStyledItemDelegate(parent), table_(table), canEdit_(canEdit), canDelete_(canDelete), marks_(std::move(marks)),
      pictures_(pictures) {}

// Gives a null pixmap for an empty text, an address or bytes that form no picture, and callers
// take null as the sign to draw the icon.
QPixmap BoutiqueRowsDelegate::logoPicture(const QString& logo) {
    QPixmap pm;
    const QString t = logo.trimmed();
    // An address is fetched by the loader; anything unreadable shows the shop icon.
    if (t.isEmpty() || StorefrontLogoService::isHttpUrl(t)) return pm;
    if (const auto bytes = StorefrontLogoService::decodeLogoBytes(t)) pm.loadFromData(*bytes);
    return pm;
}

// Decoding is too slow to repeat at every paint, so results are kept by logo text, failures
// included. The reference points into the cache and must be used before the next call, which may
// empty it.
const QPixmap& BoutiqueRowsDelegate::cachedLogo(const QString& logo) const {
    auto it = logos_.find(logo);
    if (it == logos_.end()) {
        // A plain bound on memory: everything is dropped, and the visible logos are decoded again
        // as they are painted.
        if (logos_.size() > 200) logos_.clear();
        const QPixmap pm = logoPicture(logo);
        // Scaled once to at least 112 pixels a side, twice the tile's 56, so the full-size picture
        // need not be kept.
        it = logos_.insert(logo, pm.isNull() ? pm : pm.scaled(kLogo * 2, kLogo * 2, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    }
    return *it;
}

// The order here is the order of the squares: actionRects(), hitAt() and both paint methods pair
// the two lists by index.
QList<Hit> BoutiqueRowsDelegate::actions() const {
    QList<Hit> out;
    if (canEdit_) out << Hit::Edit;
    if (canDelete_) out << Hit::Delete;
    return out;
}

// Adds up the same heights paintCard() walks through. A one-line name with a phone and no chips
// gives 56 + 8 + 22 + 10 + 42 = 138, plus 28 of padding and 10 of margins: 176.
QSize BoutiqueRowsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int width = viewWidth(option);
    if (table_) return QSize(width, kTableRowHeight);
    const QVariantMap c = cardData(index);
    // Just the width of this rectangle matters; its height is an arbitrary large one.
    const QRect inner = innerOf(QRect(0, 0, width, 10000));
    int h = headHeight(index.data(Qt::DisplayRole).toString(), textWidthOf(inner));
    h += 8 + int(infoLines(c).size()) * kInfoLine;
    const QStringList chips = c.value(PageCard::chips).toStringList();
    // The bottom of the last chip covers however many lines they wrapped onto; a single line adds
    // 8 + 24.
    if (!chips.isEmpty()) h += 8 + chipRects(chips, QRect(0, 0, inner.width(), 100)).last().bottom() + 1;
    h += 10 + kFooter;
    return QSize(width, h + 2 * kPad + 2 * kCardMargin);
}

// The middle of the star column in the table, the top right corner inside a card.
QRect BoutiqueRowsDelegate::starRect(const QRect& row, const QModelIndex&) const {
    if (table_) {
        const QRect c = columns(row).at(4);
        return QRect(c.center().x() - kStar / 2, c.center().y() - kStar / 2, kStar, kStar);
    }
    const QRect inner = innerOf(row);
    return QRect(inner.right() - kStar + 1, inner.top(), kStar, kStar);
}

QList<QRect> BoutiqueRowsDelegate::actionRects(const QRect& row, const QModelIndex&) const {
    const int n = int(actions().size());
    if (n == 0) return {};
    if (table_) return PosTableUi::actionRowRects(columns(row).at(5), n);
    const QRect inner = innerOf(row);
    const int width = n * PosTableUi::kButtonSide + (n - 1) * PosTableUi::kButtonGap;
    // The box ends at the inner right edge and 4 pixels above the inner bottom, which places the
    // squares in the footer.
    const QRect box(inner.right() - width + 1, inner.bottom() - PosTableUi::kButtonSide + 1 - 4, width, PosTableUi::kButtonSide);
    return PosTableUi::actionRowRects(box, n);
}

// The star's square of 30 is widened to 38 for easier tapping, and is tested before the icons. A
// point on none of them gives no hit, which editorEvent() treats as a tap on the row.
std::optional<Hit> BoutiqueRowsDelegate::hitAt(const QRect& row, const QModelIndex& index, const QPoint& pos) const {
    if (starRect(row, index).adjusted(-4, -4, 4, 4).contains(pos)) return Hit::Favorite;
    const QList<QRect> squares = actionRects(row, index);
    const QList<Hit> hits = actions();
    for (int i = 0; i < squares.size(); ++i)
        if (squares[i].contains(pos)) return hits[i];
    return std::nullopt;
}

void BoutiqueRowsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    // The view uses one painter for its rows, so the pens, fonts and hints set here must not reach
    // the next one.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (table_) paintRow(p, option.rect, index, hovered);
    else paintCard(p, option, index, hovered);
    p.restore();
}

void BoutiqueRowsDelegate::paintStar(QPainter& p, const QRect& square, bool favorite) const {
    glyph(p, square, favorite ? QStringLiteral("star") : QStringLiteral("star_border"),
          favorite ? QColor::fromRgba(BoutiqueListRules::kFavoriteColor) : Theme::grey, 24);
}

// Chooses between an address, left to the picture loader, and inline data, taken from the cache.
// The same icon drawing serves as the loader's fallback and for a logo that gives no picture, an
// address without a loader included.
void BoutiqueRowsDelegate::paintLogo(QPainter& p, const QRect& tile, const QString& logo, const QStyleOptionViewItem& option) const {
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(tile), 12, 12);
    const auto icon = [rounded](QPainter& painter, const QRectF& box) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::alpha(Theme::brand, 0.1));
        painter.drawPath(rounded);
        glyph(painter, box.toRect(), QStringLiteral("storefront"), Theme::brand, 30);
    };
    const QString t = logo.trimmed();
    if (pictures_ && StorefrontLogoService::isHttpUrl(t)) {
        // The shop icon until the picture arrives, and for good when it cannot be had.
        PosProduitImage::Spec spec;
        spec.url = t;
        spec.fit = Qt::KeepAspectRatioByExpanding;
        spec.radius = 12;
        spec.fallback = icon;
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        // The picture may arrive after the list has been replaced, so the viewport is held weakly.
        // The repaint it asks for is what brings the loaded picture to the screen.
        QPointer<QWidget> viewport(view ? view->viewport() : nullptr);
        PosProduitImage::paint(p, QRectF(tile), spec, [viewport] {
            if (viewport) viewport->update();
        }, *pictures_);
        return;
    }
    const QPixmap& picture = cachedLogo(logo);
    if (picture.isNull()) return icon(p, QRectF(tile));
    // The clip is confined to the picture; the rest of the card would otherwise be cut to the
    // logo's tile.
    p.save();
    p.setClipPath(rounded);
    p.drawPixmap(tile, picture);
    p.restore();
}

// Paints from the top down to the chips with a running y, in the steps sizeHint() has counted.
void BoutiqueRowsDelegate::paintCard(QPainter& p, const QStyleOptionViewItem& option, const QModelIndex& index, bool hovered) const {
    const QRect& r = option.rect;
    const QString id = index.data(QueryListModel::IdRole).toString();
    const QVariantMap c = cardData(index);
    const bool selected = marks_.selected && marks_.selected(id);
    // The half pixel puts a one-pixel border on pixel centres, where antialiasing does not blur it
    // over two.
    const QRectF card = QRectF(cardOf(r)).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(selected ? QPen(Theme::brand, 2) : QPen(Theme::alpha(Theme::border, 0.9), 1));
    p.setBrush(hovered && !selected ? QColor(Qt::white).darker(102) : QColor(Qt::white));
    p.drawRoundedRect(card, kRadius, kRadius);
    const QRect inner = innerOf(r);

    // The logo tile, the picture cut to its rounded square, else the shop icon.
    const QRect tile(inner.left(), inner.top(), kLogo, kLogo);
    paintLogo(p, tile, c.value(PageCard::logo).toString(), option);

    // right() is the tile's last pixel, so + 13 leaves the 12-pixel gap that textWidthOf()
    // deducts.
    const int textLeft = tile.right() + 13;
    const int textWidth = textWidthOf(inner);
    int y = inner.top();
    p.setFont(nameFont());
    p.setPen(Theme::darkText);
    for (const QString& line : nameLines(index.data(Qt::DisplayRole).toString(), textWidth)) {
        p.drawText(QRect(textLeft, y, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += 20;
    }
    const QColor typeColor = c.value(PageCard::typeColor).value<QColor>();
    PosTableUi::paintStatusBadge(p, QRect(textLeft, y + 4, textWidth, 22), c.value(PageCard::type).toString(), typeColor);
    paintStar(p, starRect(r, index), marks_.favorite && marks_.favorite(id));

    // Starts again from the head's full height: with a one-line name the logo reaches lower than
    // the texts beside it.
    y = inner.top() + headHeight(index.data(Qt::DisplayRole).toString(), textWidth) + 8;
    const QFontMetrics ifm(infoFont());
    static const QHash<QString, QString> icons{
        {PageCard::telephone, QStringLiteral("phone")}, {PageCard::adresse, QStringLiteral("place")}, {PageCard::bank, QStringLiteral("account_balance")}};
    for (const QString& k : infoLines(c)) {
        // glyph() changes the font and the pen, so both are set again for the text.
        glyph(p, QRect(inner.left(), y, 18, kInfoLine), icons.value(k), Theme::slate, 16);
        p.setFont(infoFont());
        p.setPen(Theme::slateDark);
        p.drawText(QRect(inner.left() + 24, y, inner.width() - 24, kInfoLine), Qt::AlignLeft | Qt::AlignVCenter,
                   ifm.elidedText(c.value(k).toString(), Qt::ElideRight, inner.width() - 24));
        y += kInfoLine;
    }
    const QStringList chips = c.value(PageCard::chips).toStringList();
    if (!chips.isEmpty()) {
        y += 8;
        const QList<QRect> rects = chipRects(chips, QRect(inner.left(), y, inner.width(), 100));
        const QFontMetrics cfm(chipFont());
        for (int i = 0; i < chips.size(); ++i) {
            // The currency in green, the rates in the slate of the texts.
            const QColor color = i == 0 && chips[i] == c.value(PageCard::devise).toString() ? Theme::brand : Theme::slateDark;
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::alpha(color, 0.1));
            p.drawRoundedRect(QRectF(rects[i]), kChipHeight / 2.0, kChipHeight / 2.0);
            p.setFont(chipFont());
            p.setPen(color);
            p.drawText(rects[i], Qt::AlignCenter, cfm.elidedText(chips[i], Qt::ElideRight, rects[i].width() - 12));
        }
        y = rects.last().bottom() + 1;
    }
    // The footer: a rule, "settings" and the action icons.
    const int footerTop = inner.bottom() - kFooter + 1;
    // The footer hangs from the row's bottom, not from y, and so lines up with the action squares,
    // which are placed from there too.
    p.setPen(QPen(Theme::divider, 1));
    p.drawLine(QPoint(inner.left(), footerTop), QPoint(inner.right(), footerTop));
    p.setFont(Theme::font(13, 600));
    p.setPen(Theme::mutedText);
    p.drawText(QRect(inner.left(), footerTop + 1, inner.width() / 2, kFooter - 1), Qt::AlignLeft | Qt::AlignVCenter, T("settings"));
    const QList<QRect> squares = actionRects(r, index);
    const QList<Hit> hits = actions();
    for (int i = 0; i < squares.size(); ++i)
        PosTableUi::paintActionIconButton(p, squares[i], hits[i] == Hit::Edit ? PosTableUi::editColor() : PosTableUi::deleteColor(),
                                          hits[i] == Hit::Edit ? QStringLiteral("edit") : QStringLiteral("delete"), false);
}

// Paints a single table row in the columns the header uses; its icon stands in for the logo, which
// this view does not draw.
void BoutiqueRowsDelegate::paintRow(QPainter& p, const QRect& r, const QModelIndex& index, bool hovered) const {
    const QString id = index.data(QueryListModel::IdRole).toString();
    const QVariantMap c = cardData(index);
    const bool selected = marks_.selected && marks_.selected(id);
    QColor back = PosTableUi::rowShade(id);
    // Selection wins over hover, and hover over the shade derived from the shop's id.
    if (selected) back = Theme::alpha(Theme::brand, 0.08);
    else if (hovered) back = Theme::pageBackground;
    p.fillRect(r, back);
    p.setPen(PosTableUi::rule);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    const QList<QRect> col = columns(r);
    const QColor typeColor = c.value(PageCard::typeColor).value<QColor>();

    // Name: the shop icon in the type's colour, the name and the currency under it.
    const QRect icon(col[0].left(), col[0].center().y() - 17, 34, 34);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(typeColor, 0.12));
    p.drawRoundedRect(QRectF(icon), 9, 9);
    glyph(p, icon, QStringLiteral("storefront"), typeColor, 20);
    const QRect text(icon.right() + 10, col[0].top(), col[0].right() - icon.right() - 10, col[0].height());
    const QString devise = c.value(PageCard::devise).toString();
    const QFont bold = Theme::font(14, 700);
    const QFontMetrics bfm(bold);
    // Alone, the name is centred; with a currency the pair is. For a middle at 30 and a text
    // height of 18, the name starts at 21 alone, or at 13 with the currency at 31.
    const int nameTop = devise.isEmpty() ? text.center().y() - bfm.height() / 2 : text.center().y() - bfm.height() + 1;
    p.setFont(bold);
    p.setPen(PosTableUi::cellText);
    p.drawText(QRect(text.left(), nameTop, text.width(), bfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               bfm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    if (!devise.isEmpty()) {
        p.setFont(Theme::font(12, 500));
        p.setPen(Theme::mutedText);
        p.drawText(QRect(text.left(), nameTop + bfm.height(), text.width(), 18), Qt::AlignLeft | Qt::AlignVCenter, devise);
    }
    // Phone and address on up to two lines, "—" in grey when empty.
    const auto twoLines = [&](const QRect& cell, const QString& value) {
        const QFont f = Theme::font(14, 500);
        p.setFont(f);
        if (value.isEmpty()) {
            p.setPen(PosTableUi::emptyCellText);
            p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("—"));
            return;
        }
        p.setPen(PosTableUi::cellText);
        const QFontMetrics fm(f);
        // Two lines' worth of width less 8 pixels of slack for the line break: a cell of 150
        // elides beyond 292. The shortened text is then wrapped by the drawing call.
        const QString shown = fm.horizontalAdvance(value) <= cell.width() * 2 - 8
                                  ? value
                                  : fm.elidedText(value, Qt::ElideRight, cell.width() * 2 - 8);
        p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, shown);
    };
    twoLines(col[1], c.value(PageCard::telephone).toString());
    twoLines(col[2], c.value(PageCard::adresse).toString());
    PosTableUi::paintStatusBadge(p, col[3], c.value(PageCard::type).toString(), typeColor, Qt::AlignCenter);
    paintStar(p, starRect(r, index), marks_.favorite && marks_.favorite(id));
    // The very squares hitAt() tests, so what is drawn is what can be clicked.
    const QList<QRect> squares = actionRects(r, index);
    const QList<Hit> hits = actions();
    for (int i = 0; i < squares.size(); ++i)
        PosTableUi::paintActionIconButton(p, squares[i], hits[i] == Hit::Edit ? PosTableUi::editColor() : PosTableUi::deleteColor(),
                                          hits[i] == Hit::Edit ? QStringLiteral("edit") : QStringLiteral("delete"), hovered);
}

// Acts on the release of the left button and lets other events pass. Exactly one of the two
// signals is emitted, with a row number that holds for this moment only.
bool BoutiqueRowsDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton) return false;
    if (const auto hit = hitAt(option.rect, index, me->position().toPoint())) emit hitTapped(index.row(), *hit);
    else emit rowTapped(index.row());
    return true;
}

bool BoutiqueRowsDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    // The tooltip belongs to the icon under the pointer, not to the row. Elsewhere an earlier one
    // is hidden, so it does not linger once the pointer has left its icon.
    if (const auto hit = hitAt(option.rect, index, event->pos())) {
        const char* key = *hit == Hit::Favorite ? "select_as_favorite_shop" : *hit == Hit::Edit ? "edit" : "delete";
        QToolTip::showText(event->globalPos(), T(key), view);
        return true;
    }
    QToolTip::hideText();
    return false;
}
