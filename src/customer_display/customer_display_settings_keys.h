#pragma once

#include <QString>

// The names of the display options in the shared file "customer_display_settings", written by
// hand or by a companion application.
namespace CustomerDisplaySettingsKeys {
inline const QString file = QStringLiteral("customer_display_settings");
inline const QString welcomeMessage = QStringLiteral("welcomeMessage");
inline const QString showPrices = QStringLiteral("showPrices");
inline const QString thankYouDurationSeconds = QStringLiteral("thankYouDurationSeconds");
inline const QString autoOpenOnStartup = QStringLiteral("autoOpenOnStartup");
inline const QString useNativeSecondWindow = QStringLiteral("useNativeSecondWindow");
}  // namespace CustomerDisplaySettingsKeys
