#pragma once

#include "ui/theme.h"

#include <QColor>

// The HR module's accents beside the theme's brand green and orange: one colour per page of
// its menu, the same on every screen that names the page.
namespace RhAccents {
inline const QColor teal{0x00, 0x96, 0x88};
inline const QColor deepPurple{0x67, 0x3A, 0xB7};
inline const QColor indigo{0x3F, 0x51, 0xB5};
inline const QColor amber{0xFF, 0x8F, 0x00};
inline const QColor blueGrey{0x60, 0x7D, 0x8B};
}  // namespace RhAccents
