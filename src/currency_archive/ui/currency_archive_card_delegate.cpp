/*
 * Draws a currency archive as a card in a list view and tells which of its buttons a point falls
 * on, without creating widgets. One static layout turns an archive and a cell rectangle into
 * wrapped boxes; the size hint, the painting and the hit test go through it, so they agree as long
 * as they are given the same width. Rows are read from the hub state's archive model by row number
 * at the time of the call, and a row the model does not return yields an empty size, no drawing or
 * no button.
 */
#include "currency_archive/ui/currency_archive_card_delegate.h"

#include "foundation/app_translations.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kArchiveCardGutter = 12;
constexpr int kArchiveCardPad = 16;
constexpr int kArchiveChipPadX = 10;
constexpr int kArchiveChipPadY = 6;
constexpr int kArchiveIcon = 16;
constexpr int kArchiveGap = 8;
constexpr int kArchiveButtonHeight = 36;

QFont archiveTitleFont() { return Theme::font(Theme::tokens().type.large, 700); }
QFont archiveDateFont() { return Theme::font(Theme::tokens().type.small, 500); }
QFont archiveChipFont() { return Theme::font(Theme::tokens().type.small, 600); }
QFont archiveLabelFont() { return Theme::font(Theme::tokens().type.caption, 700); }
QFont archiveButtonFont() { return Theme::font(Theme::tokens().type.small, 700); }

// Boxes of the given widths placed left to right, a new line when the next does not fit.
int archiveFlow(std::vector<QRect*> boxes, int left, int top, int width) {
    int x = left, y = top, lineH = 0;
    for (QRect* b : boxes) {
        // The x > left test keeps a box wider than the row on the line it starts, instead of
        // leaving an empty line above it. With width 300 and three boxes of 120, the second lands
        // at left + 128 and the third would end at 376, so it starts a new line.
        if (x > left && x + b->width() > left + width) {
            x = left;
            y += lineH + kArchiveGap;
            lineH = 0;
        }
        b->moveTo(x, y);
        x += b->width() + kArchiveGap;
        lineH = qMax(lineH, b->height());
    }
    // The bottom edge of the last line with no gap after it, so callers add their own spacing.
    return boxes.empty() ? top : y + lineH;
}

// A chip or button's box for its text: one line when it fits, else wrapped to the room there is.
QRect archivePill(const QString& text, const QFont& font, int room, int minHeight) {
    const QFontMetrics fm(font);
    // Padding, icon and gap take 2 * 10 + 16 + 4 = 40 pixels, so a room of 344 leaves up to 304
    // for text. In a room narrower than 80 a long text still gets 40, and its pill is then 80 wide
    // and overruns the room.
    const int chrome = 2 * kArchiveChipPadX + kArchiveIcon + kArchiveGap / 2;
    const int one = fm.horizontalAdvance(text) + 2;
    const int textW = qMin(one, qMax(40, room - chrome));
    // The height of 10000 is headroom for measuring; boundingRect reports what the wrapped text
    // takes.
    const int textH = fm.boundingRect(QRect(0, 0, textW, 10000), Qt::TextWordWrap, text).height();
    return QRect(0, 0, textW + chrome, qMax(minHeight, textH + 2 * kArchiveChipPadY));
}

// Takes off what archivePill added: 30 pixels on the left for padding, icon and gap, and 10 on the
// right. The two must change together, or the text is drawn in a width other than the one it was
// measured for and may wrap differently.
QRect archiveTextIn(const QRect& pill) {
    return pill.adjusted(kArchiveChipPadX + kArchiveIcon + kArchiveGap / 2, kArchiveChipPadY, -kArchiveChipPadX, -kArchiveChipPadY);
}

// Leaves its font and pen set on the painter, so text drawn next must set its own.
void archiveGlyph(QPainter& p, const QRect& r, const QString& icon, const QColor& c, int size) {
    QFont f(Theme::iconFamily());
    f.setPixelSize(size);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, Icons::glyph(icon));
}

}  // namespace

// The state is held by reference and must outlive any use of the delegate.
CurrencyArchiveCardDelegate::CurrencyArchiveCardDelegate(const CurrencyArchiveHubState& state, QObject* parent)
    : QStyledItemDelegate(parent), state_(state) {}

// Works down the card with y as the next free pixel, from the cell's position and width. The
// cell's height does not matter: the card's bottom is replaced at the end, once the wrapped rows
// are known, which lets sizeHint pass a cell of height 0.
CurrencyArchiveCardDelegate::Geometry CurrencyArchiveCardDelegate::layout(const CurrencyChangeArchive& archive, const QRect& cell) {
    Geometry g;
    g.card = cell.adjusted(kArchiveCardGutter, 6, -kArchiveCardGutter, -6);
    const int left = g.card.left() + kArchiveCardPad;
    // A cell 400 wide gives a card of 376 and 344 for its content. The floor of 80 matches the
    // narrowest pill archivePill makes for a long text.
    const int width = qMax(80, g.card.width() - 2 * kArchiveCardPad);
    int y = g.card.top() + kArchiveCardPad;
    g.badge = QRect(left, y, 36, 36);
    // QRect's right() and bottom() are the last pixel inside, hence the + 1 where the next free
    // pixel is wanted.
    const int textLeft = g.badge.right() + 1 + kArchiveGap + 4;
    const int textW = qMax(40, left + width - textLeft);
    g.title.text = CurrencyArchiveHubState::titleOf(archive);
    const QFontMetrics tfm(archiveTitleFont());
    g.title.rect = QRect(textLeft, y, textW, tfm.boundingRect(QRect(0, 0, textW, 10000), Qt::TextWordWrap, g.title.text).height());
    g.date.text = CurrencyArchiveFigures::createdAtText(archive.createdAt);
    const QFontMetrics dfm(archiveDateFont());
    g.date.rect = QRect(textLeft, g.title.rect.bottom() + 3, textW, dfm.height());
    y = qMax(g.badge.bottom(), g.date.rect.bottom()) + 1 + kArchiveGap + 4;

    for (const CurrencyArchiveFigures::Figure& f : CurrencyArchiveFigures::chips(archive.summary, archive.ancienneDevise))
        g.chips.push_back({archivePill(f.text, archiveChipFont(), width, 0), f.text, f.icon});
    // The pointers are taken after the last push_back, since a growing vector would move its boxes
    // and leave them dangling. archiveFlow then moves the boxes in place.
    std::vector<QRect*> chipBoxes;
    for (Box& b : g.chips) chipBoxes.push_back(&b.rect);
    y = archiveFlow(chipBoxes, left, y, width) + kArchiveGap + 6;

    g.label.text = AppTranslations::tr(QStringLiteral("currency_archive_open_modules"));
    const QFontMetrics lfm(archiveLabelFont());
    g.label.rect = QRect(left, y, width, lfm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, g.label.text).height());
    y = g.label.rect.bottom() + 1 + kArchiveGap;

    const std::pair<Area, const char*> buttons[] = {{Area::orders, "currency_archive_orders_title"},
                                                    {Area::clients, "currency_archive_clients_title"},
                                                    {Area::expenses, "currency_archive_expenses_title"},
                                                    {Area::caisses, "currency_archive_caisses_title"}};
    for (const auto& [area, key] : buttons) {
        const QString text = AppTranslations::tr(QString::fromLatin1(key));
        g.buttons.push_back({area, {archivePill(text, archiveButtonFont(), width, kArchiveButtonHeight), text, CurrencyArchiveFigures::iconOf(area)}});
    }
    std::vector<QRect*> buttonBoxes;
    for (auto& [area, b] : g.buttons) buttonBoxes.push_back(&b.rect);
    y = archiveFlow(buttonBoxes, left, y, width) + kArchiveCardPad;
    // y is one past the bottom padding, so the card ends at y - 1. The height adds the 6 pixel
    // margin below the card; the one above is already counted by measuring from the cell's top.
    g.card.setBottom(y - 1);
    g.height = g.card.bottom() + 1 + 6 - cell.top();
    return g;
}

QSize CurrencyArchiveCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::optional<CurrencyChangeArchive> a = state_.archives()->at(index.row());
    if (!a) return {};
    const int w = option.widget ? option.widget->width() : option.rect.width();
    // Laid out against the view's width less its scroll bar, as the cell will be.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int cellW = view ? view->viewport()->width() : w;
    return QSize(cellW, layout(*a, QRect(0, 0, cellW, 0)).height);
}

void CurrencyArchiveCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::optional<CurrencyChangeArchive> a = state_.archives()->at(index.row());
    if (!a) return;
    const Geometry g = layout(*a, option.rect);
    QPainter& p = *painter;
    // Font, pen, brush and render hint change below, and the view goes on using this painter for
    // other rows.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const int r = Theme::tokens().radii.large;
    QPainterPath card;
    card.addRoundedRect(QRectF(g.card), r, r);
    p.fillPath(card, Theme::surface);
    p.setPen(QPen(Theme::border, 1));
    p.drawPath(card);

    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(Theme::brand, 0.1));
    p.drawRoundedRect(QRectF(g.badge), 10, 10);
    archiveGlyph(p, g.badge, QStringLiteral("currency_exchange"), Theme::brand, 22);
    QStringList drawn;
    // Notes each text as it is drawn, so the recorded strings follow the drawing order: title,
    // date, chips, label, buttons.
    const auto text = [&](const Box& b, const QFont& f, const QColor& c, int flags) {
        p.setFont(f);
        p.setPen(c);
        p.drawText(b.rect, flags | Qt::TextWordWrap, b.text);
        drawn << b.text;
    };
    text(g.title, archiveTitleFont(), Theme::darkText, Qt::AlignLeft | Qt::AlignTop);
    text(g.date, archiveDateFont(), Theme::slate, Qt::AlignLeft | Qt::AlignTop);
    for (const Box& chip : g.chips) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::paleField);
        p.drawRoundedRect(QRectF(chip.rect), Theme::tokens().radii.control, Theme::tokens().radii.control);
        archiveGlyph(p, QRect(chip.rect.left() + kArchiveChipPadX, chip.rect.top(), kArchiveIcon, chip.rect.height()), chip.icon, Theme::brand, kArchiveIcon);
        text({archiveTextIn(chip.rect), chip.text, {}}, archiveChipFont(), Theme::darkText, Qt::AlignLeft | Qt::AlignVCenter);
    }
    text(g.label, archiveLabelFont(), Theme::slate, Qt::AlignLeft | Qt::AlignTop);
    for (const auto& [area, b] : g.buttons) {
        p.setPen(QPen(Theme::brand, 1));
        p.setBrush(Qt::NoBrush);
        // A 1 pixel pen straddles its path, so moving the path in by half a pixel keeps the
        // outline inside the button's rectangle.
        p.drawRoundedRect(QRectF(b.rect).adjusted(0.5, 0.5, -0.5, -0.5), Theme::tokens().radii.control, Theme::tokens().radii.control);
        archiveGlyph(p, QRect(b.rect.left() + kArchiveChipPadX, b.rect.top(), kArchiveIcon, b.rect.height()), b.icon, Theme::brand, kArchiveIcon);
        text({archiveTextIn(b.rect), b.text, {}}, archiveButtonFont(), Theme::brand, Qt::AlignLeft | Qt::AlignVCenter);
    }
    p.restore();
    drawn_.record(index.row(), index.model()->rowCount(), qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget)), drawn);
}

// The cell and the point must be in the same coordinates. A point on the card but outside its
// buttons gives no area.
std::optional<CurrencyArchiveCardDelegate::Area> CurrencyArchiveCardDelegate::buttonAt(int row, const QRect& cell, const QPoint& point) const {
    const std::optional<CurrencyChangeArchive> a = state_.archives()->at(row);
    if (!a) return std::nullopt;
    // The loop binds to a member of the temporary Geometry, which keeps it alive until the loop
    // ends.
    for (const auto& [area, b] : layout(*a, cell).buttons)
        if (b.rect.contains(point)) return area;
    return std::nullopt;
}
