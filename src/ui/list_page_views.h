#pragma once

#include <QString>

class QListView;
class QScrollArea;
class QWidget;

// The pieces the list screens build their painted lists from.
namespace ListPageViews {

// A frameless list without selection, scrolled by pixel, its viewport showing the page through,
// for a delegate to paint.
QListView* plainList(const QString& name);
// A table: the white card holding its header over its rows, at least minimumWidth wide; a
// narrower page scrolls it sideways.
QScrollArea* tableCard(const QString& name, int minimumWidth, QWidget* header, QWidget* rows);
// The page's layout by its window's size (the page's own before it is placed).
bool windowIsMobile(const QWidget* page);

}  // namespace ListPageViews
