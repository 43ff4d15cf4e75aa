/*
 * Sends the notification service's toasts and pages to the application's window, which is looked
 * up afresh at each call, so this object can be made before a window exists. Construction installs
 * it in the service and adds a sign-out step; destruction withdraws it.
 */
#include "app/app_notification_ui.h"

#include "app/dorvik_pos.h"
#include "notifications/boutique_fcm_service.h"
#include "notifications/boutique_notification_service.h"
#include "session/local_session.h"
#include "ui/make_form.h"

#include <QApplication>
#include <QPointer>

namespace {
DorvikPos* window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* pos = qobject_cast<DorvikPos*>(w)) return pos;
    return nullptr;
}
}  // namespace

AppNotificationUi::AppNotificationUi(BoutiqueNotificationService& notifications, BoutiqueFcmService& push, ToastCenter& toasts)
    : notifications_(notifications), toasts_(toasts) {
    notifications_.setUi(this);
    LocalSession::addSignOutDisposer([alive = std::weak_ptr<const bool>(alive_), weak = QPointer<BoutiqueFcmService>(&push)]() -> QCoro::Task<void> {
        if (alive.lock() && weak) co_await weak->dispose();
    });
}

AppNotificationUi::~AppNotificationUi() {
    // A later wiring may have installed its own side before this one dies; clearing without the
    // check would take that one away.
    if (notifications_.ui() == this) notifications_.setUi(nullptr);
}

bool AppNotificationUi::hasScreen() const {
    const DorvikPos* pos = window();
    return pos && pos->isVisible();
}

void AppNotificationUi::success(const QString& message, const QString& title) { MakeForm::successMessage(toasts_, message, title); }

void AppNotificationUi::error(const QString& message, const QString& title) { MakeForm::errorMessage(toasts_, message, title); }

Navigator* AppNotificationUi::navigator() { return window(); }
