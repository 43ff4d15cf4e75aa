/*
 * Checks the tap helpers by sending hand-made mouse events and counting how often the action runs.
 * sendMouse delivers each event straight to the widget, and a tap is a press followed by a release
 * on that same widget. The last two tests cover text escaping and a tool button's click.
 */
#include "ui/tap_widgets.h"

#include "foundation/touch_input.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    // Qt reports the buttons held after the event, so a press includes its button and a release
    // does not.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(DebouncedTap, ATapIsAPressAndAReleaseInside) {
    struct Case { const char* what; QPoint releaseAt; Qt::MouseButton button; int runs; };
    const std::vector<Case> cases = {
        {"inside", {10, 10}, Qt::LeftButton, 1},
        {"dragged out", {500, 10}, Qt::LeftButton, 0},
        {"right button", {10, 10}, Qt::RightButton, 0},
    };
    for (const auto& c : cases) {
        QLabel child("x");
        // At 100 by 40, a release at (10, 10) lands inside and one at (500, 10) outside.
        child.resize(100, 40);
        int runs = 0;
        DebouncedTap::wrap(&child, [&] { ++runs; });
        sendMouse(&child, QEvent::MouseButtonPress, {10, 10}, c.button);
        sendMouse(&child, QEvent::MouseButtonRelease, c.releaseAt, c.button);
        EXPECT_EQ(runs, c.runs) << c.what;
    }
}

TEST(DebouncedInkWell, TapOnTheChildRunsTheActionOnce) {
    int runs = 0;
    DebouncedInkWell well(new QLabel("Produit"), [&] { ++runs; }, 12);
    well.resize(120, 48);
    well.show();
    // The events go to the child, not the well, so a tap on the content must still reach the
    // action.
    QWidget* child = well.childAt(10, 10);
    ASSERT_NE(child, nullptr);
    sendMouse(child, QEvent::MouseButtonPress, {5, 5});
    sendMouse(child, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(runs, 1);
}

TEST(CardHeaderTextField, ShowsRecordTextsAsTyped) {
    std::unique_ptr<QLabel> l(cardHeaderTextField("Nom: ", "<b>Awa</b> & fils"));
    EXPECT_TRUE(l->text().contains("&lt;b&gt;Awa&lt;/b&gt; &amp; fils"));
    EXPECT_TRUE(l->text().contains("<b>Nom: </b>"));
}

TEST(CreateMenuIcon, ClickRunsTheAction) {
    int runs = 0;
    std::unique_ptr<QToolButton> b(createMenuIcon(QIcon(), [&] { ++runs; }));
    EXPECT_EQ(b->iconSize(), QSize(30, 30));
    b->click();
    EXPECT_EQ(runs, 1);
}

}  // namespace
