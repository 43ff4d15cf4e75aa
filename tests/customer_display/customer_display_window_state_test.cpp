/*
 * Runs the display window's logic without a window: the seams note each placement and each show or
 * hide in lists that the tests compare. The window state, the live feed and the publishing helper
 * share one storage folder and one test clock, so a published screen or a written snapshot takes
 * effect at the next poll, called directly or reached by advancing the clock. A test calls start
 * first, and reports where the window stands with placedOn before it reports a change of screens.
 * The last test leaves the window state unstarted and feeds the live object through a channel.
 */
#include "customer_display/customer_display_window_state.h"

#include "customer_display/customer_display_live.h"
#include "customer_display/customer_display_screen_files.h"
#include "customer_display/customer_display_snapshot_keys.h"
#include "customer_display/secondary_display.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

namespace Files = CustomerDisplayScreenFiles;

namespace {

class DisplayWindow : public ::testing::Test {
protected:
    TestWorld world;
    platform::DorvikSharedStorage storage{world.sharedFolder()};
    CustomerDisplayLive live{storage, world.clock};
    QList<std::optional<QString>> placed;
    QList<bool> shown;
    // Declared last because it uses the storage, the live feed and both lists. Members are
    // destroyed in reverse order, so the lists outlive the callbacks that write to them.
    CustomerDisplayWindowState state{storage, live, world.clock,
                                     CustomerDisplayWindowState::Seams{[this](std::optional<QString> id) { placed << id; },
                                                                       [this](bool on) { shown << on; }}};

    // Reads the file itself rather than asking the live object. Text that is not a number also
    // gives 0.
    qint64 heartbeat() { return storage.read(CustomerDisplayLive::heartbeatFile).text.toLongLong(); }
    void publish(const QString& id) {
        // A later time is what makes a repeated id count as a new publication.
        world.clock.advance(1);
        Files::publishScreen(storage, id, world.clock.nowMs());
    }
};

TEST_F(DisplayWindow, BeatsEverySecondFollowsTheLiveFileAndSaysZeroWhenItStops) {
    // Published before start and with the same id, so start has to take it as already applied.
    Files::publishScreen(storage, "DP-2", world.clock.nowMs());
    state.start(QString("DP-2"), false);
    EXPECT_EQ(heartbeat(), world.clock.nowMs()) << "at start";
    EXPECT_TRUE(placed.isEmpty()) << "the publication it was started for is where it stands";
    world.clock.advance(1000);
    EXPECT_EQ(heartbeat(), world.clock.nowMs());
    EXPECT_TRUE(live.heartbeatIsFresh());

    CustomerDisplaySnapshot s = CustomerDisplaySnapshot::idle(world.clock.nowMs());
    s.mode = CustomerDisplayModes::cart;
    s.items = {CustomerDisplayLine{"Riz", 1, 100, 100, std::nullopt}};
    storage.writeJson(CustomerDisplaySnapshotKeys::file, s.toJson());
    world.clock.advance(CustomerDisplayWindowState::kPollMs);
    EXPECT_TRUE(live.current().isCart()) << "within one poll";

    state.stop();
    EXPECT_EQ(heartbeat(), 0);
    EXPECT_FALSE(live.heartbeatIsFresh());
    world.clock.advance(2000);
    EXPECT_EQ(heartbeat(), 0) << "no beat after the stop";
}

TEST_F(DisplayWindow, MovesToAnotherPublishedScreenOnly) {
    state.start(QString("DP-2"), false);
    publish("DP-2");
    // The id equals the one given to start, so the newer publication alone causes no move while
    // the window is visible.
    state.poll();
    EXPECT_TRUE(placed.isEmpty()) << "the same screen again does not move it";
    publish("DP-3");
    state.poll();
    EXPECT_EQ(placed, (QList<std::optional<QString>>{QString("DP-3")}));
    EXPECT_EQ(state.lastAppliedScreen(), "DP-3");
    publish("");
    state.poll();
    EXPECT_EQ(placed.size(), 1) << "an empty id moves nothing";
}

TEST_F(DisplayWindow, HidesWhenItsScreenIsUnpluggedAndShowsAtTheNextPublication) {
    state.start(QString("DP-2"), false);
    state.placedOn("DP-2");
    const CustomerDisplayTarget main{"HDMI-1", 1, true, std::nullopt, 1280, 800};
    const CustomerDisplayTarget other{"DP-2", 2, false, std::nullopt, 1920, 1080};
    state.screensChanged({main, other});
    EXPECT_TRUE(shown.isEmpty());
    state.screensChanged({main});
    EXPECT_EQ(shown, QList<bool>{false});
    EXPECT_TRUE(state.hidden());
    // Several beat periods pass, so a heartbeat that stopped on hiding would have gone stale.
    world.clock.advance(3000);
    EXPECT_TRUE(live.heartbeatIsFresh()) << "hidden, it still beats";
    state.poll();
    EXPECT_EQ(shown.size(), 1) << "nothing new published";
    publish("DP-2");
    state.poll();
    EXPECT_EQ(shown, (QList<bool>{false, true})) << "the same id, a new publication";
    // Coming back places the window again even though the id never changed.
    EXPECT_EQ(placed, (QList<std::optional<QString>>{QString("DP-2")})) << "back on its screen";
    EXPECT_FALSE(state.hidden());
}

TEST_F(DisplayWindow, ADisplayOnTheOnlyScreenStaysWhenAnotherGoes) {
    state.start(std::nullopt, false);
    state.placedOn("");  // the centred window of a single screen
    // The window was placed on an empty id, so no named screen can be missing from this list.
    state.screensChanged({CustomerDisplayTarget{"HDMI-1", 1, true, std::nullopt, 1280, 800}});
    EXPECT_TRUE(shown.isEmpty());
}

// Keeps the handler so that the test can play the sending side, and notes the names of invoked
// methods without their arguments.
struct FakeChannel : SecondaryDisplayChannel {
    Handler handler;
    QStringList invoked;
    void setHandler(Handler h) override { handler = std::move(h); }
    void invoke(const QString& method, const docdb::Value&) override { invoked << method; }
};

TEST_F(DisplayWindow, TheMobileFormTakesSnapshotsFromItsChannel) {
    // Lives outside the inner block so that its handler can still be examined after the display is
    // destroyed.
    FakeChannel channel;
    {
        SecondaryDisplay display(channel, live);
        EXPECT_EQ(channel.invoked, QStringList{"SecondaryDisplayReady"});
        ASSERT_TRUE(channel.handler);
        // The method name is arbitrary, as the handler goes by the argument, which may be JSON
        // text or a map.
        channel.handler("any", docdb::Value(QStringLiteral(R"({"mode":"thank_you","total":5})")));
        EXPECT_TRUE(live.current().isThankYou());
        channel.handler("any", docdb::Value(QStringLiteral("not json")));
        // A map without any entry leaves the thank-you state in place, just like text that cannot
        // be parsed.
        channel.handler("any", docdb::Value(docdb::Map{}));
        EXPECT_TRUE(live.current().isThankYou()) << "unreadable data is ignored";
        channel.handler("any", docdb::Value(docdb::Map{{"mode", "idle"}}));
        EXPECT_EQ(live.current().mode, "idle");
    }
    EXPECT_FALSE(channel.handler) << "removed with the display";
}

}  // namespace
