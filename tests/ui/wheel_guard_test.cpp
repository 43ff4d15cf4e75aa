#include "ui/wheel_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

void turnWheelOver(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(w, &wheel);
}

// Each box a form may hold, and what a turn of the wheel would change in it.
struct BoxCase {
    const char* name;
    std::function<QWidget*()> make;
    std::function<std::string(QWidget*)> value;
};

const std::vector<BoxCase>& boxCases() {
    static const std::vector<BoxCase> all = {
        {"ComboBox",
         [] {
             auto* c = new QComboBox;
             c->addItems({"Produit physique", "Produit digital", "Service"});
             return c;
         },
         [](QWidget* w) { return std::to_string(static_cast<QComboBox*>(w)->currentIndex()); }},
        {"EditableComboBox",
         [] {
             auto* c = new QComboBox;
             c->setEditable(true);
             c->addItems({"Boissons", "Hygiène"});
             return c;
         },
         [](QWidget* w) { return std::to_string(static_cast<QComboBox*>(w)->currentIndex()); }},
        {"SpinBox",
         [] {
             auto* s = new QSpinBox;
             s->setRange(0, 100);
             s->setValue(50);
             return s;
         },
         [](QWidget* w) { return std::to_string(static_cast<QSpinBox*>(w)->value()); }},
        {"DateEdit", [] { return new QDateEdit(QDate(2026, 12, 19)); },
         [](QWidget* w) { return static_cast<QDateEdit*>(w)->date().toString(Qt::ISODate).toStdString(); }},
        {"Slider",
         [] {
             auto* s = new QSlider(Qt::Horizontal);
             s->setRange(0, 100);
             s->setValue(50);
             return s;
         },
         [](QWidget* w) { return std::to_string(static_cast<QSlider*>(w)->value()); }},
    };
    return all;
}

// Scrolling a long form over its boxes scrolls the form and leaves their values, even over a box
// the focus reached by itself; a box the user clicked or typed in still turns.
TEST(WheelGuard, AWheelOverABoxTheUserDidNotPickScrollsTheFormAndLeavesTheValue) {
    WheelGuard::install(*qApp);
    for (const BoxCase& c : boxCases()) {
        SCOPED_TRACE(c.name);
        QScrollArea area;
        auto* form = new QWidget;
        auto* l = new QVBoxLayout(form);
        QWidget* box = c.make();
        l->addWidget(box);
        l->addSpacing(2000);
        area.setWidget(form);
        area.resize(300, 200);
        area.show();
        area.setFocus();  // the window's first box takes the focus when it opens
        QApplication::processEvents();

        const std::string before = c.value(box);
        const int scrolled = area.verticalScrollBar()->value();
        turnWheelOver(box);
        EXPECT_GT(area.verticalScrollBar()->value(), scrolled);
        EXPECT_EQ(c.value(box), before);
        // A wheel from the mouse would otherwise hand it the focus before it sees it.
        EXPECT_NE(box->focusPolicy(), Qt::WheelFocus);

        // A focus that came by itself, as when a page opens or a hidden button hands it on.
        area.verticalScrollBar()->setValue(0);
        box->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(box->hasFocus());
        turnWheelOver(box);
        EXPECT_EQ(c.value(box), before) << "a box the focus reached alone";

        // Typed in (a click does the same), the box is the user's: the wheel turns it.
        QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        QApplication::sendEvent(box->focusProxy() ? box->focusProxy() : box, &shift);
        area.verticalScrollBar()->setValue(0);
        turnWheelOver(box);
        EXPECT_NE(c.value(box), before);

        // Once it lost the focus, it is the form's again.
        const std::string turned = c.value(box);
        area.setFocus();
        box->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        turnWheelOver(box);
        EXPECT_EQ(c.value(box), turned);
    }
}

}  // namespace
