/*
 * Drives the wifi button through the WriteGuardService of the fixture, with a fake clock and fake
 * reachability in place of real time and a real network. The tests change the guard's state and
 * read the button's look and tooltip straight after, so the button has to follow the guard with no
 * wait in between. Taps are judged by what reaches a recording page or navigator: a snack bar text
 * or a pushed route.
 */
#include "ui/offline_wifi_app_bar_button.h"
#include "foundation/navigator.h"
#include "ui/page_host.h"
#include "ui/snack_bar_host.h"

#include "clock/clock.h"
#include "platform/reachability.h"
#include "support/test_util.h"
#include "support/wait_until.h"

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
    // Reachability is set to false before init(), so the guard meets a dead network from its
    // start; the fake clock then jumps the whole confirm delay without real waiting.
    void goOffline() {
        reach->setReachable(false);
        await(guard.init(reach));
        clock.advance(WriteGuardService::kConfirmDelayMs);
    }
    platform::FakeClock clock;
    // Built from the clock, so the clock has to stay declared before it.
    WriteGuardService guard{clock};
    std::shared_ptr<platform::FakeReachability> reach = std::make_shared<platform::FakeReachability>();
};

TEST_F(WifiButton, FollowsTheGuard_AndRendersEachLook) {
    HostPage page;
    page.resize(320, 120);
    page.setStyleSheet("background: #1565C0;");
    new QLabel("Caisse", &page);
    // The page is both the parent that deletes the button and the snack bar host its tap must
    // find.
    auto* button = new OfflineWifiAppBarButton(guard, &page);
    button->move(272, 8);
    page.show();
    const QString outDir = QDir::temp().filePath("dorvik-wifi-button");
    QDir().mkpath(outDir);

    EXPECT_EQ(button->look().textKey, "wifi_online");
    page.grab().save(outDir + "/online.png");
    // The network is up, the shared server has not taken the writes: they show pending, and
    // offline once its silence opened the breaker.
    guard.setPendingWrites(2);
    guard.setWritesWaitingForServer(true);
    EXPECT_EQ(button->look().textKey, "writes_pending");
    EXPECT_EQ(button->look().icon, WifiIconKind::pending);
    EXPECT_TRUE(button->toolTip().contains("2")) << button->toolTip().toStdString();
    guard.reportServerAway();
    EXPECT_EQ(button->look().textKey, "offline_sync_pending");
    EXPECT_EQ(button->look().icon, WifiIconKind::wifiOff);
    // The next check expects the offline look again because of the link, so it cannot show that
    // this call worked; the writes_pending after the link returns does.
    guard.reportServerAnswered();
    // The live link down, the server is out of reach for the writes that wait.
    guard.setServerLinkUp(false);
    EXPECT_EQ(button->look().textKey, "offline_sync_pending");
    guard.setServerLinkUp(true);
    EXPECT_EQ(button->look().textKey, "writes_pending");
    guard.setWritesWaitingForServer(false);
    guard.setPendingWrites(0);
    EXPECT_EQ(button->look().textKey, "wifi_online");
    goOffline();
    EXPECT_EQ(button->look().textKey, "offline_sync_pending");
    EXPECT_EQ(button->toolTip(), button->look().text());
    page.grab().save(outDir + "/offline.png");
    // Still offline here: a reported write error takes precedence over the offline look.
    guard.reportWriteErrorText("saveCommande", "x");
    EXPECT_TRUE(button->look().failed());
    EXPECT_TRUE(button->toolTip().contains("saveCommande"));
    page.grab().save(outDir + "/failed.png");

    button->click();
    EXPECT_EQ(page.hides, 1);
    EXPECT_EQ(page.shown, QStringList{button->look().text()});
}

TEST_F(WifiButton, TapWithoutSnackBarHost_DoesNothing) {
    // With neither guard nor parent there is no host to find, and the tap has to cope with that.
    OfflineWifiAppBarButton button;
    EXPECT_NO_THROW(button.click());
}

namespace {
struct PushedNav : Navigator {
    void push(const QString& route, const docdb::Map&) override { pushed << route; }
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override {}
    QStringList pushed;
};
}  // namespace

// A refused sale: the indicator turns red, tells it in the snack bar as it comes (once), and a
// tap opens the refused writes' screen.
TEST_F(WifiButton, ARefusedSaleIsToldOnceAndATapOpensTheRefusedWrites) {
    HostPage window;
    window.resize(360, 200);
    PushedNav nav;
    auto* content = new QWidget;
    // The host makes the indicator itself, so the test looks it up among its children.
    auto* host = new PageHost(content, nav, guard, &window);
    host->resize(360, 200);
    window.show();
    auto* button = host->findChild<OfflineWifiAppBarButton*>();
    ASSERT_TRUE(button);
    ASSERT_TRUE(waitUntil([&] { return button->isVisible(); }, "the pinned indicator shown"));

    guard.setRefusedWrites(1, 1);
    EXPECT_TRUE(button->look().refused());
    EXPECT_EQ(button->look().color, ConnectivityIndicatorLook::kFailedColor);
    EXPECT_TRUE(button->toolTip().startsWith("1 vente refusée par le serveur")) << button->toolTip().toStdString();
    EXPECT_EQ(window.shown, QStringList{button->look().text()});
    guard.reportWriteErrorText("saveCommande", "x");  // another change: not told again
    EXPECT_EQ(window.shown.size(), 1);

    button->click();
    EXPECT_EQ(nav.pushed, QStringList{kRefusedWritesRoute});
    // The tap on a refusal navigates instead of showing a snack bar, so the count stays at the one
    // automatic message.
    EXPECT_EQ(window.shown.size(), 1);

    guard.setRefusedWrites(0, 0);
    EXPECT_FALSE(button->look().refused());
    button->click();
    EXPECT_EQ(nav.pushed.size(), 1) << "nothing refused: the tap only repeats the text";
    EXPECT_EQ(window.shown.size(), 2);
}
