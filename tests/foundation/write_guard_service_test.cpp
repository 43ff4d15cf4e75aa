/*
 * Checks when the guard counts as checking, online or offline, and which indicator look follows
 * from that. The guard's tests send connect and disconnect signals and move a manual clock, so the
 * three-second confirmation passes without real waiting. A disconnect only starts that delay and
 * the reachability answer after it decides, while a connect takes effect at once. The table of
 * looks and the two text tests skip the guard and pass the state, error and counts straight to the
 * look function.
 */
#include "guard_fixture.h"

#include "docdb/types.h"
#include "foundation/connectivity_indicator.h"


using S = WriteConnectivityState;

class WriteGuard : public GuardFixture {};

// A failed first check is not shown at once: until 3000 ms have passed the guard is neither online
// nor offline. Stepping by 2999 and then by 1 pins the border to the millisecond.
TEST_F(WriteGuard, StartWithoutNetwork_StaysCheckingThreeSecondsThenOffline) {
    EXPECT_EQ(guard().state(), S::checking);
    reach->setReachable(false);
    await(guard().init(reach));
    EXPECT_EQ(guard().state(), S::checking);
    EXPECT_FALSE(guard().isOnline());
    EXPECT_FALSE(guard().isOffline());
    clock.advance(2999);
    EXPECT_EQ(guard().state(), S::checking);
    // While checking, the indicator uses the same text as when online.
    EXPECT_EQ(currentConnectivityIndicatorLook(guard()).textKey, "wifi_online");
    clock.advance(1);
    EXPECT_EQ(guard().state(), S::offline);
    EXPECT_TRUE(guard().isOffline());
    EXPECT_EQ(currentConnectivityIndicatorLook(guard()).textKey, "offline_sync_pending");
}

TEST_F(WriteGuard, ReachableAtStart_IsOnlineAtOnce) {
    startGuard(S::online);
    EXPECT_TRUE(guard().isOnline());
    EXPECT_EQ(reach->checksStarted(), 1);
}

TEST_F(WriteGuard, DropOfTwoSecondsThenConnected_NeverLeavesOnline) {
    startGuard(S::online);
    int changes = 0;
    auto c = QObject::connect(&guard(), &WriteGuardService::stateChanged, [&] { ++changes; });
    // Made unreachable before the signal, so a confirmation that ran in spite of the reconnect
    // would find no network and turn the state offline.
    reach->setReachable(false);
    reach->emitDisconnected();
    clock.advance(2000);
    reach->emitConnected();
    // Well past the three seconds, so a delay that the reconnect failed to cancel would have fired
    // by now.
    clock.advance(10000);
    EXPECT_EQ(guard().state(), S::online);
    EXPECT_EQ(changes, 0);
    QObject::disconnect(c);
    EXPECT_EQ(reach->checksStarted(), 1);  // the confirmation never ran
}

TEST_F(WriteGuard, DisconnectedTwice_ConfirmsThreeSecondsAfterTheSecond) {
    startGuard(S::online);
    reach->setReachable(false);
    reach->emitDisconnected();
    clock.advance(2000);
    // The second signal restarts the delay. The signals come at 0 and 2000 ms, so the confirmation
    // is due at 5000 and not at 3000; at 4999 the guard is still online.
    reach->emitDisconnected();
    clock.advance(2999);
    EXPECT_EQ(guard().state(), S::online);
    clock.advance(1);
    EXPECT_EQ(guard().state(), S::offline);
    EXPECT_EQ(reach->checksStarted(), 2);  // the start and one confirmation
}

TEST_F(WriteGuard, ConnectedWhileConfirmationRuns_LateAnswerIsDropped) {
    startGuard(S::online);
    reach->setReachable(false);
    // Holding the answers keeps the confirmation open after it starts at 3000 ms, so the connect
    // can arrive between the question and its answer.
    reach->setHoldAnswers(true);
    reach->emitDisconnected();
    clock.advance(3000);
    ASSERT_EQ(reach->checksWaiting(), 1);
    reach->emitConnected();
    reach->release();  // answers "not reachable"
    // Adds no time, but lets work that is already due run. Without it the check could pass merely
    // because the late answer had not been handled yet.
    clock.advance(0);
    EXPECT_EQ(guard().state(), S::online);
}

// The confirmation goes by what the check finds, not by the signal that started it: a disconnect
// received while offline ends up online because the network is reachable three seconds later.
TEST_F(WriteGuard, ConfirmationFindingInternet_SetsOnlineFromOffline) {
    startGuard(S::offline);
    reach->emitDisconnected();
    reach->setReachable(true);
    clock.advance(3000);
    EXPECT_EQ(guard().state(), S::online);
}

TEST_F(WriteGuard, ConnectedWhileOffline_IsOnlineAtOnce) {
    startGuard(S::offline);
    // No clock step follows, since a connect needs neither the delay nor a confirmation.
    reach->emitConnected();
    EXPECT_EQ(guard().state(), S::online);
}

// The label wins when there is one; otherwise the text is the error's code in brackets followed by
// its message. Going back online does not clear it, so the look stays failed although the state is
// online.
TEST_F(WriteGuard, ReportWriteError_LabelElseErrorText_KeptAfterReconnect) {
    startGuard(S::offline);
    const docdb::Error refused(docdb::Code::PermissionDenied, QStringLiteral("no"));
    QStringList seen;
    auto c = QObject::connect(&guard(), &WriteGuardService::lastWriteErrorChanged, [&](const QString& t) { seen << t; });

    guard().reportWriteError(QString(), refused);
    EXPECT_EQ(guard().lastWriteError(), QStringLiteral("[permission-denied] no"));
    guard().reportWriteError(QStringLiteral("saveCommande"), refused);
    EXPECT_EQ(guard().lastWriteError(), QStringLiteral("saveCommande"));
    // Each report emits its own change, in the order of the calls.
    EXPECT_EQ(seen, (QStringList{"[permission-denied] no", "saveCommande"}));
    QObject::disconnect(c);

    reach->emitConnected();
    const auto look = currentConnectivityIndicatorLook(guard());
    EXPECT_TRUE(look.failed());
    EXPECT_EQ(look.context, "saveCommande");
}

TEST_F(WriteGuard, ReportWriteError_EmptyLabelKeepsTheErrorText) {
    // This label is empty but not null, unlike the QString() of the test above, and both must fall
    // back to the error. A standard exception gives its plain message, with no code in front.
    guard().reportWriteError(QStringLiteral(""), std::runtime_error("disk full"));
    EXPECT_EQ(guard().lastWriteError(), QStringLiteral("disk full"));
}

TEST(ConnectivityIndicator, FirstMatchingRowDecides) {
    using L = ConnectivityIndicatorLook;
    struct Case {
        S state;
        std::optional<QString> error;
        WifiIconKind icon;
        quint32 color;
        const char* key;
        bool waiting = false;  // writes wait in the outbox for the server
        bool away = false;     // the server's silence opened the breaker
    };
    // The order of precedence is a non-empty error, then offline or a silent server, then waiting
    // writes, then the normal look. Online with waiting writes shows pending; with the breaker
    // open as well it shows offline; with an error text it shows failed even while writes wait.
    const std::vector<Case> cases = {
        {S::checking, std::nullopt, WifiIconKind::wifi, L::kNormalColor, "wifi_online"},
        {S::online, std::nullopt, WifiIconKind::wifi, L::kNormalColor, "wifi_online"},
        {S::offline, std::nullopt, WifiIconKind::wifiOff, L::kNormalColor, "offline_sync_pending"},
        {S::offline, QString(), WifiIconKind::wifiOff, L::kNormalColor, "offline_sync_pending"},  // empty is not failed
        {S::online, QStringLiteral("caisse.closeSession"), WifiIconKind::wifiOff, L::kFailedColor, "offline_write_failed"},
        {S::checking, QStringLiteral("x"), WifiIconKind::wifiOff, 0xFFFECACA, "offline_write_failed"},
        // The network up, the server not taking the writes yet: pending, not offline.
        {S::online, std::nullopt, WifiIconKind::pending, L::kNormalColor, "writes_pending", true},
        {S::checking, std::nullopt, WifiIconKind::pending, L::kNormalColor, "writes_pending", true},
        // The server silent: offline, whatever the device's own network says.
        {S::online, std::nullopt, WifiIconKind::wifiOff, L::kNormalColor, "offline_sync_pending", true, true},
        {S::online, std::nullopt, WifiIconKind::wifiOff, L::kNormalColor, "offline_sync_pending", false, true},
        {S::offline, std::nullopt, WifiIconKind::wifiOff, L::kNormalColor, "offline_sync_pending", true},
        {S::online, QStringLiteral("saveCommande"), WifiIconKind::wifiOff, L::kFailedColor, "offline_write_failed", true},
    };
    for (const auto& c : cases) {
        // The count agrees with the flag: two writes when some wait, none otherwise.
        const auto look = connectivityIndicatorLook(c.state, c.error, c.waiting, 0, 0, c.away, c.waiting ? 2 : 0);
        EXPECT_EQ(look.icon, c.icon) << c.key;
        EXPECT_EQ(look.color, c.color) << c.key;
        EXPECT_EQ(look.textKey, QString::fromLatin1(c.key));
    }
}

TEST(ConnectivityIndicator, PendingText_SaysHowManyWritesWait) {
    // Both checks on the text are needed: the number must appear and the placeholder it replaces
    // must be gone.
    const auto look = connectivityIndicatorLook(S::online, std::nullopt, true, 0, 0, false, 3);
    EXPECT_TRUE(look.text().contains(QStringLiteral("3"))) << look.text().toStdString();
    EXPECT_FALSE(look.text().contains(QStringLiteral("@count"))) << look.text().toStdString();
}

TEST(ConnectivityIndicator, FailedText_CarriesTheLabelInItsParentheses) {
    const auto look = connectivityIndicatorLook(S::online, QStringLiteral("saveCommande"));
    EXPECT_TRUE(look.text().contains(QStringLiteral("(saveCommande)"))) << look.text().toStdString();
}
