#pragma once

#include <QColor>

// The maturity badge's colour: red below 40, deep orange to 79, green from 80.
namespace SocialMaturity {
inline QColor color(int score) {
    if (score < 40) return QColor(0xFFF44336u);
    if (score < 80) return QColor(0xFFFF5722u);
    return QColor(0xFF4CAF50u);
}
}  // namespace SocialMaturity
