#include "ui/offline_wifi_app_bar_button.h"
#include "ui/snack_bar_host.h"

#include "clock/clock.h"
#include "platform/reachability.h"
#include "support/test_util.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {
class HostPage : public QWidget, public SnackBarHost {
public:
    void hideCurrentSnackBar() override { ++hides; }
    void showSnackBar(const QString& text, int) override { shown << text; }
    int hides = 0;
    QStringList shown;
};
}  // namespace

class WifiButton : public ::testing::Test {
protected:
    void goOffline() {
        reach->setReachable(false);
        await(guard.init(reach));
        clock.advance(WriteGuardService::kConfirmDelayMs);
    }
    platform::FakeClock clock;
    WriteGuardService guard{clock};
    std::shared_ptr<platform::FakeReachability> reach = std::make_shared<platform::FakeReachability>();
};

TEST_F(WifiButton, FollowsTheGuard_AndRendersEachLook) {
    HostPage page;
    page.resize(320, 120);
    page.setStyleSheet("background: #1565C0;");
    new QLabel("Caisse", &page);
    auto* button = new OfflineWifiAppBarButton(guard, &page);
    button->move(272, 8);
    page.show();
    const QString outDir = QDir::temp().filePath("dorvik-wifi-button");
    QDir().mkpath(outDir);

    EXPECT_EQ(button->look().textKey, "wifi_online");
    page.grab().save(outDir + "/online.png");
    // The network is up, the shared server is not: the writes waiting for it show pending.
    guard.setWritesWaitingForServer(true);
    EXPECT_EQ(button->look().textKey, "offline_sync_pending");
    EXPECT_EQ(button->look().icon, WifiIconKind::wifiOff);
    guard.setWritesWaitingForServer(false);
    EXPECT_EQ(button->look().textKey, "wifi_online");
    goOffline();
    EXPECT_EQ(button->look().textKey, "offline_sync_pending");
    EXPECT_EQ(button->toolTip(), button->look().text());
    page.grab().save(outDir + "/offline.png");
    guard.reportWriteErrorText("saveCommande", "x");
    EXPECT_TRUE(button->look().failed());
    EXPECT_TRUE(button->toolTip().contains("saveCommande"));
    page.grab().save(outDir + "/failed.png");

    button->click();
    EXPECT_EQ(page.hides, 1);
    EXPECT_EQ(page.shown, QStringList{button->look().text()});
}

TEST_F(WifiButton, TapWithoutSnackBarHost_DoesNothing) {
    OfflineWifiAppBarButton button;
    EXPECT_NO_THROW(button.click());
}
