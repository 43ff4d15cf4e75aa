#include "ui/offline_wifi_app_bar_button.h"

#include "ui/icons.h"
#include "ui/snack_bar_host.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

OfflineWifiAppBarButton::OfflineWifiAppBarButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setIconSize(QSize(24, 24));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    auto& guard = WriteGuardService::I();
    connect(&guard, &WriteGuardService::stateChanged, this, &OfflineWifiAppBarButton::refresh);
    connect(&guard, &WriteGuardService::lastWriteErrorChanged, this, &OfflineWifiAppBarButton::refresh);
    connect(this, &QToolButton::clicked, this, &OfflineWifiAppBarButton::showTextInSnackBar);
    refresh();
}

void OfflineWifiAppBarButton::refresh() {
    look_ = currentConnectivityIndicatorLook();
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

namespace {
// Keeps the indicator's box in the top-right corner of the container as it resizes.
class CornerPin : public QObject {
public:
    CornerPin(QWidget* container, QWidget* box) : QObject(container), container_(container), box_(box) {
        container->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == container_ && (e->type() == QEvent::Resize || e->type() == QEvent::Show)) place();
        return false;
    }
    void place() {
        box_->setGeometry(container_->width() - box_->width(), 0, box_->width(), box_->height());
        box_->raise();
    }

private:
    QWidget* container_;
    QWidget* box_;
};
}  // namespace

QWidget* withOfflineWifiIcon(QWidget* page) {
    auto* container = new QWidget;
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    auto* box = new QWidget(container);
    box->setObjectName(QStringLiteral("offlineWifiBox"));
    box->setFixedSize(48, 56);
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    auto* button = new OfflineWifiAppBarButton(box);
    boxLayout->addWidget(button, 0, Qt::AlignLeft | Qt::AlignVCenter);
    auto* pin = new CornerPin(container, box);
    pin->place();
    return container;
}
