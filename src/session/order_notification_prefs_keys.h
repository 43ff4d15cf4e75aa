#pragma once

#include <QString>

// The stored names of a user's order notification choices: in the user's "notification_prefs",
// and as copied onto the user's push-token documents.
namespace OrderNotificationPrefsKeys {
inline const QString ordersSite = QStringLiteral("orders_site");
inline const QString ordersCaisse = QStringLiteral("orders_caisse");
inline const QString notifyOrdersSite = QStringLiteral("notify_orders_site");
inline const QString notifyOrdersCaisse = QStringLiteral("notify_orders_caisse");
}  // namespace OrderNotificationPrefsKeys
