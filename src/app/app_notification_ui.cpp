#include "app/app_notification_ui.h"

#include "app/dorvik_pos.h"
#include "notifications/boutique_fcm_service.h"
#include "notifications/boutique_notification_service.h"
#include "session/local_session.h"
#include "ui/make_form.h"

#include <QApplication>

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

void AppNotificationUi::success(const QString& message, const QString& title) { MakeForm::successMessage(message, title); }

void AppNotificationUi::error(const QString& message, const QString& title) { MakeForm::errorMessage(message, title); }

Navigator* AppNotificationUi::navigator() { return window(); }

void installNotifications() {
    static AppNotificationUi ui;
    BoutiqueNotificationService::instance().setUi(&ui);
    static const bool disposerAdded = [] {
        LocalSession::addSignOutDisposer([] { return BoutiqueFcmService::instance().dispose(); });
        return true;
    }();
    (void)disposerAdded;
}
