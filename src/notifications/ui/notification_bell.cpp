/*
 * Draws the tool button as usual and lays the unread badge over it. The count lives in a
 * NotificationBellState owned as a child object; its changed() schedules a repaint, and the badge
 * text is read afresh in each paint. Clicks go to the state's tap().
 */
#include "notifications/ui/notification_bell.h"

#include "foundation/app_translations.h"
#include "ui/badge_button.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QPainter>

NotificationBell::NotificationBell(BoutiqueNotificationService& service, std::optional<Boutique> shop, QWidget* parent)
    : QToolButton(parent), state_(new NotificationBellState(service, std::move(shop), this)) {
    setObjectName(QStringLiteral("notificationBell"));
    setAutoRaise(true);
    setIcon(Icons::icon(QStringLiteral("notifications"), Qt::white, 26));
    setIconSize(QSize(26, 26));
    setFixedSize(44, 44);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    Theme::setLook(this, "barIcon");
    if (!state_->shopId().isEmpty()) setToolTip(AppTranslations::tr(QStringLiteral("notifications")));
    // QWidget::update has several overloads; qOverload picks the one without arguments.
    connect(state_, &NotificationBellState::changed, this, qOverload<>(&QWidget::update));
    connect(this, &QToolButton::clicked, this, [this] { state_->tap(); });
}

void NotificationBell::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    const QString badge = state_->badge();
    if (badge.isEmpty()) return;
    QPainter p(this);
    BadgeButton::paintBadge(p, width(), badge);
}
