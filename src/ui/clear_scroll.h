#pragma once

#include <QScrollArea>

// A scroll area through which its page's own background shows, not the palette's grey.
inline void showPageThrough(QScrollArea* scroll) {
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
}
