#pragma once

#include "ui/theme.h"

#include <QLabel>

namespace PrinterUi {
// A wrapped label of the printers page in the theme's face and one of its colours.
inline QLabel* text(const QString& t, int size, int weight, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    l->setFont(Theme::font(size, weight));
    Theme::setTextColor(l, color);
    return l;
}
}  // namespace PrinterUi
