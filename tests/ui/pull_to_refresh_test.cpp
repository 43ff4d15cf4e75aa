/*
 * Sends hand-made mouse and wheel events to a scroll area with PullToRefresh attached, and counts
 * the pulls and the button clicks that result. The two counts are checked together because a drag
 * starts on a button: it must end as a pull, a click or nothing, never as both.
 */
#include "ui/pull_to_refresh.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// A page taller than its area, a button at its top.
struct Page {
    Page() {
        auto* body = new QWidget;
        auto* l = new QVBoxLayout(body);
        button = new QPushButton(QStringLiteral("Ligne"));
        button->setMinimumHeight(56);
        l->addWidget(button);
        l->addSpacing(2000);
        area.setWidget(body);
        area.setWidgetResizable(true);
        area.resize(400, 600);
        QObject::connect(PullToRefresh::attach(&area), &PullToRefresh::pulled, [this] { ++pulls; });
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        area.show();
        // Lets the layout run first, so the button and the scroll range have their real sizes when
        // events arrive.
        QApplication::processEvents();
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), button->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(button, &e);
    }
    void drag(int dy) {
        mouse(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
        // Moves in four steps as a hand would: a dy of 100 passes y = 45, 70, 95 and 120.
        for (int step = 1; step <= 4; ++step) mouse(QEvent::MouseMove, {20, 20 + dy * step / 4}, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, {20, 20 + dy}, Qt::NoButton);
    }
    // At the viewport, where a real scroll arrives once the rows let it through (a sent one
    // does not travel up to it).
    void touchpad(Qt::ScrollPhase phase, int dy) {
        QWidget* viewport = area.viewport();
        QWheelEvent e(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(0, dy), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, phase, false);
        QApplication::sendEvent(viewport, &e);
    }

    QScrollArea area;
    QPushButton* button = nullptr;
    int pulls = 0;
    int clicks = 0;
};

TEST(PullToRefresh, ADragDownFromTheTopPullsOnceAndTapsNothing) {
    struct Case {
        const char* what;
        int dy;
        bool scrolled;
        int pulls, clicks;
    };
    // From y = 20 the short drag ends at 40, still on the button, so it clicks. The others end at
    // 120 or -80, off the button. Each case has a fresh page, so the counts start at zero.
    for (const Case& c : std::vector<Case>{{"a long pull", 100, false, 1, 0},
                                           {"a short drag stays a tap", 20, false, 0, 1},
                                           {"upwards", -100, false, 0, 0},
                                           {"away from the top", 100, true, 0, 0}}) {
        SCOPED_TRACE(c.what);
        Page page;
        if (c.scrolled) page.area.verticalScrollBar()->setValue(300);
        page.drag(c.dy);
        EXPECT_EQ(page.pulls, c.pulls);
        EXPECT_EQ(page.clicks, c.clicks);
        EXPECT_FALSE(page.button->isDown());
    }
}

TEST(PullToRefresh, ATouchpadScrollPullsAMouseWheelDoesNot) {
    Page page;
    page.touchpad(Qt::ScrollBegin, 0);
    page.touchpad(Qt::ScrollUpdate, 50);
    // Two updates of 50 make up one gesture of 100, which must count as a single pull.
    page.touchpad(Qt::ScrollUpdate, 50);
    page.touchpad(Qt::ScrollEnd, 0);
    EXPECT_EQ(page.pulls, 1);
    // A wheel has no scroll phase. Five notches of 120 go much further than the gesture above and
    // still must not pull.
    for (int i = 0; i < 5; ++i) page.touchpad(Qt::NoScrollPhase, 120);
    EXPECT_EQ(page.pulls, 1);
}

}  // namespace
