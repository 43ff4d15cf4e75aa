#pragma once

#include <QPoint>
#include <QString>

#include <functional>

class QListView;
class QScrollArea;
class QWidget;

// The list views of the pages whose rows a delegate paints (no widget per row), shared so that
// every such page scrolls, hovers and lays out its rows alike.
namespace PaintedList {

// A frameless list of same-height rows on the page's background, tracking the mouse for hovers,
// without selection and scrolled by pixels; the delegate and the model are the caller's.
QListView* rows(const QString& objectName);
// The table form: the header over the list in a white card at least minWidth wide, scrolled
// sideways when the page is narrower.
QScrollArea* sidewaysTable(QWidget* header, QListView* list, int minWidth, const QString& cardName,
                           const QString& scrollName);

// Runs onTap with the row and the point (in the list's viewport) a left tap released on; a tap
// beside the rows does nothing. The watcher lives with the viewport.
void onRowTap(QListView* list, std::function<void(int row, const QPoint& inViewport)> onTap);

}  // namespace PaintedList
