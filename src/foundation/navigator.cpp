/*
 * Holds the default presentation, which completes without showing a page, and the wait for a
 * page's destruction.
 */
#include "foundation/navigator.h"

#include "foundation/offline_safe.h"

#include <QCoro/QCoroSignal>
#include <QObject>
#include <QPointer>

QCoro::Task<void> Navigator::present(ScreenOpening) { co_return; }

void Navigator::pushOpening(ScreenOpening opening) {
    // Built before the move below, which leaves the opening's name unspecified.
    const QString what = QStringLiteral("navigator.push.") + opening.name;
    runInBackground(present(std::move(opening)), logBackgroundFailure(what));
}

QCoro::Task<void> Navigator::untilDestroyed(QObject* page) {
    QPointer<QObject> watched(page);
    if (!watched) co_return;
    // Awaited through an object of our own: the page's own signals die with it.
    QObject relay;
    // The change from an empty name to "closed" is what wakes the await below.
    QObject::connect(watched.data(), &QObject::destroyed, &relay,
                     [&relay] { relay.setObjectName(QStringLiteral("closed")); });
    co_await qCoro(&relay, &QObject::objectNameChanged);
}
