#pragma once

#include "ui/theme.h"

#include <QLabel>

namespace PrinterUi {
// A wrapped label of the printers page in the theme's face and one of its colours.
inline QLabel* text(const QString& t, int size, int weight, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    l->setFont(Theme::font(size, weight));
    l->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(Theme::css(color)));
    return l;
}
}  // namespace PrinterUi
