#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <optional>

class QEvent;
class QPainter;

// What the customer table and cards paint alike.
namespace ClientListPaint {

// The name's avatar: its colour at 15 % filling the circle, the initials in the colour, bold,
// at 0.7 × the radius.
void avatar(QPainter& p, const QPoint& centre, int radius, const QString& name);
// A rounded pill of text at the left of the box, as wide as its text; a text wider than the box
// goes on to further lines rather than being cut. Returns its rectangle.
QRect pill(QPainter& p, const QRect& box, const QString& text, const QColor& color);
// The pill's size for a text in at most maxWidth.
QSize pillSize(const QString& text, int maxWidth = 10000);

// Where a left button was released, for an event that is that release.
std::optional<QPoint> leftRelease(const QEvent* event);

}  // namespace ClientListPaint
