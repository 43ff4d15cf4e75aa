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

namespace {
const char* const kPicked = "dorvikWheelPicked";

bool guarded(const QWidget* w) {
    // A scroll bar is what scrolls: it keeps the wheel.
    const bool slider = qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w);
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) || slider;
}
}  // namespace

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool polish = type == QEvent::Polish;
    const bool input = type == QEvent::MouseButtonPress || type == QEvent::KeyPress;
    if ((!polish && !input && type != QEvent::Wheel && type != QEvent::FocusOut) || !watched->isWidgetType()) return false;
    auto* box = static_cast<QWidget*>(watched);
    if (input) {
        // The press may land on the box's own line edit.
        for (QWidget* w = box; w && !w->isWindow(); w = w->parentWidget())
            if (guarded(w)) {
                w->setProperty(kPicked, true);
                break;
            }
        return false;
    }
    if (!guarded(box)) return false;
    if (type == QEvent::FocusOut) {
        box->setProperty(kPicked, false);
        return false;
    }
    // Boxes take the focus from a wheel passing over them by default, which would pick them.
    if (polish) {
        if (box->focusPolicy() == Qt::WheelFocus) box->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (box->hasFocus() && box->property(kPicked).toBool()) return false;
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
