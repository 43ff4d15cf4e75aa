#include "meta/app_foreground.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

AppForeground::AppForeground(QObject* parent) : QObject(parent) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            if (s == Qt::ApplicationActive) emit resumed();
        });
}

bool AppForeground::isResumed() const {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void AppForeground::watchWindow(QWindow* window) {
    if (window) window->installEventFilter(this);
}

bool AppForeground::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) emit resumed();
    return QObject::eventFilter(watched, event);
}
