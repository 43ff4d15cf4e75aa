#pragma once

#include "notifications/notifications_page_state.h"

#include <QToolButton>

// The white bell of the app bars, with the signed-in user's unread count in a red badge
// ("9+" from ten); a tap opens the notifications page.
class NotificationBell : public QToolButton {
    Q_OBJECT
public:
    explicit NotificationBell(BoutiqueNotificationService& service, std::optional<Boutique> shop = std::nullopt,
                              QWidget* parent = nullptr);
    NotificationBellState& state() { return *state_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NotificationBellState* state_;
};
