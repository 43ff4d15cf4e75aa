#pragma once

#include "ui/theme_tokens.h"

#include <QColor>

// The colours of the figure cards and charts (the dashboard's), beside the token sets: light
// with light, dark with dark. The style sheet names them like the palette ("@chartBar").
namespace Theme {

struct FigureColours {
    QColor chartBar;   // a chart's bars (cyan)
    QColor darkPanel;  // a dark panel holding the main figure
    QColor outline;    // a small figure box's outline, greyer than border
    QColor goodRate;   // an occupancy at or above its mark (green)
    QColor lowRate;    // below it (amber); also a medium-priority alert
    QColor urgent;     // a high-priority alert (red)
    QColor notice;     // any other alert (blue)
};

// Of a token set: the dark set's with it and with the active set once dark is installed,
// else the light set's.
const FigureColours& figureColours(const Tokens& t);
// Of the active set.
const FigureColours& figureColours();

}  // namespace Theme
