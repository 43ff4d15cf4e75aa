#include "ui/wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

void WheelGuard::install(QApplication& app) {
    static WheelGuard guard;
    app.installEventFilter(&guard);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    const bool polish = event->type() == QEvent::Polish;
    if ((!polish && event->type() != QEvent::Wheel) || !watched->isWidgetType()) return false;
    auto* box = static_cast<QWidget*>(watched);
    // A scroll bar is what scrolls: it keeps the wheel.
    const bool slider = qobject_cast<QAbstractSlider*>(box) && !qobject_cast<QScrollBar*>(box);
    if (!qobject_cast<QComboBox*>(box) && !qobject_cast<QAbstractSpinBox*>(box) && !slider) return false;
    // Boxes take the focus from a wheel passing over them by default, which would pick them.
    if (polish) {
        if (box->focusPolicy() == Qt::WheelFocus) box->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (box->hasFocus()) return false;
    const auto* wheel = static_cast<QWheelEvent*>(event);
    // A resent wheel is not handed up by the application, so the holders are asked in turn.
    for (QWidget* holder = box->parentWidget(); holder; holder = holder->parentWidget()) {
        QWheelEvent up(holder->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
                       wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                       wheel->source());
        QCoreApplication::sendEvent(holder, &up);
        if (up.isAccepted() || holder->isWindow()) break;
    }
    return true;
}
