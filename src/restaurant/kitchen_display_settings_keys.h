#pragma once

#include <QString>

// The kitchen display's device settings in the shared file "kitchen_display_settings", which
// the kitchen companion application reads too: four booleans, camel case.
namespace KitchenDisplaySettingsKeys {
inline const QString file = QStringLiteral("kitchen_display_settings");
inline const QString soundOnNewTicket = QStringLiteral("soundOnNewTicket");
inline const QString autoOpenOnStartup = QStringLiteral("autoOpenOnStartup");
inline const QString useNativeSecondWindow = QStringLiteral("useNativeSecondWindow");
inline const QString showStationLabels = QStringLiteral("showStationLabels");
}  // namespace KitchenDisplaySettingsKeys
