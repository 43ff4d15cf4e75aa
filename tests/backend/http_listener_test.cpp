/*
 * Drives a real HttpListener over loopback sockets with raw request bytes and checks what it
 * answers, what it refuses and when it closes a connection. SetUp() starts a listener with small
 * limits for each test, and a test that needs other limits calls start() again. The echo handler
 * answers at once and records its request in seen, while the slow and upload handlers park their
 * Respond in held until the test calls it. Time-outs follow the fake clock and pass when a test
 * advances it; socket traffic is real, so tests wait for it with spinUntil() before they check
 * counts.
 */
#include "backend/http_listener.h"

#include "clock/clock.h"
#include "raw_http_client.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using backend::HttpListener;
using backend::HttpRequest;
using backend::HttpResponse;

namespace {

class HttpListenerTest : public ::testing::Test {
protected:
    // Body limit of the upload route alone: 1 MiB, against the 4096 bytes SetUp() gives as the
    // general limit.
    static constexpr qsizetype kUploadBytes = 1024 * 1024;

    void SetUp() override {
        HttpListener::Limits limits;
        // Small enough that a few kilobytes cross a limit and four clients fill the listener.
        limits.maxHeadBytes = 1024;
        limits.maxBodyBytes = 4096;
        limits.requestTimeoutMs = 10'000;
        limits.maxConnections = 4;
        start(limits);
    }
    // Replaces any running listener and registers the routes again, since they belong to the
    // listener object. The port is picked anew too, so clients must be created after this call.
    void start(const HttpListener::Limits& limits) {
        listener = std::make_unique<HttpListener>(limits, fake);
        listener->route("POST", "/api/echo", [this](HttpRequest r, HttpListener::Respond respond) {
            // Recorded before the answer goes out, so once a client has its 200 the request
            // already counts in seen.
            seen.push_back(r);
            HttpResponse out;
            out.body = r.body;
            respond(out);
        });
        listener->route("DELETE", "/api/user/<arg>", [](HttpRequest r, HttpListener::Respond respond) {
            HttpResponse out;
            out.body = HttpListener::argumentOf("/api/user/<arg>", r.path).toUtf8();
            respond(out);
        });
        // Answers only when told: a handler still at work.
        listener->route("POST", "/api/slow", [this](HttpRequest, HttpListener::Respond respond) { held.push_back(respond); });
        listener->route("POST", "/api/upload", [this](HttpRequest, HttpListener::Respond respond) { held.push_back(respond); },
                        kUploadBytes);
        // Port 0 lets the system pick a free port, which keeps runs from colliding on a fixed one.
        port = listener->listen(QHostAddress::LocalHost, 0);
        ASSERT_NE(port, 0);
    }
    void TearDown() override {
        // Destroyed here, while fake, seen and held still exist: the listener was built on the
        // fake clock and its handlers write to the other two.
        listener.reset();
    }
    // The Content-Length is taken from the body, so the two agree. extra lands just before the
    // blank line that ends the head, so each header in it must bring its own CRLF.
    static QByteArray post(const QByteArray& path, const QByteArray& body, const QByteArray& extra = {}) {
        return "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" +
               extra + "\r\n" + body;
    }

    platform::FakeClock fake;
    std::unique_ptr<HttpListener> listener;
    std::vector<HttpRequest> seen;
    // Answers still owed by the slow and upload handlers. Calling an entry does not remove it, so
    // a test that counts entries a second time must clear the vector first.
    std::vector<HttpListener::Respond> held;
    quint16 port = 0;
};


}  // namespace

TEST_F(HttpListenerTest, DeclaredLengthOverTheLimitIsRefusedBeforeTheBodyIsRead) {
    RawHttpClient c(port);
    ASSERT_TRUE(c.connected);
    // Three hundred megabytes announced, not a byte of them sent.
    c.send("POST /api/echo HTTP/1.1\r\nHost: x\r\nContent-Length: 300000000\r\n\r\n");
    EXPECT_EQ(c.status(), 413);
    EXPECT_TRUE(c.waitClosed());
    EXPECT_TRUE(seen.empty());

    // A client that sends its oversized body anyway is cut off; what is held stays bounded.
    RawHttpClient pushy(port);
    pushy.send("POST /api/echo HTTP/1.1\r\nHost: x\r\nContent-Length: 2000000\r\n\r\n");
    const QByteArray block(64 * 1024, 'x');
    // Thirty blocks of 65,536 bytes make 1,966,080, still short of the 2,000,000 declared, so a
    // refusal here cannot have waited for the full body.
    for (int i = 0; i < 30 && !pushy.closed; ++i) {
        pushy.socket.write(block);
        // write() only queues in the socket's own buffer; waiting for it to drain pushes the bytes
        // out and gives the listener the chance to close.
        spinUntil([&] { return pushy.socket.bytesToWrite() == 0 || pushy.closed; });
    }
    EXPECT_EQ(pushy.status(), 413);
    EXPECT_TRUE(pushy.waitClosed());
    const auto& lim = listener->limits();
    // 1024 + 4096 + 4 = 5124 bytes at most, however much the client pushed.
    EXPECT_LE(listener->peakBufferedBytes(), lim.maxHeadBytes + lim.maxBodyBytes + 4);
}

TEST_F(HttpListenerTest, ChunkedBodiesAreDecodedAndCutOffAtTheLimit) {
    RawHttpClient ok(port);
    // Three chunks of 5, 1 and 5 bytes join into "hello world"; the ";ext=1" after the second size
    // must not end up in the body.
    ok.send("POST /api/echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
            "5\r\nhello\r\n1;ext=1\r\n \r\n5\r\nworld\r\n0\r\n\r\n");
    ASSERT_EQ(ok.status(), 200);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body, "hello world");

    struct Case {
        const char* name;
        QByteArray body;
        int status;
    };
    // 4097 is written in hex as 1001. Only the size line is sent, so the refusal has to come from
    // the announced size and not from data received.
    const QByteArray bigChunk = QByteArray::number(4096 + 1, 16) + "\r\n";
    QByteArray manySmall;
    // Each chunk is tiny, but 5000 of them decode to 5000 bytes, over the 4096 allowed. The limit
    // must therefore hold for the running sum, not just for one chunk.
    for (int i = 0; i < 5000; ++i) manySmall += "1\r\nx\r\n";
    const std::vector<Case> cases = {
        {"one chunk announced over the limit", bigChunk, 413},
        {"a huge size line", "ffffffffffff\r\n", 413},
        {"small chunks adding up over it", manySmall, 413},
        {"not a size", "zz\r\nab\r\n", 400},
        {"chunk without its line end", "2\r\nabcd", 400},
    };
    for (const Case& c : cases) {
        RawHttpClient client(port);
        client.send("POST /api/echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" + c.body);
        EXPECT_EQ(client.status(), c.status) << c.name;
        EXPECT_TRUE(client.waitClosed()) << c.name;
    }
    // Still only the good request from the start: none of the bad bodies reached the handler.
    EXPECT_EQ(seen.size(), 1u);
    const auto& lim = listener->limits();
    EXPECT_LE(listener->peakBufferedBytes(), 2 * (lim.maxHeadBytes + lim.maxBodyBytes) + 4);
}

TEST_F(HttpListenerTest, HalfSentAndIdleConnectionsCloseAfterTheTimeOut) {
    RawHttpClient halfSent(port);
    halfSent.send("POST /api/echo HTTP/1.1\r\nHost: x\r\nContent-Le");
    RawHttpClient bodyMissing(port);
    bodyMissing.send("POST /api/echo HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc");
    // Both connections must be accepted before the fake clock moves, or their time would be
    // counted from a later start.
    ASSERT_TRUE(spinUntil([&] { return listener->openConnections() == 2; }));

    // Trickling bytes do not buy more time: the whole request is due within the time-out.
    fake.advance(listener->limits().requestTimeoutMs - 1000);
    // Sent at 9000 of 10,000 ms. If a new byte restarted the time-out, this connection would
    // outlive the next advance.
    halfSent.send("n");
    RawHttpClient idle(port);
    idle.send(post("/api/echo", "hi"));
    ASSERT_EQ(idle.status(), 200);
    EXPECT_FALSE(halfSent.closed || bodyMissing.closed || idle.closed);
    // The clock now stands at 10,000 ms: the two unfinished requests are due, while the idle
    // connection was answered at 9000 and has used only 1000.
    fake.advance(1000);
    EXPECT_TRUE(halfSent.waitClosed());
    EXPECT_TRUE(bodyMissing.waitClosed());
    EXPECT_TRUE(spinUntil([&] { return listener->openConnections() == 1; }));
    EXPECT_FALSE(idle.closed);
    // The idle one has its time from its last answer.
    fake.advance(listener->limits().requestTimeoutMs);
    EXPECT_TRUE(idle.waitClosed());
    EXPECT_TRUE(spinUntil([&] { return listener->openConnections() == 0; }));
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(HttpListenerTest, ConnectionsAreCappedAndAWorkingHandlerIsNotTimedOut) {
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    for (int i = 0; i < listener->limits().maxConnections; ++i) {
        clients.push_back(std::make_unique<RawHttpClient>(port));
        clients.back()->send(post("/api/slow", "x"));
    }
    // Waiting for the handlers, not just the connections, makes sure that all four slots hold a
    // request at work.
    ASSERT_TRUE(spinUntil([&] { return held.size() == clients.size(); }));
    RawHttpClient extra(port);
    // The extra client has sent nothing: the 503 comes from connecting alone.
    EXPECT_EQ(extra.status(), 503);
    EXPECT_TRUE(extra.waitClosed());

    // The held requests are at work, not idle: the time-out leaves them be.
    fake.advance(listener->limits().requestTimeoutMs * 2);
    for (auto& respond : held) respond(HttpResponse{});
    for (auto& c : clients) EXPECT_EQ(c->status(), 200);
    // An answered connection stays open and keeps its slot, so one client has to leave, and the
    // listener has to notice it, before the next can get in.
    clients.front()->socket.disconnectFromHost();
    ASSERT_TRUE(spinUntil([&] { return listener->openConnections() < listener->limits().maxConnections; }));
    RawHttpClient next(port);
    next.send(post("/api/echo", "again"));
    EXPECT_EQ(next.status(), 200);
}

TEST_F(HttpListenerTest, OneAddressHoldingIdleSocketsLeavesOthersTheirTurn) {
    HttpListener::Limits limits = listener->limits();
    limits.maxConnectionsPerAddress = 3;
    start(limits);
    std::vector<std::unique_ptr<RawHttpClient>> hoard;
    for (int i = 0; i < 70; ++i) {
        hoard.push_back(std::make_unique<RawHttpClient>(port, loopback(2)));
        ASSERT_TRUE(hoard.back()->connected);
        // Past its cap, each new socket of the address pushes out its own oldest.
        if (i >= 3) {
            // Socket 3 closes socket 0, and so on until socket 69 closes socket 66, which leaves
            // 67, 68 and 69 open.
            ASSERT_TRUE(hoard[i - 3]->waitClosed()) << "socket " << i;
        }
    }
    EXPECT_EQ(listener->openConnections(loopback(2)), 3);
    RawHttpClient idle(port, loopback(3));
    // Three hoarded sockets and this one fill the four slots.
    ASSERT_TRUE(spinUntil([&] { return listener->openConnections() == limits.maxConnections; }));

    // Every slot taken now: a newcomer takes one of the address holding the most, never the
    // lone idle one of another.
    for (int i = 0; i < 5; ++i) {
        RawHttpClient till(port, loopback(4));
        till.send(post("/api/echo", "sale"));
        EXPECT_EQ(till.status(), 200) << "request " << i;
    }
    EXPECT_FALSE(idle.closed);
    EXPECT_EQ(listener->openConnections(loopback(3)), 1);
    int hoarded = 0;
    for (const auto& c : hoard) hoarded += c->closed ? 0 : 1;
    EXPECT_LE(hoarded, 3);
}

TEST_F(HttpListenerTest, LargeBodiesInFlightShareOneBoundedBudget) {
    HttpListener::Limits limits = listener->limits();
    limits.maxConnections = 70;
    limits.maxConnectionsPerAddress = 70;
    limits.maxBodyBytesInFlight = 4 * kUploadBytes;
    start(limits);

    // A declared length alone buys no memory: the buffer grows with what arrives.
    RawHttpClient trickle(port);
    trickle.send("POST /api/upload HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(kUploadBytes) +
                 "\r\n\r\n" + QByteArray(100, 'x'));
    // The head is 63 bytes long, so a peak above 100 shows that body bytes have arrived as well.
    ASSERT_TRUE(spinUntil([&] { return listener->peakBufferedBytes() > 100; }));
    EXPECT_LT(listener->heldBytes(), 16 * 1024);
    trickle.socket.abort();
    // The abandoned body must be off the books before the 64 clients start, or it would still
    // count against their budget.
    ASSERT_TRUE(spinUntil([&] { return listener->heldBytes() == 0; }));

    // 64 clients each send a whole large body to a handler that keeps them waiting.
    const QByteArray body(kUploadBytes, 'b');
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    for (int i = 0; i < 64; ++i) {
        clients.push_back(std::make_unique<RawHttpClient>(port, loopback(10 + i)));
        clients.back()->send(post("/api/upload", body));
        settleFor(5);  // the listener accepts before the next one connects
    }
    int answered = 0, refused = 0;
    ASSERT_TRUE(spinUntil([&] {
        // The predicate runs many times, so the count starts from zero on each pass; otherwise one
        // refusal would be added again and again.
        refused = 0;
        for (const auto& c : clients) refused += c->received.startsWith("HTTP/1.1 503") ? 1 : 0;
        return refused + int(held.size()) == int(clients.size());
    }));
    // Four bodies of 1 MiB fill the 4 MiB budget exactly, so the other 60 clients get a 503.
    EXPECT_EQ(int(held.size()), 4);
    for (const auto& c : clients) {
        if (c->received.startsWith("HTTP/1.1 503")) {
            EXPECT_TRUE(c->received.contains("Retry-After: 1"));
        }
    }
    // Beyond the four bodies there is room for one head per client: 4,194,304 + 64 * 1028 =
    // 4,260,096 bytes.
    EXPECT_LE(listener->peakHeldBytes(), limits.maxBodyBytesInFlight + 64 * (limits.maxHeadBytes + 4));

    // Answered, the bodies are let go and a refused client's retry goes through.
    for (auto& respond : held) respond(HttpResponse{});
    // Emptied so that a size of 1 below can only mean the retry.
    held.clear();
    for (const auto& c : clients) answered += c->status() == 200 ? 1 : 0;
    EXPECT_EQ(answered, 4);
    EXPECT_EQ(listener->heldBytes(), 0);
    RawHttpClient retry(port, loopback(9));
    retry.send(post("/api/upload", body));
    ASSERT_TRUE(spinUntil([&] { return held.size() == 1; }));
    held.front()(HttpResponse{});
    EXPECT_EQ(retry.status(), 200);
}

TEST_F(HttpListenerTest, RoutesMethodsAndPipelinedRequests) {
    struct Case {
        QByteArray request;
        int status;
        QByteArray inReply;
    };
    // The user argument comes back as "a%40b.test", still percent-encoded, and an empty argument
    // does not match the route. A query string does not hinder the match. A known path with the
    // wrong method gives 405 and names the allowed one, unlike the 404 of an unknown path.
    const std::vector<Case> cases = {
        {"GET /api/echo HTTP/1.1\r\nHost: x\r\n\r\n", 405, "Allow: POST"},
        {"PUT /api/user/a@b.test HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 405, "Allow: DELETE"},
        {"DELETE /api/user/a%40b.test HTTP/1.1\r\nHost: x\r\n\r\n", 200, "a%40b.test"},
        {"DELETE /api/user/ HTTP/1.1\r\nHost: x\r\n\r\n", 404, "not_found"},
        {"POST /api/nowhere HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 404, "not_found"},
        {"POST /api/echo?x=1 HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nok", 200, "ok"},
        {"POST /api/echo HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nok", 400, "bad_request"},
        {"POST /api/echo HTTP/1.1\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\nok", 400, "bad_request"},
        {"POST /api/echo HTTP/1.1\r\nHost: x\r\n folded\r\n\r\n", 400, "bad_request"},
        {"POST /api/echo HTTP/2.0\r\nHost: x\r\n\r\n", 400, "bad_request"},
        {"POST /api/echo HTTP/1.1\r\nX: " + QByteArray(2000, 'a') + "\r\n\r\n", 431, "headers_too_large"},
    };
    for (const Case& c : cases) {
        RawHttpClient client(port);
        client.send(c.request);
        EXPECT_EQ(client.status(), c.status) << c.request.left(40).toStdString();
        EXPECT_TRUE(client.received.contains(c.inReply)) << client.received.toStdString();
    }

    // Two requests in one write are answered in order on the same connection.
    RawHttpClient kept(port);
    kept.send(post("/api/echo", "one") + post("/api/echo", "two", "Connection: close\r\n"));
    // The second request asks for the close, so once the connection is closed both answers are in.
    ASSERT_TRUE(kept.waitClosed());
    const qsizetype first = kept.received.indexOf("one"), second = kept.received.indexOf("two");
    EXPECT_GE(first, 0);
    EXPECT_GT(second, first);
    EXPECT_EQ(kept.received.count("HTTP/1.1 200"), 2);

    // Expect: 100-continue is answered before the body is sent.
    RawHttpClient asks(port);
    asks.send("POST /api/echo HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n");
    // The interim 100 is the first status to arrive; the echo follows only after the four body
    // bytes are sent.
    EXPECT_EQ(asks.status(), 100);
    asks.send("body");
    EXPECT_TRUE(spinUntil([&] { return asks.received.endsWith("body"); }));
}
