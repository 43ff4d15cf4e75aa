#include "ui/clear_layout.h"

#include <QLayout>
#include <QWidget>

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // A nested row or column holds widgets of its own: deleting the layout alone would
        // leave them shown over what is built next.
        if (QLayout* inner = item->layout()) clearLayout(inner);
        delete item;
    }
}

void dropWidget(QWidget*& w) {
    if (!w) return;
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
    w = nullptr;
}
