// The customer display as the till starts it: a second process of the built executable, on the
// offscreen platform with two screens, meeting this test only through the shared files.
#include "clock/clock.h"
#include "customer_display/customer_display_live.h"
#include "customer_display/customer_display_screen_files.h"
#include "customer_display/customer_display_snapshot_keys.h"
#include "docdb/json.h"
#include "support/render_dir.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

namespace Files = CustomerDisplayScreenFiles;

// Prepares the surroundings of a display process, which each test starts itself. The test writes
// snapshots and screen choices into the shared folder; the process answers with its heartbeat
// there and with a state file in the probe folder.
class DisplayProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("shared");
        QFile screens(dir.filePath("screens.json"));
        ASSERT_TRUE(screens.open(QIODevice::WriteOnly));
        // Two screens side by side with different sizes, so that a window's left edge and width
        // tell which one it stands on: 0 and 1280 for OFF-1, 1280 and 1920 for OFF-2.
        screens.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false, "screens": [
            {"name": "OFF-1", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "dpr": 1},
            {"name": "OFF-2", "x": 1280, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "dpr": 1}]})");
        // Closed before any process starts, so the whole text is on disk when the platform plugin
        // reads it.
        screens.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + dir.filePath("screens.json"));
        env.insert("DORVIK_SHARED_FOLDER", storage.sharedDirectory());
        env.insert("DORVIK_CONFIG", dir.filePath("none.ini"));
        // Home, configuration and data all point into the temporary folder, which keeps the
        // process away from the user's own files.
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        env.insert("DORVIK_TEST_CUSTOMER_DISPLAY_PROBE", dir.filePath("probe"));
        display.setProcessEnvironment(env);
        display.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    void TearDown() override {
        // Still running only when a test stopped early, before its own terminate; the process must
        // not outlive the temporary folder it works in.
        if (display.state() != QProcess::NotRunning) {
            display.kill();
            display.waitForFinished(5000);
        }
    }

    // A file that is missing or does not hold a map gives an empty map. Conditions then see
    // default values and a wait simply polls again, which covers the time before the process first
    // writes.
    docdb::Map probe() {
        QFile f(dir.filePath("probe/state.json"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        const docdb::Value v = docdb::json::read(f.readAll(), nullptr);
        return v.isMap() ? v.toMap() : docdb::Map{};
    }
    // Waits for the probe to say what is asked.
    ::testing::AssertionResult waitFor(const std::function<bool(const docdb::Map&)>& asked, const char* what) {
        return waitUntil([&] { return asked(probe()); }, what);
    }
    // Only the mode differs between calls; the rest is one fixed sale, two units at 1000 making
    // the total of 2000.
    void publish(const QString& mode) {
        CustomerDisplaySnapshot s = CustomerDisplaySnapshot::idle(clock.nowMs());
        s.mode = mode;
        s.boutiqueNom = "Boutique Awa";
        s.devise = "GNF";
        s.items = {CustomerDisplayLine{"Riz", 2, 1000, 2000, std::nullopt}};
        s.total = 2000;
        s.locale = "fr_FR";
        live.apply(s, true);
    }

    // Comes first because the storage takes its path from it and the live link takes the storage;
    // the process is declared last and so goes first.
    QTemporaryDir dir;
    platform::DorvikSharedStorage storage{dir.filePath("shared")};
    platform::SystemClock clock;
    CustomerDisplayLive live{storage, clock};
    QProcess display;
};

TEST_F(DisplayProcess, FollowsTheTillsFilesMovesWhenToldAndSaysZeroWhenStopped) {
    display.start(DORVIK_APP_EXE, {"--customer-display", "--display="});
    ASSERT_TRUE(display.waitForStarted(10000));
    // The start of a large executable on a busy machine is not the display's own time.
    ASSERT_TRUE(waitFor([](const docdb::Map& m) { return m.value("visible").toBool(); }, "the display shown"));
    EXPECT_TRUE(waitUntil([&] { return live.heartbeatIsFresh(); }, "a fresh heartbeat"));

    EXPECT_TRUE(waitFor([](const docdb::Map& m) { return m.value("screen").toString() == "OFF-2"; }, "the first screen not the primary one"))
        << "an empty id stands on the first screen that is not the primary one";
    // Read again, since the wait hands back only its verdict and not the map that satisfied it.
    docdb::Map m = probe();
    EXPECT_TRUE(m.value("fullScreen").toBool());
    EXPECT_EQ(m.value("placed").toString(), "OFF-2");

    publish(CustomerDisplayModes::cart);
    EXPECT_TRUE(waitFor([](const docdb::Map& m) { return m.value("mode").toString() == "cart"; }, "the cart"));
    QImage page(dir.filePath("probe/page.png"));
    EXPECT_FALSE(page.isNull());
    page.save(renders::renderDir("customer_display") + "/process_cart.png");
    publish(CustomerDisplayModes::thankYou);
    EXPECT_TRUE(waitFor([](const docdb::Map& m) { return m.value("mode").toString() == "thank_you"; }, "the thanks"));

    // Names the primary screen, the one the display did not choose by itself, so only the
    // published file can explain the move.
    Files::publishScreen(storage, "OFF-1", clock.nowMs());
    // One poll, leaving full screen (450 ms), the move.
    EXPECT_TRUE(waitFor([](const docdb::Map& m) {
        // Both are asked at once: the window leaves full screen in order to move, so the screen
        // name alone could match before the move is complete.
        return m.value("placed").toString() == "OFF-1" && m.value("fullScreen").toBool();
    }, "the move to the published screen"));
    m = probe();
    const docdb::Array g = m.value("geometry").toArray();
    // Fatal on a mismatch, because the entries are indexed next. On OFF-2 they would read 1280 and
    // 1920.
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0].toInt(), 0);
    EXPECT_EQ(g[2].toInt(), 1280);

    // A request the process can act on, which gives it the chance to write its last heartbeat;
    // kill would end it with the old one still in the file.
    display.terminate();  // SIGTERM
    ASSERT_TRUE(display.waitForFinished(10000));
    EXPECT_EQ(display.exitStatus(), QProcess::NormalExit) << "a quit, not a kill";
    EXPECT_EQ(storage.read(CustomerDisplayLive::heartbeatFile).text.trimmed(), "0");
    EXPECT_FALSE(live.heartbeatIsFresh()) << "the launcher reads it as not alive";
}

}  // namespace
