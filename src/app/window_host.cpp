/*
 * Filters the events of the whole application to catch top-level windows as they are shown, and
 * gives each its toast layer once. The mark of an attached window is a property on the window
 * itself, so the host keeps no list.
 */
#include "app/window_host.h"

#include "ui/theme.h"
#include "ui/toast_layer.h"
#include "ui/wheel_guard.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {
const char* kAttached = "dorvik_window_attached";
}

WindowHost::WindowHost(ToastCenter& toasts) : toasts_(toasts) {}

void WindowHost::install(QApplication& app) {
    Theme::install(app);
    WheelGuard::install(app);
    app.installEventFilter(this);
}

void WindowHost::attach(QWidget* window) {
    if (!window || isAttached(window)) return;
    window->setProperty(kAttached, true);
    ToastLayer::of(window, toasts_);
}

bool WindowHost::isAttached(const QWidget* window) { return window && window->property(kAttached).toBool(); }

bool WindowHost::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // Tooltips and popups are windows to Qt as well, but get no toast layer.
        if (w->isWindow() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup && !isAttached(w)) attach(w);
    }
    return QObject::eventFilter(watched, event);
}
