#include "ui/clear_layout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// A page built again empties its layout: what sat in a nested row goes too, not only the
// layout's own widgets.
TEST(ClearLayout, WidgetsOfNestedLayoutsAreHiddenAtOnceAndDeletedLater) {
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    QPointer<QLabel> top = new QLabel("top");
    column->addWidget(top);
    auto* row = new QHBoxLayout;
    QPointer<QLabel> left = new QLabel("left");
    QPointer<QLabel> right = new QLabel("right");
    row->addWidget(left);
    auto* inner = new QVBoxLayout;
    inner->addWidget(right);
    row->addLayout(inner);
    column->addLayout(row);
    page.show();

    clearLayout(column);
    EXPECT_EQ(column->count(), 0);
    for (QLabel* l : {top.data(), left.data(), right.data()}) {
        ASSERT_TRUE(l);
        EXPECT_TRUE(l->isHidden()) << l->text().toStdString();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(top.isNull());
    EXPECT_TRUE(left.isNull());
    EXPECT_TRUE(right.isNull());
}
