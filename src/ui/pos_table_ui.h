#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include "ui/theme_tokens.h"

class QObject;

#include <functional>
#include <optional>

class QPainter;
class QPushButton;
class QWidget;

// The desktop tables of every list screen share these cells, measures and colours. The
// painted half serves delegates (a table of any length builds no widget per row); the widget
// half builds small tables and headers.
namespace PosTableUi {

inline constexpr int kButtonSide = 34;
inline constexpr int kButtonGap = 6;
inline constexpr int kAvatar = 32;
inline constexpr int kCellPadding = 10;

// The table's names for the active token set's colours.
inline const QColor& headerFill = Theme::detail::active.surfaceHover;
inline const QColor& rule = Theme::detail::active.tableRule;
inline const QColor& headerText = Theme::detail::active.mutedText;
inline const QColor& cellText = Theme::detail::active.slateDark;
inline const QColor& emptyCellText = Theme::detail::active.greyLight;
inline const QColor& moneyText = Theme::detail::active.tableMoney;
inline const QColor& tintedRow = Theme::detail::active.disabledField;
inline const QColor hoverTint = QColor::fromRgba(0x0A0B8E36);
inline const QColor& buttonBorder = Theme::detail::active.border;
inline const QColor& viewColor = Theme::detail::active.slate;

QColor editColor();
QColor deleteColor();

// "  boutique   centrale " → "BC", "boutique" → "BO", "x" → "X", blank → "?".
QString initialsFor(const QString& name);
// The same colour for a name on every run and device: FNV-1a over its UTF-8, into a palette
// of eight; an empty name gets the first entry.
QColor avatarColorFor(const QString& name);
quint32 fnv1a(const QByteArray& bytes);
// Row 0 is tinted, row 1 white, and so on.
QColor rowBackground(int rowIndex);
// For rows of a paged list, which have no index: a document keeps its shade wherever it comes,
// white when the FNV-1a of its id is odd, tinted when even.
QColor rowShade(const QString& documentId);

// Painted cells.
// The name's initials in a round avatar and the name in bold on one line; an empty name
// shows "—" in grey and no avatar.
void paintNameWithAvatar(QPainter& p, const QRect& cell, const QString& name);
// The same with the avatar's circle (kAvatar square) drawn by the caller, a person's photo;
// none draws the initials.
using AvatarPainter = std::function<void(QPainter& p, const QRect& circle)>;
void paintNameWithAvatar(QPainter& p, const QRect& cell, const QString& name, const AvatarPainter& avatar);
// The initials' avatar alone, in its square.
void paintInitialsAvatar(QPainter& p, const QRect& circle, const QString& name);
// A row's cells by their weights, inside the side padding, each with a gap at its right.
QList<QRect> weightedCells(const QRect& row, const QList<int>& weights, int sidePadding, int gap = 8);
// The squares of a centred row of count buttons, kButtonGap apart.
QList<QRect> actionRowRects(const QRect& cell, int count);
// A bordered square button with its icon in colour (hovered: a pale fill).
void paintActionIconButton(QPainter& p, const QRect& square, const QColor& color, const QString& icon, bool hovered);
// A rounded status badge centred in the cell.
void paintBadge(QPainter& p, const QRect& cell, const QString& text, const QColor& color);
// The list pages' status pill: small semi-bold text on the colour at 12 %, placed in the cell
// by align; returns the pill's rectangle. Too wide for the cell, it breaks at words onto a
// second line where the cell is tall enough, and only then is elided.
QRect paintStatusBadge(QPainter& p, const QRect& cell, const QString& text, const QColor& color,
                       Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// The lines such a pill shows for the text in a cell of that size, in the pill's font metrics.
QStringList statusBadgeLines(const QFontMetrics& fm, const QString& text, const QSize& cell);
// A painted list's text in one line of the rectangle, in the font and colour, elided when it
// does not fit; returns the text as drawn.
QString paintElided(QPainter& p, const QRect& r, const QString& text, const QColor& color, const QFont& font,
                    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// The text in one line of that width, else in two broken at words, elided past that.
QStringList twoLines(const QFontMetrics& fm, const QString& text, int width);
// A painted table's column title: one line when it fits the cell, else broken at words onto
// two lines when the cell is tall enough, elided only past that. Returns the text as drawn.
QString paintHeaderTitle(QPainter& p, const QRect& cell, const QString& title, Qt::Alignment align);
// The property in which a widget that paints its own words (a table's titles) lists them as
// drawn, so that a check of the screen reads them as it reads a label's.
inline constexpr const char* paintedTextsProperty = "paintedTexts";
// The words a painting delegate drew, row by row, listed on its view under paintedTextsProperty
// after each row it paints; rows past the model's end are forgotten.
class PaintedTexts {
public:
    void record(int row, int rowCount, QObject* view, QStringList drawn);
    void clear() { rows_.clear(); }

private:
    QHash<int, QStringList> rows_;
};
// A row's columns by their flex shares, each with kCellPadding free on its left and right.
QList<QRect> tableColumns(const QRect& row, const QList<int>& flexes);

// Widget cells. A cell carries its flex in the property "flex"; row and headerBar stretch by it.
struct CellStyle {
    Qt::Alignment align = Qt::AlignLeft;
    std::optional<QColor> color;
    std::optional<int> fontWeight;
    int maxLines = 2;
};
QWidget* column(QWidget* view, int flex);
QWidget* headerBar(const QList<QWidget*>& cells);
QWidget* headerCell(const QString& label, int flex, Qt::Alignment align = Qt::AlignLeft);
QWidget* dataCell(const QString& text, int flex, const CellStyle& style = {});
QWidget* moneyCell(const QString& text, std::optional<QColor> color = std::nullopt);
QWidget* statusBadge(const QString& label, const QColor& color);
// The row's background is in the property "rowBackground"; a tap runs onTap.
QWidget* row(const QList<QWidget*>& cells, int rowIndex, std::function<void()> onTap = {});
QWidget* actionRow(const QList<QWidget*>& buttons);
QPushButton* actionIconButton(const QColor& color, const QString& icon, std::function<void()> action, const QString& tooltip);
QPushButton* editAction(std::function<void()> action, const QString& tooltip);
QPushButton* deleteAction(std::function<void()> action, const QString& tooltip);
QPushButton* viewAction(std::function<void()> action, const QString& tooltip);
QWidget* nameWithAvatar(const QString& name, int flex);
QWidget* nameAvatar(const QString& name);
// The white card around a desktop table, holding the content.
QWidget* cardDecoration(QWidget* content);

}  // namespace PosTableUi
