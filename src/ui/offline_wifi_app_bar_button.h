#pragma once

#include "foundation/connectivity_indicator.h"

#include <QToolButton>

// The small connectivity indicator laid over every screen: Wi-Fi while online or checking,
// Wi-Fi crossed out offline or while writes wait for an unreachable server, light red once a
// write has failed or the server refused writes. A tap repeats its text in the screen's snack
// bar, or, with refused writes, opens their screen; the count of refused writes growing shows
// their notice in the snack bar at once.
class OfflineWifiAppBarButton : public QToolButton {
    Q_OBJECT
public:
    // Follows guard, which outlives the button.
    explicit OfflineWifiAppBarButton(WriteGuardService& guard, QWidget* parent = nullptr);
    // In a page's own bar: the page host that holds the page binds it to its guard (at the
    // latest when it is shown); until then it shows the checking look.
    explicit OfflineWifiAppBarButton(QWidget* parent = nullptr);

    // Follows guard from now on; a bound button stays with its first guard.
    void bind(WriteGuardService& guard);
    bool bound() const { return guard_ != nullptr; }

    const ConnectivityIndicatorLook& look() const { return look_; }
    // Shows the text in the nearest snack-bar host; none: nothing happens.
    void showTextInSnackBar();
    // What a tap does: the refused writes' screen when there are some, else the snack bar.
    void tap();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    const WriteGuardService* guard_ = nullptr;
    ConnectivityIndicatorLook look_;
    int refusedShown_ = 0;
};
