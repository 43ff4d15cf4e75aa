#include "trucks/camion_page_closing.h"

#include "foundation/navigator.h"

#include <QCoro/QCoroSignal>
#include <QObject>
#include <QPointer>

QCoro::Task<void> camionTopPageClosed(Navigator& nav) {
    QPointer<QObject> top = nav.topPage();
    if (!top) co_return;
    // Awaited through an object of our own: the page's own signals die with it.
    QObject relay;
    QObject::connect(top.data(), &QObject::destroyed, &relay, [&relay] { relay.setObjectName(QStringLiteral("closed")); });
    co_await qCoro(&relay, &QObject::objectNameChanged);
}
