/*
 * Shows the state of the connection and of waiting writes as an icon button, and explains it in a
 * snack bar. The button can start without a guard and then shows the checking look; it is bound
 * once, directly or on being shown, from the nearest PageHost above it. After that the guard's
 * signals lead to refresh, which works out look_ anew, and tap and the snack bar read that stored
 * look.
 */
#include "ui/offline_wifi_app_bar_button.h"

#include "foundation/navigator.h"
#include "ui/icons.h"
#include "ui/page_host.h"
#include "ui/snack_bar_host.h"


OfflineWifiAppBarButton::OfflineWifiAppBarButton(WriteGuardService& guard, QWidget* parent)
    : OfflineWifiAppBarButton(parent) {
    bind(guard);
}

OfflineWifiAppBarButton::OfflineWifiAppBarButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setIconSize(QSize(24, 24));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, &OfflineWifiAppBarButton::tap);
    refresh();
}

// The first guard stays: later calls return at once, so no signal is connected twice.
void OfflineWifiAppBarButton::bind(WriteGuardService& guard) {
    if (guard_) return;
    guard_ = &guard;
    connect(&guard, &WriteGuardService::stateChanged, this, &OfflineWifiAppBarButton::refresh);
    connect(&guard, &WriteGuardService::lastWriteErrorChanged, this, &OfflineWifiAppBarButton::refresh);
    connect(&guard, &WriteGuardService::writesWaitingChanged, this, &OfflineWifiAppBarButton::refresh);
    connect(&guard, &WriteGuardService::refusedWritesChanged, this, &OfflineWifiAppBarButton::refresh);
    connect(&guard, &WriteGuardService::serverAwayChanged, this, &OfflineWifiAppBarButton::refresh);
    connect(&guard, &WriteGuardService::pendingWritesChanged, this, &OfflineWifiAppBarButton::refresh);
    connect(&guard, &WriteGuardService::serverLinkChanged, this, &OfflineWifiAppBarButton::refresh);
    // Set before refresh, so that writes refused before the binding count as already told and a
    // newly opened page does not announce them.
    refusedShown_ = guard.refusedWrites();
    refresh();
}

void OfflineWifiAppBarButton::showEvent(QShowEvent* event) {
    // A bar built after its page was hosted: the host above it has the guard.
    if (!guard_)
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* host = qobject_cast<PageHost*>(w)) {
                bind(host->guard());
                break;
            }
    QToolButton::showEvent(event);
}

void OfflineWifiAppBarButton::refresh() {
    look_ = guard_ ? currentConnectivityIndicatorLook(*guard_)
                   : connectivityIndicatorLook(WriteConnectivityState::checking, std::nullopt, false);
    const QString name = look_.icon == WifiIconKind::wifi      ? QStringLiteral("wifi")
                         : look_.icon == WifiIconKind::pending ? QStringLiteral("sync")
                                                               : QStringLiteral("wifi_off");
    setIcon(Icons::icon(name, QColor::fromRgba(look_.color), 24));
    setToolTip(look_.text());
    setAccessibleName(look_.text());
    // A newly refused write is told where the person looks, once, by the indicator in view.
    const bool more = look_.refusedWrites > refusedShown_;
    // The count is taken over whether it rises or falls, and also while the button is hidden.
    // Going from 2 to 3 announces, dropping to 1 lowers the mark, and a later 2 announces again; a
    // rise that came while hidden is not told afterwards.
    refusedShown_ = look_.refusedWrites;
    if (more && isVisible()) showTextInSnackBar();
}

// Refused writes open their own page through the nearest PageHost. With none refused, or no host
// among the parents, the text is shown instead.
void OfflineWifiAppBarButton::tap() {
    if (look_.refused())
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* host = qobject_cast<PageHost*>(w)) {
                host->navigator().push(kRefusedWritesRoute);
                return;
            }
    showTextInSnackBar();
}

void OfflineWifiAppBarButton::showTextInSnackBar() {
    SnackBarHost* host = SnackBarHost::nearest(this);
    if (!host) return;
    // The message on show is taken down first, so repeated taps replace it.
    host->hideCurrentSnackBar();
    host->showSnackBar(look_.text());
}
