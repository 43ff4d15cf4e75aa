// The devices' live feed against one client that opens sockets and never says hello.
#include "backend_fixture.h"
#include "docdb/value_codec.h"
#include "raw_websocket_client.h"

#include <memory>
#include <vector>

using namespace docdb;


// Drives the live feed over raw WebSocket clients on loopback, some of which send a hello carrying
// a token while others stay silent after connecting. The fixture starts the server and encodes one
// hello for a single user; greeted() then tells from a socket's received messages whether the feed
// accepted it. One test checks the limits on socket counts, the other the hello deadline on the
// fake clock.
class DocumentFeedTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        startServer(nullptr, true);
        user = makeUser("a@dorvik.test", "secret-a", "A");
        hello = codec::encodeWire(Value(Map{{"token", tokenFor(user)}, {"after", qint64(-1)}}));
    }
    static bool greeted(const RawWebSocket& ws) {
        // Scans every message, so the greeting counts wherever it arrived among them.
        for (const QByteArray& m : ws.messages()) {
            const Value v = codec::decodeWire(m);
            if (v.isMap() && v.toMap().value("hello") == Value(true)) return true;
        }
        return false;
    }

    platform::AuthUser user;
    QByteArray hello;
    const backend::FeedLimits limits;
};

TEST_F(DocumentFeedTest, SilentSocketsOfOneAddressLeaveEveryOtherDeviceItsFeed) {
    // More silent sockets than the feed has room for, all from one address.
    constexpr int kSilent = 520;
    ASSERT_GT(kSilent, limits.maxDevices);
    std::vector<std::unique_ptr<RawWebSocket>> silent;
    for (int i = 0; i < kSilent; ++i) {
        silent.push_back(std::make_unique<RawWebSocket>(server->feedPort(), loopback(2)));
        // The result is ignored because a refused silent socket is no failure here.
        silent.back()->upgraded();
    }
    std::vector<std::unique_ptr<RawWebSocket>> devices;
    for (int i = 0; i < 50; ++i) {
        // Addresses 10 to 59 never coincide with the silent sockets' 2, so the per-address limit
        // cannot count them together.
        devices.push_back(std::make_unique<RawWebSocket>(server->feedPort(), loopback(10 + i)));
        ASSERT_TRUE(devices.back()->upgraded()) << "device " << i;
        devices.back()->sendBinary(hello);
    }
    int fed = 0;
    spinUntil([&] {
        // Each poll recounts from zero; otherwise a greeted device would be added again.
        fed = 0;
        for (const auto& d : devices) fed += greeted(*d) ? 1 : 0;
        return fed == int(devices.size());
    });
    EXPECT_EQ(fed, 50);
    int stillOpen = 0;
    for (const auto& s : silent) stillOpen += s->http.closed ? 0 : 1;
    EXPECT_LE(stillOpen, limits.maxDevicesPerAddress);
}

TEST_F(DocumentFeedTest, ASocketThatSaysNoHelloIsClosedAtTheDeadline) {
    RawWebSocket silent(server->feedPort(), loopback(2));
    RawWebSocket device(server->feedPort(), loopback(3));
    ASSERT_TRUE(silent.upgraded());
    ASSERT_TRUE(device.upgraded());
    device.sendBinary(hello);
    // The device must be greeted before the clock moves, or its own hello could miss the deadline.
    ASSERT_TRUE(spinUntil([&] { return greeted(device); }));

    EXPECT_LE(limits.helloTimeoutMs, 5'000) << "a hello is due within a few seconds";
    fake.advance(limits.helloTimeoutMs - 100);
    settleFor(50);
    EXPECT_FALSE(silent.http.closed);
    // The two advances, timeout minus 100 and then 100, land exactly on the deadline.
    fake.advance(100);
    EXPECT_TRUE(silent.http.waitClosed());
    EXPECT_FALSE(device.http.closed) << "a device that said hello stays";
}
