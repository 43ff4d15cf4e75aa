/*
 * Keeps the minimum height in step with what the layout needs at the current width.
 */
#include "ui/sheet_body.h"

#include <QLayout>
#include <QResizeEvent>

void SheetBody::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!layout()) return;
    const int need = layout()->heightForWidth(width());
    // heightForWidth() is -1 when nothing in the layout depends on its width.
    if (need > 0 && need != minimumHeight()) setMinimumHeight(need);
}
