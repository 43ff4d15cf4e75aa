/*
 * Provides table pieces in two forms: functions that paint cells with a QPainter, for rows without
 * widgets, and builders that return real widgets. Both draw on the same helpers for initials,
 * avatar colours and row shades, so a name looks related in either form. Painted rows first ask
 * weightedCells, tableColumns or actionRowRects for rectangles and then paint into them; widget
 * rows carry their width share in a "flex" property that the row layout reads. PaintedTexts
 * collects what was painted and publishes it on the view.
 */
#include "ui/pos_table_ui.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QObject>
#include <QVariant>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QRegularExpression>
#include <QPushButton>
#include <QVBoxLayout>

namespace PosTableUi {

QColor editColor() { return Theme::brand; }
QColor deleteColor() { return Theme::errorRed; }

// Takes the first letters of the first two words, not of the last: "blue ink pen" gives "BI". A
// single word gives its first two letters, "paper" becoming "PA", and a blank name gives "?".
QString initialsFor(const QString& name) {
    const QStringList pieces = name.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return QStringLiteral("?");
    if (pieces.size() == 1) return pieces[0].left(2).toUpper();
    return (pieces[0].left(1) + pieces[1].left(1)).toUpper();
}

// The 32-bit FNV-1a hash, xor first and multiply second. Unlike a seeded qHash it gives the same
// number in each run, which is what keeps colours and shades steady.
quint32 fnv1a(const QByteArray& bytes) {
    quint32 h = 2166136261u;
    for (const char c : bytes) {
        // char may be signed; without the cast, bytes from 0x80 up, common in UTF-8, would be
        // sign-extended and hash differently from platform to platform.
        h ^= quint8(c);
        // Overflow is intended: unsigned arithmetic wraps modulo 2^32.
        h *= 16777619u;
    }
    return h;
}

QColor avatarColorFor(const QString& name) {
    static const QRgb palette[] = {0xFF108538, 0xFF3B82F6, 0xFF8B5CF6, 0xFFF59E0B,
                                   0xFFEC4899, 0xFF0EA5E9, 0xFFEF4444, 0xFF14B8A6};
    if (name.isEmpty()) return QColor::fromRgba(palette[0]);
    // The 8 must equal the number of palette entries. The name is hashed untrimmed, so surrounding
    // blanks can change the colour although the initials stay the same.
    return QColor::fromRgba(palette[fnv1a(name.toUtf8()) % 8]);
}

QColor rowBackground(int rowIndex) { return rowIndex % 2 == 0 ? tintedRow : Theme::surface; }

// Derives the shade from the document's id instead of its position, so a row keeps it when others
// are inserted or sorted around it. The price is that neighbours may share a shade, which
// rowBackground's strict alternation avoids.
QColor rowShade(const QString& documentId) { return fnv1a(documentId.toUtf8()) % 2 ? Theme::surface : tintedRow; }

void paintInitialsAvatar(QPainter& p, const QRect& circle, const QString& name) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor color = avatarColorFor(name);
    // The disc is the text colour at 15 percent, so the initials stand out on a pale version of
    // themselves; nameAvatar uses the same share.
    p.setBrush(Theme::alpha(color, 0.15));
    p.drawEllipse(circle);
    p.setFont(Theme::font(11, 700));
    p.setPen(color);
    p.drawText(circle, Qt::AlignCenter, initialsFor(name));
    p.restore();
}

void paintNameWithAvatar(QPainter& p, const QRect& cell, const QString& name) {
    paintNameWithAvatar(p, cell, name, AvatarPainter{});
}

// A blank name gets a dash and no avatar, and the avatar callback is not run. An empty callback
// falls back to the initials, which is how the shorter overload works.
void paintNameWithAvatar(QPainter& p, const QRect& cell, const QString& name, const AvatarPainter& avatar) {
    p.save();
    const QString shown = name.trimmed();
    if (shown.isEmpty()) {
        p.setFont(Theme::font(14, 600));
        p.setPen(emptyCellText);
        p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("—"));
        p.restore();
        return;
    }
    const QRect circle(cell.left(), cell.center().y() - kAvatar / 2, kAvatar, kAvatar);
    if (avatar) avatar(p, circle);
    else paintInitialsAvatar(p, circle, name);
    // The text starts 10 pixels after the avatar and is elided to what is left of the cell.
    const QRect text = cell.adjusted(kAvatar + 10, 0, 0, 0);
    p.setFont(Theme::font(14, 700));
    p.setPen(moneyText);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(p.font()).elidedText(shown, Qt::ElideRight, text.width()));
    p.restore();
}

// Divides the row, less its side padding, in proportion to the weights. Weights that add up to
// zero or less give an empty list, so callers can't count on one rectangle per weight.
QList<QRect> weightedCells(const QRect& row, const QList<int>& weights, int sidePadding, int gap) {
    int total = 0;
    for (int w : weights) total += w;
    const QRect inner = row.adjusted(sidePadding, 0, -sidePadding, 0);
    QList<QRect> out;
    if (total <= 0) return out;
    int x = inner.left();
    int used = 0;
    for (int w : weights) {
        used += w;
        // Each right edge comes from the running sum, not from rounded single widths, so rounding
        // losses don't pile up. Three equal weights over 100 pixels end at 33, 66 and 100, making
        // widths of 33, 33 and 34.
        const int right = inner.left() + inner.width() * used / total;
        // The gap is taken from the right of each cell, the last one included; x moves on by the
        // full share.
        out << QRect(x, row.top(), right - x, row.height()).adjusted(0, 0, -gap, 0);
        x = right;
    }
    return out;
}

// Centres a run of square buttons in the cell, giving their rectangles from left to right. It does
// not shrink them, so a run wider than the cell sticks out on both sides.
QList<QRect> actionRowRects(const QRect& cell, int count) {
    QList<QRect> out;
    if (count <= 0) return out;
    const int width = count * kButtonSide + (count - 1) * kButtonGap;
    // QRect::center rounds down for even sizes, which the + 1 makes up for. In a cell from 0 to 99
    // the centre is 49; a run 60 wide starts at 49 - 30 + 1 = 20 and leaves 20 free on either
    // side.
    int x = cell.center().x() - width / 2 + 1;
    const int y = cell.center().y() - kButtonSide / 2 + 1;
    for (int i = 0; i < count; ++i, x += kButtonSide + kButtonGap) out << QRect(x, y, kButtonSide, kButtonSide);
    return out;
}

void paintActionIconButton(QPainter& p, const QRect& square, const QColor& color, const QString& icon, bool hovered) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A one-pixel pen is centred on its path; the half-pixel inset puts the whole stroke inside
    // the square, on full pixels.
    const QRectF r = QRectF(square).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Theme::alpha(color, 0.35), 1));
    p.setBrush(hovered ? Theme::alpha(color, 0.12) : Theme::surface);
    p.drawRoundedRect(r, 8, 8);
    // The icon is a character of the icon font, so it is drawn as text and takes its colour from
    // the pen.
    QFont f(Theme::iconFamily());
    f.setPixelSize(16);
    p.setFont(f);
    p.setPen(color);
    p.drawText(square, Qt::AlignCenter, Icons::glyph(icon));
    p.restore();
}

void paintBadge(QPainter& p, const QRect& cell, const QString& text, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(Theme::font(12, 700));
    const QFontMetrics fm(p.font());
    // Ten pixels of padding on each side of the text, capped by the cell: text 50 wide wants 70,
    // but a cell of 60 allows only 60.
    const int w = qMin(cell.width(), fm.horizontalAdvance(text) + 20);
    const int h = fm.height() + 8;
    const QRectF r(cell.center().x() - w / 2.0, cell.center().y() - h / 2.0, w, h);
    p.setPen(QPen(Theme::alpha(color, 0.3), 1));
    p.setBrush(Theme::alpha(color, 0.12));
    p.drawRoundedRect(r, h / 2.0, h / 2.0);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
    p.restore();
}

namespace {
// Side padding of the status badge. Fitting the lines, sizing the pill and placing the text all
// use it, and they must agree or text that was found to fit would be cut.
constexpr int kBadgePad = 7;

// The text in one line of that room, else in two broken at words when allowed, elided past that.
QStringList fitLines(const QFontMetrics& fm, const QString& text, int room, bool twoAllowed) {
    if (fm.horizontalAdvance(text) <= room) return {text};
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A single word has no place to break, so it is elided even where two lines are allowed.
    if (!twoAllowed || words.size() < 2) return {fm.elidedText(text, Qt::ElideRight, room)};
    // As many words as fit on the first line (at least one), the rest on the second.
    QString first = words.first();
    qsizetype i = 1;
    for (; i < words.size(); ++i) {
        const QString longer = first + QLatin1Char(' ') + words[i];
        if (fm.horizontalAdvance(longer) > room) break;
        first = longer;
    }
    // If "waiting for" fits but "waiting for the" does not, "waiting for the bank" becomes
    // "waiting for" and "the bank".
    const QString rest = QStringList(words.mid(i)).join(QLatin1Char(' '));
    // The first line needs eliding too, since its first word is taken without measuring and may be
    // wider than the room by itself.
    return {fm.elidedText(first, Qt::ElideRight, room), fm.elidedText(rest, Qt::ElideRight, room)};
}
}  // namespace

// Returns the text as drawn, ellipsis included, so a caller can record it. There is no save and
// restore here: font and pen stay changed on the painter.
QString paintElided(QPainter& p, const QRect& r, const QString& text, const QColor& color, const QFont& font, Qt::Alignment align) {
    p.setFont(font);
    p.setPen(color);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, r.width());
    p.drawText(r, int(align), shown);
    return shown;
}

QStringList twoLines(const QFontMetrics& fm, const QString& text, int width) { return fitLines(fm, text, width, true); }

// Room for text is the cell less 7 on each side and 2 of slack, so 84 in a cell 100 wide. Two
// lines are allowed once the cell holds both plus 4 pixels; with a font height of 14 that takes
// 32.
QStringList statusBadgeLines(const QFontMetrics& fm, const QString& text, const QSize& cell) {
    // Two pixels of slack: the elision measures a little wider than the advance.
    return fitLines(fm, text, cell.width() - 2 * kBadgePad - 2, cell.height() >= 2 * fm.height() + 4);
}

QString paintHeaderTitle(QPainter& p, const QRect& cell, const QString& title, Qt::Alignment align) {
    // Measures with the painter's current font on its own device, so the caller must set the
    // header font first, and the widths match what will be drawn.
    const QFontMetrics fm(p.font(), p.device());
    const QString drawn = fitLines(fm, title, cell.width(), cell.height() >= 2 * fm.lineSpacing()).join(QLatin1Char('\n'));
    p.drawText(cell, int(align | Qt::AlignVCenter), drawn);
    return drawn;
}

// Draws a pill around one or two lines at the given alignment and returns the rectangle it
// covered, which can be smaller than the cell.
QRect paintStatusBadge(QPainter& p, const QRect& cell, const QString& text, const QColor& color, Qt::Alignment align) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(Theme::font(11, 600));
    const QFontMetrics fm(p.font(), p.device());
    const QStringList lines = statusBadgeLines(fm, text, cell.size());
    int widest = 0;
    for (const QString& l : lines) widest = qMax(widest, fm.horizontalAdvance(l));
    // Adds back exactly what statusBadgeLines subtracted, so lines that fitted there still fit
    // inside the pill.
    const int w = qMin(cell.width(), widest + 2 * kBadgePad + 2);
    const int h = fm.height() * int(lines.size()) + 4;
    // The fixed left-to-right direction keeps align literal, whatever the layout direction of the
    // application.
    const QRect pill = QStyle::alignedRect(Qt::LeftToRight, align, QSize(w, qMin(h, cell.height())), cell);
    // The radius follows one line's height, not the pill's: with a font height of 14 it is 9, a
    // full half circle on a one-line badge 18 high, and the same corner on a two-line badge of 32.
    const qreal radius = (fm.height() + 4) / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(color, 0.12));
    p.drawRoundedRect(QRectF(pill), radius, radius);
    p.setPen(color);
    p.drawText(pill.adjusted(kBadgePad, 0, -kBadgePad, 0), Qt::AlignCenter, lines.join(QLatin1Char('\n')));
    p.restore();
    return pill;
}

// Columns touch each other and each is then narrowed by kCellPadding on both sides, the same inset
// that column() gives its widgets.
QList<QRect> tableColumns(const QRect& row, const QList<int>& flexes) {
    QList<QRect> out = weightedCells(row, flexes, 0, 0);
    for (QRect& r : out) r.adjust(kCellPadding, 0, -kCellPadding, 0);
    return out;
}

namespace {

// A table row: zebra background, the hover tint, a tap.
class TableRow : public QWidget {
public:
    TableRow(QColor background, std::function<void()> onTap) : background_(background), onTap_(std::move(onTap)) {
        setAttribute(Qt::WA_Hover);
        setProperty("rowBackground", background_);
        // Tests the member, because the parameter has already been moved from.
        if (onTap_) setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Order matters: background, then hover tint over it, then the rule on the bottom pixel
        // line, so the tint does not cover the rule.
        p.fillRect(rect(), background_);
        if (underMouse()) p.fillRect(rect(), hoverTint);
        p.fillRect(QRect(0, height() - 1, width(), 1), rule);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (onTap_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onTap_();
    }
    // paintEvent asks underMouse, so entering and leaving both have to trigger a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QColor background_;
    std::function<void()> onTap_;
};

QWidget* cellsRow(QWidget* row, const QList<QWidget*>& cells) {
    auto* h = new QHBoxLayout(row);
    // Each cell from column() brings its own kCellPadding, so the row adds only the rest; the
    // first text then starts 16 pixels from the edge.
    h->setContentsMargins(16 - kCellPadding, 14, 16 - kCellPadding, 14);
    h->setSpacing(0);
    // A widget without the "flex" property reads as 0, and qMax lifts it to 1 so that it still
    // gets a share of the width.
    for (QWidget* c : cells) h->addWidget(c, qMax(1, c->property("flex").toInt()));
    return row;
}

QLabel* cellLabel(const QString& text, const QFont& font, const QColor& color, Qt::Alignment align, int maxLines) {
    auto* l = new QLabel(text);
    l->setFont(font);
    Theme::setTextColor(l, color);
    l->setAlignment(align | Qt::AlignVCenter);
    l->setWordWrap(maxLines > 1);
    l->setProperty("maxLines", maxLines);
    l->setProperty("textColor", color);
    // QLabel has no line limit, so the height is capped instead: at a line spacing of 16, two
    // lines allow 34 pixels. A maxLines below 1 means no cap, and no wrapping either.
    if (maxLines >= 1) l->setMaximumHeight(QFontMetrics(font).lineSpacing() * maxLines + 2);
    return l;
}

}  // namespace

// Wraps a view in a padded slot and notes its share on the slot, where cellsRow looks for it.
// Header and data cells of one column need equal flex values to line up.
QWidget* column(QWidget* view, int flex) {
    auto* slot = new QWidget;
    auto* h = new QHBoxLayout(slot);
    h->setContentsMargins(kCellPadding, 0, kCellPadding, 0);
    h->addWidget(view);
    slot->setProperty("flex", flex);
    return slot;
}

QWidget* headerBar(const QList<QWidget*>& cells) {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("posTableHeader"));
    bar->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(bar, "tableHeader");
    return cellsRow(bar, cells);
}

QWidget* headerCell(const QString& label, int flex, Qt::Alignment align) {
    QFont f = Theme::font(11, 600);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    QLabel* l = cellLabel(label.toUpper(), f, headerText, align, 2);
    l->setObjectName(QStringLiteral("headerCell"));
    return column(l, flex);
}

QWidget* dataCell(const QString& text, int flex, const CellStyle& style) {
    const bool empty = text.isEmpty();
    // An explicit colour wins even for an empty cell; only without one does the dash get the paler
    // emptyCellText.
    const QColor color = style.color.value_or(empty ? emptyCellText : cellText);
    QLabel* l = cellLabel(empty ? QStringLiteral("—") : text, Theme::font(13, style.fontWeight.value_or(500)), color,
                          style.align, style.maxLines);
    l->setObjectName(QStringLiteral("dataCell"));
    return column(l, flex);
}

QWidget* moneyCell(const QString& text, std::optional<QColor> color) {
    QLabel* l = cellLabel(text, Theme::font(13, 600), color.value_or(moneyText), Qt::AlignRight, 1);
    l->setObjectName(QStringLiteral("moneyCell"));
    // The share is fixed at 2, so a header cell above a money column has to use flex 2 as well.
    return column(l, 2);
}

QWidget* statusBadge(const QString& label, const QColor& color) {
    auto* l = new QLabel(label);
    l->setObjectName(QStringLiteral("statusBadge"));
    l->setFont(Theme::font(11, 600));
    Theme::setLook(l, "statusPill");
    // A colour the theme knows as a tone is styled through the theme; others get an inline style
    // sheet with the text colour on its own 12 percent tint.
    if (const Theme::Tone tone = Theme::toneOf(color); tone != Theme::Tone::none) Theme::setTone(l, tone);
    else l->setStyleSheet(QStringLiteral("color: %1; background: %2;").arg(Theme::css(color), Theme::css(Theme::alpha(color, 0.12))));
    l->setProperty("textColor", color);
    // Maximum stops the layout from stretching the pill beyond its text.
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return l;
}

QWidget* row(const QList<QWidget*>& cells, int rowIndex, std::function<void()> onTap) {
    auto* r = new TableRow(rowBackground(rowIndex), std::move(onTap));
    r->setObjectName(QStringLiteral("posTableRow"));
    return cellsRow(r, cells);
}

QWidget* actionRow(const QList<QWidget*>& buttons) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(kButtonGap);
    // Equal stretches before and after keep the buttons centred, as actionRowRects does for
    // painted ones.
    h->addStretch();
    for (QWidget* b : buttons) h->addWidget(b);
    h->addStretch();
    return w;
}

QPushButton* actionIconButton(const QColor& color, const QString& icon, std::function<void()> action, const QString& tooltip) {
    auto* b = new QPushButton;
    b->setObjectName(QStringLiteral("actionIconButton"));
    b->setFixedSize(kButtonSide, kButtonSide);
    b->setIcon(Icons::icon(icon, color, 16));
    b->setIconSize(QSize(16, 16));
    b->setToolTip(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    b->setProperty("iconName", icon);
    b->setProperty("iconColor", color);
    Theme::setLook(b, "tableAction");
    if (const Theme::Tone tone = Theme::toneOf(color); tone != Theme::Tone::none) Theme::setTone(b, tone);
    else b->setStyleSheet(QStringLiteral("QPushButton:hover { background: %1; }").arg(Theme::css(Theme::alpha(color, 0.08))));
    // The button owns the connection and with it the callback; an empty one makes the click do
    // nothing.
    QObject::connect(b, &QPushButton::clicked, b, [action = std::move(action)] { if (action) action(); });
    return b;
}

QPushButton* editAction(std::function<void()> action, const QString& tooltip) {
    return actionIconButton(editColor(), QStringLiteral("edit"), std::move(action), tooltip);
}
QPushButton* deleteAction(std::function<void()> action, const QString& tooltip) {
    return actionIconButton(deleteColor(), QStringLiteral("delete"), std::move(action), tooltip);
}
QPushButton* viewAction(std::function<void()> action, const QString& tooltip) {
    return actionIconButton(viewColor, QStringLiteral("visibility"), std::move(action), tooltip);
}

QWidget* nameAvatar(const QString& name) {
    const QColor c = avatarColorFor(name);
    auto* l = new QLabel(initialsFor(name));
    l->setObjectName(QStringLiteral("nameAvatar"));
    l->setFixedSize(kAvatar, kAvatar);
    l->setAlignment(Qt::AlignCenter);
    QFont f = Theme::font(11, 700);
    f.setPointSizeF(11.2);
    l->setFont(f);
    l->setProperty("avatarColor", c);
    l->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: %3px;")
                         .arg(Theme::css(c), Theme::css(Theme::alpha(c, 0.15)))
                         .arg(kAvatar / 2));
    return l;
}

QWidget* nameWithAvatar(const QString& name, int flex) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    // Blank names get the dash without an avatar, matching paintNameWithAvatar.
    if (name.trimmed().isEmpty()) {
        h->addWidget(cellLabel(QStringLiteral("—"), Theme::font(14, 700), emptyCellText, Qt::AlignLeft, 1));
    } else {
        h->addWidget(nameAvatar(name));
        h->addWidget(cellLabel(name, Theme::font(14, 700), moneyText, Qt::AlignLeft, 1), 1);
    }
    return column(w, flex);
}

QWidget* cardDecoration(QWidget* content) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("posTableCard"));
    Theme::setLook(card, "tableCard");
    auto* shadow = new QGraphicsDropShadowEffect(card);
    // Black with alpha 8 of 255, about 3 percent, so the shadow is barely visible.
    shadow->setColor(QColor::fromRgba(0x08000000));
    shadow->setOffset(0, 4);
    shadow->setBlurRadius(12);
    card->setGraphicsEffect(shadow);
    auto* v = new QVBoxLayout(card);
    // One pixel on each side leaves the card's edge uncovered by the content.
    v->setContentsMargins(1, 1, 1, 1);
    v->setSpacing(0);
    if (content) v->addWidget(content);
    return card;
}

}  // namespace PosTableUi

// Stores the texts a row has just drawn and republishes those of all remembered rows as one flat
// list on the view. Without a view the texts are still stored, but nothing is dropped or
// published.
void PosTableUi::PaintedTexts::record(int row, int rowCount, QObject* view, QStringList drawn) {
    rows_.insert(row, std::move(drawn));
    if (!view) return;
    QStringList all;
    for (auto it = rows_.begin(); it != rows_.end();) {
        // Rows past the end are left over from a longer list: with rowCount 3, only rows 0 to 2
        // stay.
        if (it.key() >= rowCount) {
            // erase returns the next entry, so the loop continues without advancing again, which
            // would skip one.
            it = rows_.erase(it);
            continue;
        }
        all += it.value();
        ++it;
    }
    view->setProperty(PosTableUi::paintedTextsProperty, all);
}
