/*
 * Paints a rounded rectangle in one colour, with separate strengths for fill and outline.
 */
#include "expenses/ui/tinted_surface.h"

#include "ui/theme.h"

#include <QPainter>

TintedSurface::TintedSurface(const QColor& color, double fill, double border, int radius, QWidget* parent)
    : QWidget(parent), color_(color), fill_(fill), border_(border), radius_(radius) {}

void TintedSurface::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(border_ > 0 ? QPen(Theme::alpha(color_, border_), 1) : Qt::NoPen);
    p.setBrush(Theme::alpha(color_, fill_));
    // Half a pixel in on each side, so that the one-pixel outline lies on whole pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
}
