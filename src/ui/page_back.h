#pragma once

#include <QColor>

class QAbstractButton;
class QToolButton;
class QWidget;

// The way back of a page: the arrow of its bar. Escape on a pushed page presses it (PageHost),
// so a page that first closes an inner view, or leads home, does the same for both.
namespace PageBack {
// The arrow, drawn in ink, already marked as the page's way back.
QToolButton* button(const QColor& ink, QWidget* parent = nullptr);
// Makes a page's own button its way back.
void mark(QAbstractButton* button);
// Presses the way back the page shows (a disabled one does nothing); false when it shows none.
bool press(QWidget* page);
}  // namespace PageBack
