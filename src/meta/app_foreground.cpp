/*
 * Turns the application's change to the active state and a watched window's show event into one
 * signal, resumed(); isResumed() keeps no flag and asks the application afresh.
 */
#include "meta/app_foreground.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

AppForeground::AppForeground(QGuiApplication* app, QObject* parent) : QObject(parent), app_(app) {
    if (app_)
        connect(app_, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            if (s == Qt::ApplicationActive) emit resumed();
        });
}

bool AppForeground::isResumed() const { return app_ && app_->applicationState() == Qt::ApplicationActive; }

void AppForeground::watchWindow(QWindow* window) {
    if (window) window->installEventFilter(this);
}

bool AppForeground::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) emit resumed();
    // The base class returns false, so the window still gets its own show event.
    return QObject::eventFilter(watched, event);
}
