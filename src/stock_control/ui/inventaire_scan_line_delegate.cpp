/*
 * Draws each counted line straight from the scan sheet's state and tells which part of a drawn row
 * a point falls on. The lines are read by row number at paint time; the model's index gives only
 * that number. The geometry comes from one function, partRect, which painting and hit-testing both
 * call with the row's rectangle and the layout flag, so a part moved there moves for both. The
 * compact flag has to be the same for sizeHint, paint and partAt, or row heights, drawing and taps
 * would disagree.
 */
#include "stock_control/ui/inventaire_scan_line_delegate.h"

#include "foundation/app_translations.h"
#include "stock_control/inventaire_scan_sheet_state.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// Pixels, tied to the row heights in the header: a wide row of 92 leaves a card of 92 - 2 * 4 =
// 84, which holds three text lines of 22 (66).
constexpr int kScanLineGap = 4;
constexpr int kScanLinePad = 14;
constexpr int kScanLineButton = 36;
constexpr int kScanLineQuantity = 56;
constexpr int kScanLineSpace = 8;
constexpr int kScanLineBadge = 22;
constexpr int kScanLineText = 22;

QRect scanLineCard(const QRect& row) { return row.adjusted(2, kScanLineGap, -2, -kScanLineGap); }

void scanLineText(QPainter& p, const QRect& r, const QString& s, const QColor& c, int size, int weight, Qt::Alignment a = Qt::AlignLeft) {
    PosTableUi::paintElided(p, r, s, c, Theme::font(size, weight), a | Qt::AlignVCenter);
}

// A pale pill with its text in the tone's colour; returns its width.
int scanLineBadge(QPainter& p, int x, int y, const QString& text, const QColor& tone) {
    const QFont f = Theme::font(Theme::tokens().type.caption, 700);
    const int w = QFontMetrics(f).horizontalAdvance(text) + 2 * Theme::tokens().spacing.base;
    const QRectF r(x, y, w, kScanLineBadge);
    QPainterPath path;
    path.addRoundedRect(r, kScanLineBadge / 2.0, kScanLineBadge / 2.0);
    p.fillPath(path, Theme::alpha(tone, 0.12));
    p.setFont(f);
    p.setPen(tone);
    p.drawText(r, Qt::AlignCenter, text);
    return w;
}

void scanLineButton(QPainter& p, const QRect& r, const QString& icon, const QColor& colour, bool enabled) {
    QPainterPath path;
    // The half pixel inset puts the 1 pixel pen on whole pixels; on the bare edge antialiasing
    // would smear it over two.
    path.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), Theme::tokens().radii.small, Theme::tokens().radii.small);
    p.setPen(QPen(Theme::border, 1));
    p.setBrush(enabled ? Theme::surface : Theme::paleField);
    p.drawPath(path);
    const int s = 20;
    // QRect::center rounds down: for a 36 pixel button at x 0 it is 17, and 17 - 10 + 1 = 8 leaves
    // 8 pixels on both sides of the icon.
    const QRect ir(r.center().x() - s / 2 + 1, r.center().y() - s / 2 + 1, s, s);
    p.drawPixmap(ir, Icons::icon(icon, enabled ? colour : Theme::greyLight, s).pixmap(ir.size()));
}
}  // namespace

// The state is held by reference and not owned: it has to be alive whenever the view paints.
InventaireScanLineDelegate::InventaireScanLineDelegate(const InventaireScanSheetState& state, QObject* parent)
    : QStyledItemDelegate(parent), state_(state) {}

QSize InventaireScanLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The height follows the compact flag, so the view must lay its items out again after
    // setCompact.
    return QSize(option.rect.width(), rowHeight(compact_));
}

QString InventaireScanLineDelegate::stockText(const InventaireScanLine& line) {
    return T("inventory_scan_current_stock") + QStringLiteral(": ") + QString::number(line.stockActuel);
}

QString InventaireScanLineDelegate::deltaText(const InventaireScanLine& line) {
    // A shortfall carries the number's own minus and a surplus gets no plus: 3 counted against 5
    // gives "Δ -2", 7 against 5 gives "Δ 2".
    return QStringLiteral("Δ ") + QString::number(line.quantite - line.stockActuel);
}

QRect InventaireScanLineDelegate::partRect(const QRect& row, Part part, bool compact) {
    const QRect card = scanLineCard(row);
    // Beside the texts, or in a row of their own at the card's foot.
    const int y = compact ? card.bottom() - kScanLinePad - kScanLineButton + 1 : card.center().y() - kScanLineButton / 2;
    // The edge just past the next button, moving leftwards, so the order of the take calls is the
    // order on screen from the right. In a row 600 wide at x 0 it starts at 584: delete spans 548
    // to 583, plus 504 to 539, the count 440 to 495 and minus 396 to 431.
    int right = card.right() - kScanLinePad + 1;
    const auto take = [&](int w) {
        const QRect r(right - w, y, w, kScanLineButton);
        right -= w + kScanLineSpace;
        return r;
    };
    const QRect remove = take(kScanLineButton);
    const QRect plus = take(kScanLineButton);
    const QRect quantity = take(kScanLineQuantity);
    const QRect minus = take(kScanLineButton);
    switch (part) {
    case Part::remove: return remove;
    case Part::plus: return plus;
    case Part::quantity: return quantity;
    case Part::minus: return minus;
    case Part::none: break;
    }
    const int left = card.left() + kScanLinePad;
    // In a compact row of 136 at y 0 the buttons start at 82 and the texts get 11 to 81: 71 pixels
    // for at most 66 of text.
    if (compact) return QRect(left, card.top() + kScanLinePad / 2, card.right() - kScanLinePad - left + 1, y - card.top() - kScanLinePad / 2);
    return QRect(left, card.top(), minus.left() - kScanLineSpace - left, card.height());
}

InventaireScanLineDelegate::Part InventaireScanLineDelegate::partAt(const QRect& row, const QPoint& at, bool compact) {
    // The four rectangles don't overlap, so the order tried doesn't matter. A point in the gap
    // between two buttons gives none, as the texts do.
    for (Part p : {Part::minus, Part::quantity, Part::plus, Part::remove})
        if (partRect(row, p, compact).contains(at)) return p;
    return Part::none;
}

void InventaireScanLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // A row the state doesn't have is left unpainted rather than read past the end of its lines.
    if (index.row() < 0 || index.row() >= int(state_.lines().size())) return;
    const InventaireScanLine& line = state_.lines()[size_t(index.row())];
    const Theme::TypeScale& type = Theme::tokens().type;
    const bool enabled = !state_.saving();
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect card = scanLineCard(option.rect);
    QPainterPath path;
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), Theme::tokens().radii.large, Theme::tokens().radii.large);
    p.fillPath(path, Theme::surface);
    p.setPen(QPen(Theme::border, 1));
    p.drawPath(path);

    // Minus also greys at a count of 0. The grey is only paint: partAt takes no account of it.
    scanLineButton(p, partRect(option.rect, Part::minus, compact_), QStringLiteral("remove"), Theme::darkText, enabled && line.quantite > 0);
    const QRect qty = partRect(option.rect, Part::quantity, compact_);
    QPainterPath qp;
    qp.addRoundedRect(QRectF(qty), Theme::tokens().radii.small, Theme::tokens().radii.small);
    p.fillPath(qp, Theme::paleField);
    scanLineText(p, qty, QString::number(line.quantite), enabled ? Theme::darkText : Theme::grey, type.large, 800, Qt::AlignHCenter);
    scanLineButton(p, partRect(option.rect, Part::plus, compact_), QStringLiteral("add"), Theme::darkText, enabled);
    scanLineButton(p, partRect(option.rect, Part::remove, compact_), QStringLiteral("delete"), Theme::errorRed, enabled);

    const QRect texts = partRect(option.rect, Part::none, compact_);
    const bool badges = line.isNew || !line.barcodesToAttach.isEmpty();
    const int h = kScanLineText;
    // Centres two lines of text, or three with badges: in a wide row at y 0 the middle is 45, so
    // the name starts at 23 or at 12.
    int y = texts.center().y() - ((badges ? 3 : 2) * h) / 2;
    scanLineText(p, QRect(texts.left(), y, texts.width(), h), line.produit.nom, Theme::darkText, type.control, 700);
    y += h;
    const QString stock = stockText(line);
    // Has to match the font scanLineText draws the stock with, since the difference is placed
    // right after the measured width.
    const QFont sf = Theme::font(type.small, 500);
    // A pixel of slack: the advance rounds down, and the eliding would then cut the last digit.
    const int sw = std::min(texts.width(), QFontMetrics(sf).horizontalAdvance(stock) + 2);
    scanLineText(p, QRect(texts.left(), y, sw, h), stock, Theme::slate, type.small, 500);
    const qint64 delta = line.quantite - line.stockActuel;
    const QColor dc = delta == 0 ? Theme::grey : delta < 0 ? Theme::errorRed : Theme::successGreen;
    const int dx = texts.left() + sw + kScanLineSpace;
    // When the stock text fills the whole width, dx lies past the right edge; the width then stops
    // at 0 instead of going negative.
    scanLineText(p, QRect(dx, y, std::max(0, texts.right() - dx), h), deltaText(line), dc, type.small, 700);
    y += h;
    if (badges) {
        int x = texts.left();
        const int by = y + (h - kScanLineBadge) / 2;
        // x moves on only if the first badge was drawn, so a lone linked badge starts at the left
        // edge.
        if (line.isNew) x += scanLineBadge(p, x, by, T("inventory_new_product_badge"), Theme::successGreen) + Theme::tokens().spacing.s;
        if (!line.barcodesToAttach.isEmpty()) scanLineBadge(p, x, by, T("inventory_linked_badge"), Theme::orange);
    }
    p.restore();
}
