#pragma once

#include <QColor>

// The customer display's own warm palette. It is the customer's view of the shop, not the
// till's: it keeps this light look whatever look the till runs in.
namespace CustomerDisplayPalette {
inline const QColor paper{0xF4, 0xF1, 0xEA};  // the page
inline const QColor ink{0x1A, 0x21, 0x1C};    // text
inline const QColor grey{0x6B, 0x75, 0x6E};   // secondary text
inline const QColor green{0x0B, 0x8E, 0x36};  // quantities, discounts, the total band, the check mark
inline const QColor rule{0xE3, 0xDD, 0xD2};   // hairlines and borders
}  // namespace CustomerDisplayPalette
