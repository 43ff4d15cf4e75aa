#pragma once

#include "foundation/write_guard_service.h"

#include <QString>

#include <optional>

// What the connectivity indicator shows, decided without a widget.
enum class WifiIconKind { wifi, wifiOff, pending };

struct ConnectivityIndicatorLook {
    static constexpr quint32 kFailedColor = 0xFFFECACA;  // light red
    static constexpr quint32 kNormalColor = 0xFFFFFFFF;

    WifiIconKind icon = WifiIconKind::wifi;
    quint32 color = kNormalColor;  // ARGB
    QString textKey;               // "wifi_online", "writes_pending", "offline_sync_pending", "offline_write_failed"
    QString context;               // the failed write's label, for "offline_write_failed"
    int refusedWrites = 0;         // kept on the device for a person; shown before the rest
    int refusedSales = 0;
    int pendingWrites = 0;         // writes the server has not taken yet

    bool failed() const { return textKey == QLatin1String("offline_write_failed"); }
    // A tap opens the refused writes.
    bool refused() const { return refusedWrites > 0; }
    // The tooltip and toast text in the current locale.
    QString text() const;
    friend bool operator==(const ConnectivityIndicatorLook&, const ConnectivityIndicatorLook&) = default;
};

// The first matching row wins: writes the server refused (their notice), a failed write
// (present, non-empty), then offline (the device's network, or a shared server out of reach:
// serverAway), then writes waiting for the server (pending, with their number), then online.
ConnectivityIndicatorLook connectivityIndicatorLook(WriteConnectivityState state,
                                                    const std::optional<QString>& lastWriteError,
                                                    bool writesWaitingForServer = false, int refusedWrites = 0,
                                                    int refusedSales = 0, bool serverAway = false, int pendingWrites = 0);
// The route of the refused writes' screen, which the indicator opens.
inline const QString kRefusedWritesRoute = QStringLiteral("ecritures_refusees");
// The look of the guard now.
ConnectivityIndicatorLook currentConnectivityIndicatorLook(const WriteGuardService& guard);
