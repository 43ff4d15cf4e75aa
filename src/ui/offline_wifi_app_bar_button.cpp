#include "ui/offline_wifi_app_bar_button.h"

#include "ui/icons.h"
#include "ui/snack_bar_host.h"


OfflineWifiAppBarButton::OfflineWifiAppBarButton(QWidget* parent)
    : OfflineWifiAppBarButton(WriteGuardService::I(), parent) {}

OfflineWifiAppBarButton::OfflineWifiAppBarButton(WriteGuardService& guard, QWidget* parent)
    : QToolButton(parent), guard_(guard) {
    setAutoRaise(true);
    setIconSize(QSize(24, 24));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(&guard, &WriteGuardService::stateChanged, this, &OfflineWifiAppBarButton::refresh);
    connect(&guard, &WriteGuardService::lastWriteErrorChanged, this, &OfflineWifiAppBarButton::refresh);
    connect(&guard, &WriteGuardService::writesWaitingChanged, this, &OfflineWifiAppBarButton::refresh);
    connect(this, &QToolButton::clicked, this, &OfflineWifiAppBarButton::showTextInSnackBar);
    refresh();
}

void OfflineWifiAppBarButton::refresh() {
    look_ = currentConnectivityIndicatorLook(guard_);
    const QString name = look_.icon == WifiIconKind::wifi ? QStringLiteral("wifi") : QStringLiteral("wifi_off");
    setIcon(Icons::icon(name, QColor::fromRgba(look_.color), 24));
    setToolTip(look_.text());
    setAccessibleName(look_.text());
}

void OfflineWifiAppBarButton::showTextInSnackBar() {
    SnackBarHost* host = SnackBarHost::nearest(this);
    if (!host) return;
    host->hideCurrentSnackBar();
    host->showSnackBar(look_.text());
}
