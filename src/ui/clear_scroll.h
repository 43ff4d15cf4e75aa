#pragma once

#include "ui/theme.h"

#include <QScrollArea>

// A scroll area through which its page's own background shows, not the palette's grey.
inline void showPageThrough(QScrollArea* scroll) { Theme::setLook(scroll, "clear"); }
