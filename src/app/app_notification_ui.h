#pragma once

#include "notifications/notification_ui.h"

#include <memory>

class BoutiqueFcmService;
class BoutiqueNotificationService;
class ToastCenter;

// The notifications' toasts and pages go to the application's window: made by each wiring, it
// becomes the service's window side, and sign-out ends the push registration while it lives.
class AppNotificationUi : public NotificationUi {
public:
    AppNotificationUi(BoutiqueNotificationService& notifications, BoutiqueFcmService& push, ToastCenter& toasts);
    // The service keeps no window side that is gone.
    ~AppNotificationUi() override;
    AppNotificationUi(const AppNotificationUi&) = delete;
    AppNotificationUi& operator=(const AppNotificationUi&) = delete;

    bool hasScreen() const override;
    void success(const QString& message, const QString& title) override;
    void error(const QString& message, const QString& title) override;
    Navigator* navigator() override;

private:
    BoutiqueNotificationService& notifications_;
    ToastCenter& toasts_;
    // Seen by the sign-out disposer: a later wiring's takes over once this one is gone.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};
