#include "foundation/connectivity_indicator.h"

#include "foundation/app_translations.h"

ConnectivityIndicatorLook connectivityIndicatorLook(WriteConnectivityState state,
                                                    const std::optional<QString>& lastWriteError,
                                                    bool writesWaitingForServer) {
    ConnectivityIndicatorLook look;
    if (lastWriteError && !lastWriteError->isEmpty()) {
        look.icon = WifiIconKind::wifiOff;
        look.color = ConnectivityIndicatorLook::kFailedColor;
        look.textKey = QStringLiteral("offline_write_failed");
        look.context = *lastWriteError;
    } else if (state == WriteConnectivityState::offline || writesWaitingForServer) {
        look.icon = WifiIconKind::wifiOff;
        look.textKey = QStringLiteral("offline_sync_pending");
    } else {
        look.textKey = QStringLiteral("wifi_online");
    }
    return look;
}

ConnectivityIndicatorLook currentConnectivityIndicatorLook(const WriteGuardService& g) {
    return connectivityIndicatorLook(g.state(), g.lastWriteError(), g.writesWaitingForServer());
}

QString ConnectivityIndicatorLook::text() const {
    if (failed()) return AppTranslations::trParams(textKey, TrParams{{QStringLiteral("context"), context}});
    return AppTranslations::tr(textKey);
}
