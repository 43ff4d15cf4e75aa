#pragma once

#include <QList>
#include <QPoint>
#include <QString>

#include <functional>

class QListView;
class QScrollArea;
class QWidget;

// The pieces the list screens build their painted lists from.
namespace ListPageViews {

// A frameless list without selection, tracking the mouse for hovers, scrolled by pixel, its
// viewport showing the page through, for a delegate to paint. sameHeightRows: a long list is
// laid out without asking each row its size.
QListView* plainList(const QString& name, bool sameHeightRows = false);
// A table: the white card (named cardName) holding its header over its rows, at least
// minimumWidth wide; a narrower page scrolls it sideways.
QScrollArea* tableCard(const QString& name, int minimumWidth, QWidget* header, QWidget* rows, const QString& cardName = {});
// Runs onTap with the row and the point (in the list's viewport) a left tap released on; a tap
// beside the rows does nothing. The watcher lives with the viewport.
void onRowTap(QListView* list, std::function<void(int row, const QPoint& inViewport)> onTap);
// The page's layout by its window's size (the page's own before it is placed).
bool windowIsMobile(const QWidget* page);

// One column of a desktop table: its title (translated), its share of the row's width and the
// alignment of its title and cells.
struct TableColumn {
    QString label;
    int flex = 1;
    Qt::Alignment align = Qt::AlignLeft;
};
inline constexpr int kTableMargin = 10;
// The header bar of the columns, their titles upper-cased (PosTableUi's header cells).
QWidget* tableHeader(const QList<TableColumn>& columns);
// The desktop table: the header over the body (which scrolls up and down by itself) in the
// table card, kTableMargin around it, as wide as the space or minimumWidth, whichever is larger;
// narrower, it scrolls sideways as a whole.
QWidget* desktopTable(const QString& name, const QList<TableColumn>& columns, QWidget* body, int minimumWidth);
// The list itself in card mode; in table mode the desktop table around it.
QWidget* adaptiveList(const QString& name, const QList<TableColumn>& columns, bool table, QWidget* list, int minimumWidth);

}  // namespace ListPageViews
