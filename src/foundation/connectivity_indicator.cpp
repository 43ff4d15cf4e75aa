/*
 * Reduces the write guard's state to one icon, colour and text for the connectivity indicator.
 * currentConnectivityIndicatorLook reads the guard, connectivityIndicatorLook picks a single look
 * from those plain values, and text() later turns the look into a translated sentence. The
 * decision itself touches no guard and no widget, so the same inputs give the same look.
 */
#include "foundation/connectivity_indicator.h"

#include "foundation/app_translations.h"
#include "foundation/refused_writes.h"

ConnectivityIndicatorLook connectivityIndicatorLook(WriteConnectivityState state,
                                                    const std::optional<QString>& lastWriteError,
                                                    bool writesWaitingForServer, int refusedWrites, int refusedSales, bool serverAway,
                                                    int pendingWrites) {
    // Starts as the white wifi icon, so a branch sets only what differs from being online.
    ConnectivityIndicatorLook look;
    look.pendingWrites = pendingWrites;
    const bool offline = state == WriteConnectivityState::offline || serverAway;
    if (refusedWrites > 0) {
        // The icon still tells the state of the link while the colour tells the refusal: 2 refused
        // writes with the link up and nothing queued give a red wifi, and one write still waiting
        // turns it into a red wifiOff.
        look.icon = offline || writesWaitingForServer ? WifiIconKind::wifiOff : WifiIconKind::wifi;
        look.color = ConnectivityIndicatorLook::kFailedColor;
        look.textKey = QStringLiteral("refused_writes_notice");
        look.refusedWrites = refusedWrites;
        look.refusedSales = refusedSales;
    } else if (lastWriteError && !lastWriteError->isEmpty()) {
        look.icon = WifiIconKind::wifiOff;
        look.color = ConnectivityIndicatorLook::kFailedColor;
        look.textKey = QStringLiteral("offline_write_failed");
        look.context = *lastWriteError;
    } else if (offline) {
        look.icon = WifiIconKind::wifiOff;
        look.textKey = QStringLiteral("offline_sync_pending");
    } else if (writesWaitingForServer) {
        look.icon = WifiIconKind::pending;
        look.textKey = QStringLiteral("writes_pending");
    } else {
        look.textKey = QStringLiteral("wifi_online");
    }
    return look;
}

ConnectivityIndicatorLook currentConnectivityIndicatorLook(const WriteGuardService& g) {
    // Writes waiting while the live link is down wait for a server out of reach: offline, as
    // when its silence opened the breaker.
    const bool unreachable = g.isServerAway() || (g.writesWaitingForServer() && !g.serverLinkUp());
    return connectivityIndicatorLook(g.state(), g.lastWriteError(), g.writesWaitingForServer(), g.refusedWrites(), g.refusedSales(),
                                     unreachable, g.pendingWrites());
}

QString ConnectivityIndicatorLook::text() const {
    // Tested ahead of textKey, because the refusal notice is worded from both counts and not from
    // a plain translation.
    if (refused()) return refusedWritesNotice(refusedWrites, refusedSales);
    if (failed()) return AppTranslations::trParams(textKey, TrParams{{QStringLiteral("context"), context}});
    if (textKey == QLatin1String("writes_pending"))
        return AppTranslations::trParams(textKey, TrParams{{QStringLiteral("count"), QString::number(pendingWrites)}});
    return AppTranslations::tr(textKey);
}
