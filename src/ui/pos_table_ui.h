#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

class QPainter;

// The cells and buttons of the module tables, painted by their rows' delegates so that a
// table of any length builds no widget per row.
namespace PosTableUi {

inline constexpr int kButtonSide = 34;
inline constexpr int kButtonGap = 6;
inline constexpr int kAvatar = 32;

QColor editColor();
QColor deleteColor();

// "Awa Camara" → "AC"; one word gives its first letter.
QString initials(const QString& name);
// The name's initials in a round avatar and the name in bold on one line; an empty name
// shows "—" in grey and no avatar.
void paintNameWithAvatar(QPainter& p, const QRect& cell, const QString& name);
// The squares of a centred row of count buttons, kButtonGap apart.
QList<QRect> actionRowRects(const QRect& cell, int count);
// A bordered square button with its icon in colour (hovered: a pale fill).
void paintActionIconButton(QPainter& p, const QRect& square, const QColor& color, const QString& icon, bool hovered);
// A rounded status badge centred in the cell.
void paintBadge(QPainter& p, const QRect& cell, const QString& text, const QColor& color);

}  // namespace PosTableUi
