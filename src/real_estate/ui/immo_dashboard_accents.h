#pragma once

#include <QColor>

// The real-estate dashboard's accents beside the theme's brand green and figure colours: one
// colour per page of its menu and quick access, the same wherever the page is named.
namespace ImmoDashboardAccents {
inline const QColor teal{0x00, 0x96, 0x88};
inline const QColor indigo{0x3F, 0x51, 0xB5};
inline const QColor blueGrey{0x60, 0x7D, 0x8B};
inline const QColor orange{0xFF, 0x98, 0x00};
inline const QColor violet{0x8B, 0x5C, 0xF6};
}  // namespace ImmoDashboardAccents
