/*
 * Breaks items into rows with a single routine that either measures or places them, so the height
 * promised for a width and the rows then set agree. The layout owns its items from addItem until
 * takeAt hands them out.
 */
#include "ui/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing) : QLayout(parent), h_(hSpacing), v_(vSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int i) { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }

QSize FlowLayout::minimumSize() const {
    QSize s;
    for (QLayoutItem* item : items_) s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& r) {
    QLayout::setGeometry(r);
    doLayout(r, false);
}

int FlowLayout::doLayout(const QRect& rect, bool testOnly) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    int x = area.x(), y = area.y(), lineH = 0;
    for (QLayoutItem* item : items_) {
        const QSize hint = item->sizeHint();
        // QRect::right() is the last pixel inside, hence the + 1: an item 100 wide still fits an
        // area 100 wide. The test on lineH keeps a row's first item in place, so one wider than
        // the area overflows instead of leaving an empty row above it.
        if (x + hint.width() > area.right() + 1 && lineH > 0) {
            x = area.x();
            y += lineH + v_;
            lineH = 0;
        }
        if (!testOnly) item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + h_;
        lineH = qMax(lineH, hint.height());
    }
    return y + lineH - rect.y() + m.bottom();
}
