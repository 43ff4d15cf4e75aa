#include "ui/wheel_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

void turnWheelOver(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(w, &wheel);
}

// Scrolling a long form over its boxes scrolls the form; a box the user picked still turns.
TEST(WheelGuard, AWheelOverAnUnpickedBoxScrollsTheFormAndLeavesTheValue) {
    WheelGuard::install(*qApp);
    QScrollArea area;
    auto* form = new QWidget;
    auto* l = new QVBoxLayout(form);
    auto* list = new QComboBox;
    list->addItems({"Boissons", "Hygiène", "Créer une catégorie"});
    auto* number = new QSpinBox;
    l->addWidget(list);
    l->addWidget(number);
    l->addSpacing(2000);
    area.setWidget(form);
    area.resize(300, 200);
    area.show();
    area.setFocus();  // the window's first box takes the focus when it opens
    QApplication::processEvents();

    for (QWidget* box : {static_cast<QWidget*>(list), static_cast<QWidget*>(number)}) {
        const int before = area.verticalScrollBar()->value();
        turnWheelOver(box);
        EXPECT_GT(area.verticalScrollBar()->value(), before) << box->metaObject()->className();
    }
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(number->value(), 0);
    // A wheel from the mouse would otherwise hand them the focus before they see it.
    EXPECT_EQ(list->focusPolicy(), Qt::StrongFocus);

    list->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(list->hasFocus());
    turnWheelOver(list);
    EXPECT_EQ(list->currentIndex(), 1);
}

}  // namespace
