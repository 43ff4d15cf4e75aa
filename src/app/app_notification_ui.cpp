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

bool AppNotificationUi::hasScreen() const {
    const DorvikPos* pos = window();
    return pos && pos->isVisible();
}

void AppNotificationUi::success(const QString& message, const QString& title) {
    if (toasts) MakeForm::successMessage(*toasts, message, title);
}

void AppNotificationUi::error(const QString& message, const QString& title) {
    if (toasts) MakeForm::errorMessage(*toasts, message, title);
}

Navigator* AppNotificationUi::navigator() { return window(); }

void installNotifications(BoutiqueNotificationService& notifications, BoutiqueFcmService& push, ToastCenter& toasts) {
    static AppNotificationUi ui;
    ui.toasts = &toasts;
    notifications.setUi(&ui);
    // Once per registration, however often the window is wired; one that is gone has nothing
    // left to end.
    static QPointer<BoutiqueFcmService> disposing;
    if (disposing == &push) return;
    disposing = &push;
    LocalSession::addSignOutDisposer([weak = QPointer<BoutiqueFcmService>(&push)]() -> QCoro::Task<void> {
        if (weak) co_await weak->dispose();
    });
}
