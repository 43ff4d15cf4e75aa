/*
 * Reads the connected screens from Qt as targets, finds a screen again by id and reports changes
 * to the set. The id is QScreen::name(), so find() has to compare the same property that targets()
 * stores.
 */
#include "customer_display/ui/customer_display_screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace CustomerDisplayScreens {

CustomerDisplayTargets targets() {
    CustomerDisplayTargets out;
    const QScreen* primary = QGuiApplication::primaryScreen();
    int index = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        CustomerDisplayTarget t;
        t.id = s->name();
        // Numbers start at 1, so two screens get 1 and 2.
        t.index = ++index;
        t.isPrimary = s == primary;
        const QString model = s->model().trimmed();
        if (!model.isEmpty()) t.name = model;
        QSize size = s->availableGeometry().size();
        // An empty available area falls back to the full geometry, so the size is zero only if
        // both are empty.
        if (size.isEmpty()) size = s->geometry().size();
        t.width = size.width();
        t.height = size.height();
        out.push_back(std::move(t));
    }
    return out;
}

QScreen* find(const QString& id) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == id) return s;
    return nullptr;
}

void watch(QGuiApplication& app, QObject* context, std::function<void()> notice) {
    QObject::connect(&app, &QGuiApplication::screenAdded, context, [notice](QScreen*) { notice(); });
    QObject::connect(&app, &QGuiApplication::screenRemoved, context, [notice](QScreen*) { notice(); });
    QObject::connect(&app, &QGuiApplication::primaryScreenChanged, context, [notice](QScreen*) { notice(); });
}

}  // namespace CustomerDisplayScreens
