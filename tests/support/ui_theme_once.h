#pragma once

#include "ui/theme.h"

#include <QApplication>

namespace testui {
// The theme loads fonts and the style sheet; one test binary installs it once however many
// fixtures ask for it.
inline void installTheme() {
    if (qApp->property("dorvikThemeInstalled").toBool()) return;
    qApp->setProperty("dorvikThemeInstalled", true);
    Theme::install(*qApp);
}
}  // namespace testui
