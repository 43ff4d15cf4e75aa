#pragma once

#include "foundation/connectivity_indicator.h"

#include <QToolButton>

// The small connectivity indicator laid over every screen: Wi-Fi while online or checking,
// Wi-Fi crossed out offline or while writes wait for an unreachable server, light red once a
// write has failed. A tap repeats its text in the
// screen's snack bar.
class OfflineWifiAppBarButton : public QToolButton {
    Q_OBJECT
public:
    // Follows guard, which outlives the button.
    explicit OfflineWifiAppBarButton(WriteGuardService& guard, QWidget* parent = nullptr);
    explicit OfflineWifiAppBarButton(QWidget* parent = nullptr);

    const ConnectivityIndicatorLook& look() const { return look_; }
    // Shows the text in the nearest snack-bar host; none: nothing happens.
    void showTextInSnackBar();

private:
    void refresh();
    const WriteGuardService& guard_;
    ConnectivityIndicatorLook look_;
};
