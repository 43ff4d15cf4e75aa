#pragma once

#include "notifications/notification_ui.h"

class BoutiqueFcmService;
class BoutiqueNotificationService;
class ToastCenter;

// The notifications' toasts and pages go to the application's window.
class AppNotificationUi : public NotificationUi {
public:
    bool hasScreen() const override;
    void success(const QString& message, const QString& title) override;
    void error(const QString& message, const QString& title) override;
    Navigator* navigator() override;
    // The window's toasts, set at each wiring.
    ToastCenter* toasts = nullptr;
};

// New-order toasts and pages go to the window; sign-out ends the push registration.
void installNotifications(BoutiqueNotificationService& notifications, BoutiqueFcmService& push, ToastCenter& toasts);
