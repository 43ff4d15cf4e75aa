/*
 * Drives the launcher that opens the customer display from the till. The screen list, picker,
 * process start and screen notice are faked, while the publication, preference and heartbeat files
 * are really written and read back. An opening takes the remembered screen or asks the picker,
 * publishes the choice, and starts a process unless a fresh heartbeat shows a display running. The
 * tests set the fixture's fields first, then build a launcher and call open or launch on it.
 * Timers and heartbeat ages follow the fake clock, so time passes only when a test advances it.
 */
#include "customer_display/ui/customer_display_launcher.h"

#include "customer_display/customer_display_live.h"
#include "customer_display/customer_display_screen_files.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace Files = CustomerDisplayScreenFiles;

namespace {

CustomerDisplayTarget screen(const QString& id, int index, bool primary, std::optional<QString> name = std::nullopt) {
    return CustomerDisplayTarget{id, index, primary, std::move(name), 1920, 1080};
}

// Given to the service in place of a real session: it answers each request with one fixed text and
// drops the states written to it.
struct RecordingSession : CustomerDisplaySession {
    QCoro::Task<QString> ensureSession(Boutique) override { co_return QStringLiteral("123456"); }
    QCoro::Task<void> writeState(docdb::Map) override { co_return; }
};

// A till with fake screens, picker and process starter over a real shared folder.
class Launcher : public ::testing::Test {
protected:
    // Must stay the first member: storage, live and feed are built from its folder, clock and
    // store, and members are constructed in the order they are declared.
    TestWorld world;
    platform::DorvikSharedStorage storage{world.sharedFolder()};
    std::shared_ptr<CustomerDisplayLive> live = std::make_shared<CustomerDisplayLive>(storage, world.clock);
    std::shared_ptr<CustomerDisplayService> feed = std::make_shared<CustomerDisplayService>(
        storage, live, world.kv(), world.clock, std::make_shared<RecordingSession>());

    CustomerDisplayTargets screens{screen("HDMI-1", 1, true)};
    std::optional<QString> pick;  // the picker's answer by id; none: dismissed
    int picks = 0;
    bool startFails = false;
    QList<QStringList> started;
    // Filled when the launcher calls the watch seam, empty before that. Calling it plays the part
    // of a screen being plugged in or out.
    std::function<void()> notice;
    std::optional<bool> wanted;  // none: the shared file

    // The lambdas hold this and read the fields at each call, so screens, pick and startFails may
    // change after the launcher is built. wanted is looked at while the seams are made, so it
    // needs its value before that.
    CustomerDisplayWindowLauncher::Seams seams() {
        CustomerDisplayWindowLauncher::Seams s;
        s.screens = [this] { return screens; };
        s.pick = [this](CustomerDisplayTargets targets) -> QCoro::Task<std::optional<CustomerDisplayTarget>> {
            // Counted before the search, so a dismissed picker counts too. A pick that names no
            // listed screen also ends as a dismissal.
            ++picks;
            for (const auto& t : targets)
                if (pick && t.id == *pick) co_return t;
            co_return std::nullopt;
        };
        s.startProcess = [this](QStringList args) {
            // Recorded before the result is given, so a start that fails is in the list as well.
            started << args;
            return !startFails;
        };
        s.watch = [this](QObject*, std::function<void()> n) { notice = std::move(n); };
        if (wanted) s.launchOnStartup = [this] { return *wanted; };
        return s;
    }
    std::unique_ptr<CustomerDisplayWindowLauncher> make() {
        return std::make_unique<CustomerDisplayWindowLauncher>(feed, seams(), world.clock);
    }
    CustomerDisplayOpenResult open(CustomerDisplayWindowLauncher& l) { return await(l.open(Boutique{})); }
    // No value means that launching did not lead to an opening at all, which is not the same
    // answer as cancelled.
    std::optional<CustomerDisplayOpenResult> launch(CustomerDisplayWindowLauncher& l, const QString& shopId = "B1") {
        Boutique b;
        b.id = shopId;
        return await(l.openOnLaunch(b));
    }
    bool exists(const QString& file) { return storage.read(file).state == platform::SharedFileRead::State::text; }
    // Writes a heartbeat that is agoMs old by the fake clock; advancing the clock afterwards makes
    // it older still.
    void beat(qint64 agoMs) { storage.writeSync(CustomerDisplayLive::heartbeatFile, docdb::Value(world.clock.nowMs() - agoMs)); }
};

// With the primary screen alone the two ways in answer differently: launching gives no value, an
// explicit opening gives cancelled.
TEST_F(Launcher, OneScreenOffersNothingAndOpensNothing) {
    auto l = make();
    EXPECT_EQ(launch(*l), std::nullopt);
    EXPECT_FALSE(l->extraScreen());
    EXPECT_EQ(open(*l), CustomerDisplayOpenResult::cancelled);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(exists(Files::screenFile));
}

// The three openings build on each other through the files: the first is dismissed and leaves
// none, the second stores DP-2, the third finds it there.
TEST_F(Launcher, NoHeartbeatStartsAProcessOnThePickedScreen) {
    screens = {screen("HDMI-1", 1, true), screen("DP-2", 2, false)};
    auto l = make();
    EXPECT_EQ(open(*l), CustomerDisplayOpenResult::cancelled);
    EXPECT_TRUE(l->extraScreen());
    EXPECT_EQ(picks, 1) << "two screens and nothing remembered: the cashier picks";
    ASSERT_TRUE(started.isEmpty()) << "the picker was dismissed";
    EXPECT_FALSE(exists(Files::screenFile)) << "a dismissed pick publishes nothing";
    EXPECT_FALSE(exists(Files::prefFile));

    pick = "DP-2";
    EXPECT_EQ(open(*l), CustomerDisplayOpenResult::opened);
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.front(), (QStringList{"--customer-display", "--display=DP-2"}));
    EXPECT_EQ(Files::readPublication(storage)->id, "DP-2");
    EXPECT_EQ(Files::matchSavedScreen(storage, screens)->id, "DP-2") << "remembered";

    // With pick empty the picker could only lead to cancelled, so failed shows that the stored
    // screen was used and the start was tried. The count stays at 2: one dismissal and one choice.
    pick.reset();
    startFails = true;
    EXPECT_EQ(open(*l), CustomerDisplayOpenResult::failed);
    EXPECT_EQ(picks, 2) << "the remembered screen needs no picker";
}

TEST_F(Launcher, DismissedPickerIsCancelledAndWritesNeitherFile) {
    screens = {screen("HDMI-1", 1, true), screen("DP-2", 2, false), screen("DP-3", 3, false)};
    auto l = make();
    EXPECT_EQ(open(*l), CustomerDisplayOpenResult::cancelled);
    EXPECT_EQ(picks, 1);
    EXPECT_FALSE(exists(Files::screenFile));
    EXPECT_FALSE(exists(Files::prefFile));
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(Launcher, ARememberedScreenIsFoundByIdThenByName) {
    screens = {screen("HDMI-1", 1, true, "Dell"), screen("DP-5", 2, false, "Iiyama"), screen("DP-6", 3, false, "Acer")};
    // The cable moved: the id is gone, the model is the same.
    storage.writeJson(Files::prefFile, docdb::Map{{"id", "DP-2"}, {"name", " Iiyama "}});
    // DP-2 is not in the list, so the name decides: " Iiyama " matches "Iiyama" once its outer
    // spaces are ignored, which gives DP-5.
    auto l = make();
    EXPECT_EQ(open(*l), CustomerDisplayOpenResult::opened);
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(started.value(0).value(1), "--display=DP-5");

    // Here the two fields point to different screens, DP-6 by id and DP-5 by name, so the result
    // shows which one wins.
    storage.writeJson(Files::prefFile, docdb::Map{{"id", "DP-6"}, {"name", "Iiyama"}});
    EXPECT_EQ(Files::matchSavedScreen(storage, screens)->id, "DP-6") << "the id first";
    // An unknown id with a null name matches nothing, and a file holding an array instead of an
    // object is treated the same way.
    storage.writeJson(Files::prefFile, docdb::Map{{"id", "gone"}, {"name", nullptr}});
    EXPECT_EQ(Files::matchSavedScreen(storage, screens), std::nullopt);
    storage.writeSync(Files::prefFile, docdb::Value(QStringLiteral("[1]")));
    EXPECT_EQ(Files::matchSavedScreen(storage, screens), std::nullopt);
}

// The result is opened on both paths, so only the list of started processes tells them apart. A
// heartbeat 1000 ms old leads to a publication alone; one 3500 ms old leads to a process start.
TEST_F(Launcher, ARunningDisplayIsToldWhereToStandInsteadOfStartedAgain) {
    screens = {screen("HDMI-1", 1, true), screen("DP-2", 2, false)};
    pick = "DP-2";
    auto l = make();
    beat(1000);
    EXPECT_EQ(open(*l), CustomerDisplayOpenResult::opened) << "with a screen chosen";
    EXPECT_TRUE(started.isEmpty());
    const qint64 first = Files::readPublication(storage)->at;
    world.clock.advance(10);
    beat(1000);
    EXPECT_EQ(open(*l), CustomerDisplayOpenResult::opened);
    EXPECT_GT(Files::readPublication(storage)->at, first) << "each opening is a new publication";
    EXPECT_TRUE(started.isEmpty());

    beat(3500);
    EXPECT_EQ(open(*l), CustomerDisplayOpenResult::opened);
    EXPECT_EQ(started.size(), 1) << "a stale heartbeat is no running display";
    storage.writeSync(CustomerDisplayLive::heartbeatFile, docdb::Value(qint64(0)));
    EXPECT_EQ(open(*l), CustomerDisplayOpenResult::opened);
    EXPECT_EQ(started.size(), 2) << "\"0\": the display closed";
}

TEST_F(Launcher, AScreenListThatFailsLeavesNoTargetAndARunningDisplayIsAlreadyOpen) {
    screens = {screen("HDMI-1", 1, true), screen("DP-2", 2, false)};
    // calls is declared before the launcher, so it outlives the lambda that refers to it.
    auto s = seams();
    int calls = 0;
    s.screens = [&]() -> CustomerDisplayTargets {
        // Counted fine, then failing while choosing.
        if (++calls > 1) throw std::runtime_error("no screens");
        return screens;
    };
    CustomerDisplayWindowLauncher l(feed, s, world.clock);
    // With a running display and no target, open still publishes, but with an empty id, and
    // answers alreadyOpen instead of opened.
    beat(500);
    EXPECT_EQ(open(l), CustomerDisplayOpenResult::alreadyOpen);
    EXPECT_EQ(Files::readPublication(storage)->id, "");
    EXPECT_TRUE(l.extraScreen()) << "a failed count changes nothing";
}

// The widgets are counted around both paths, first a process start and then a running display, so
// a window made inside the till by either one would change the number.
TEST_F(Launcher, TheTillNeverOpensADisplayWindowOfItsOwn) {
    screens = {screen("HDMI-1", 1, true), screen("DP-2", 2, false)};
    pick = "DP-2";
    auto l = make();
    const auto before = QApplication::topLevelWidgets().size();
    EXPECT_EQ(open(*l), CustomerDisplayOpenResult::opened);
    beat(100);
    EXPECT_EQ(open(*l), CustomerDisplayOpenResult::opened);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

TEST_F(Launcher, AtLaunchOpensOnceWhenThePreferenceAndAnExtraScreenAllowIt) {
    using R = CustomerDisplayOpenResult;
    struct Case {
        CustomerDisplayTargets screens;
        std::optional<QString> file;  // none: no file
        std::optional<R> first;
    };
    const CustomerDisplayTargets two{screen("HDMI-1", 1, true), screen("DP-2", 2, false)};
    // Only the text false, once trimmed, turns the opening off; 0, no and a missing file leave it
    // on. The last case has the preference on but a single screen, so nothing opens.
    const std::vector<Case> cases{{two, std::nullopt, R::opened},     {two, " false ", std::nullopt},
                                  {two, "false\n", std::nullopt},      {two, "0", R::opened},
                                  {two, "no", R::opened},              {two, "true", R::opened},
                                  {{screen("HDMI-1", 1, true)}, "true", std::nullopt}};
    int n = 0;
    for (const Case& c : cases) {
        // A folder for each case keeps the preference and the remembered screen of one from
        // reaching the next. The service is rebuilt over it because the launcher gets its files
        // through the service.
        const platform::DorvikSharedStorage s(world.sharedFolder() + QStringLiteral("/case%1").arg(++n));
        if (c.file) s.writeSync(Files::launchOnStartupFile, docdb::Value(*c.file));
        EXPECT_EQ(Files::launchOnStartup(s), !c.file || c.file->trimmed() != "false") << c.file.value_or("none").toStdString();
        screens = c.screens;
        started.clear();
        auto f = std::make_shared<CustomerDisplayService>(s, std::make_shared<CustomerDisplayLive>(s, world.clock), world.kv(),
                                                          world.clock, std::make_shared<RecordingSession>());
        auto sm = seams();
        sm.pick = [](CustomerDisplayTargets t) -> QCoro::Task<std::optional<CustomerDisplayTarget>> { co_return t.back(); };
        CustomerDisplayWindowLauncher l(f, sm, world.clock);
        Boutique b;
        b.id = "B1";
        EXPECT_EQ(await(l.openOnLaunch(b)), c.first) << c.file.value_or("none").toStdString();
        // A different shop id shows that the limit holds for the launcher, not for each shop.
        b.id = "B2";
        EXPECT_EQ(await(l.openOnLaunch(b)), std::nullopt) << "once per run";
        EXPECT_EQ(l.launchShop()->id, "B2") << "a later call remembers its shop";
        EXPECT_EQ(started.size(), c.first ? 1 : 0);
    }
}

TEST_F(Launcher, ScreensAreCountedEveryTwoSecondsAnd400msAfterANoticeAndAReturningScreenReopens) {
    auto l = make();
    int changes = 0;
    const int id = l->onExtraScreenChanged([&] { ++changes; });
    pick = "DP-2";
    EXPECT_EQ(launch(*l, "B1"), std::nullopt) << "one screen at start";
    ASSERT_TRUE(notice);

    screens = {screen("HDMI-1", 1, true), screen("DP-2", 2, false)};
    // Only 400 ms pass in all up to the change, well short of the two-second count, so it is the
    // notice that brings it about.
    notice();
    world.clock.advance(399);
    EXPECT_FALSE(l->extraScreen()) << "not before 400 ms";
    world.clock.advance(1);
    EXPECT_TRUE(l->extraScreen());
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(started.size(), 1) << "plugged in with the preference on: opened for the last shop";

    screens = {screen("HDMI-1", 1, true)};
    // No notice is given here. One whole period plus the delay is enough for a count to come
    // round, wherever in its period the timer stands.
    world.clock.advance(CustomerDisplayWindowLauncher::kCountEveryMs + CustomerDisplayWindowLauncher::kDebounceMs);
    EXPECT_FALSE(l->extraScreen()) << "the 2-second count sees an unplugging without a notice";
    EXPECT_EQ(changes, 2);

    l->removeExtraScreenListener(id);
    // Written while the launcher is running: the preference has to be read at the plug-in, since a
    // value kept from the start would still allow the opening.
    storage.writeSync(Files::launchOnStartupFile, docdb::Value(QStringLiteral(" false ")));
    screens = {screen("HDMI-1", 1, true), screen("DP-2", 2, false)};
    notice();
    world.clock.advance(400);
    EXPECT_TRUE(l->extraScreen());
    EXPECT_EQ(changes, 2) << "a removed listener hears nothing";
    EXPECT_EQ(started.size(), 1) << "\" false \" blocks the re-opening on plug-in";
}

// Cancelled gives no value rather than an empty text, so a caller must check before showing the
// message.
TEST(CustomerDisplayOpenMessage, EachResultHasItsMessageButACancelledOne) {
    using R = CustomerDisplayOpenResult;
    EXPECT_EQ(customerDisplayOpenMessage(R::opened), "customer_display_window_launched");
    EXPECT_EQ(customerDisplayOpenMessage(R::alreadyOpen), "customer_display_already_open");
    EXPECT_EQ(customerDisplayOpenMessage(R::failed), "customer_display_window_failed");
    EXPECT_EQ(customerDisplayOpenMessage(R::cancelled), std::nullopt);
}

}  // namespace
