/*
 * Sends real requests over loopback to a small server inside the test and checks what went out and
 * what came back. Server and client share the test's thread, so the server answers only while a
 * test waits in await or until and events are handled. Real time is used where a reply or a
 * network error ends the call, and a fake clock where the time limit does, so no test sits through
 * a real timeout.
 */
#include "clock/clock.h"
#include "platform/http_client.h"
#include "support/fake_http_client.h"
#include "support/test_util.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// A loopback stand-in for an outside service: keeps the raw request it got and answers it with
// one fixed reply, or never answers.
class StandIn {
public:
    explicit StandIn(QByteArray reply = {}) : reply_(std::move(reply)) {
        // Port 0 lets the system pick a free one, which url() then reads back, so several servers
        // can live side by side.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                // The socket is also the context object, so the handler goes away with it and
                // cannot run on a deleted socket.
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request may arrive in several pieces, so the bytes are gathered and judged
                    // again on each arrival. The buffer is shared by all connections and never
                    // cleared, so one StandIn serves one request.
                    received += s->readAll();
                    const qsizetype end = received.indexOf("\r\n\r\n");
                    if (end < 0 || reply_.isEmpty()) return;
                    const int length = contentLength(received.left(end));
                    // The 4 stands for the blank line's "\r\n\r\n". With that line at byte 100 and
                    // a body of 13 bytes, the reply waits until 117 bytes are in, so received
                    // holds the whole body when the client gets its answer.
                    if (received.size() < end + 4 + length) return;
                    s->write(reply_);
                    // Closes only after the reply's pending bytes have been written.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QUrl url(const QString& path = QStringLiteral("/x")) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    QByteArray received;

private:
    // Header names ignore case, hence the lowered comparison. The name and its colon take 15
    // characters, and trimming removes the "\r" left by the split. A request without the header
    // counts as having no body.
    static int contentLength(const QByteArray& head) {
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:")) return line.mid(15).trimmed().toInt();
        return 0;
    }
    QTcpServer server_;
    QByteArray reply_;
};

template <typename F>
::testing::AssertionResult until(F cond) {
    return waitUntil(cond, "the reply");
}

// The extra headers must each end in "\r\n", as they are put in as they are. The length is taken
// from the body, so the two cannot disagree.
QByteArray reply(int status, const QByteArray& body, const QByteArray& extra = {}) {
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n" + extra + "Connection: close\r\n\r\n" + body;
}

}  // namespace

TEST(NetworkHttpClient, PassesStatusHeadersAndBodyThroughBothWays) {
    platform::SystemClock clock;
    platform::NetworkHttpClient http(clock);
    // An error status is still a reply: 404 and 503 must arrive with error none and their body
    // intact.
    for (int status : {200, 404, 503}) {
        StandIn server(reply(status, "{\"a\":1}", "X-Trace: t1\r\n"));
        platform::HttpRequest req;
        req.method = "POST";
        req.url = server.url(QStringLiteral("/api/send"));
        req.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer tok"}};
        req.body = "{\"to\":\"+224\"}";
        const platform::HttpResponse res = await(http.send(req));
        EXPECT_EQ(res.error, platform::HttpError::none) << status;
        EXPECT_EQ(res.status, status);
        EXPECT_EQ(res.body, "{\"a\":1}");
        // Sent as X-Trace and asked for in lower case, so the lookup has to ignore case.
        EXPECT_EQ(res.header("x-trace"), "t1");
        EXPECT_TRUE(server.received.startsWith("POST /api/send HTTP/1.1\r\n")) << server.received.constData();
        EXPECT_TRUE(server.received.contains("Authorization: Bearer tok\r\n"));
        EXPECT_TRUE(server.received.endsWith("\r\n\r\n{\"to\":\"+224\"}"));
    }
    StandIn head(reply(204, ""));
    platform::HttpRequest req;
    req.method = "HEAD";
    req.url = head.url();
    const platform::HttpResponse res = await(http.send(req));
    EXPECT_EQ(res.status, 204);
    EXPECT_TRUE(head.received.startsWith("HEAD /x HTTP/1.1\r\n"));
}

TEST(NetworkHttpClient, GivesUpWhenTheTimeLimitRunsOut) {
    platform::FakeClock clock;
    platform::NetworkHttpClient http(clock);
    StandIn silent;  // takes the request, never answers
    platform::HttpRequest req;
    req.url = silent.url();
    req.timeoutMs = 4000;
    auto task = http.send(req);
    // Waits until the request has reached the server, so the time limit is tested on a call that
    // is truly waiting for a reply.
    ASSERT_TRUE(until([&] { return silent.received.contains("\r\n\r\n"); }));
    // One millisecond short of the 4000 limit the call must still be open, and the next one ends
    // it.
    clock.advance(3999);
    EXPECT_FALSE(task.isReady());
    clock.advance(1);
    const platform::HttpResponse res = await(std::move(task));
    EXPECT_EQ(res.error, platform::HttpError::timeout);
    EXPECT_EQ(res.status, 0);
    // A timer left behind would fire later for a call that is already over.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(NetworkHttpClient, SaysWhyNoReplyCame) {
    platform::SystemClock clock;
    platform::NetworkHttpClient http(clock);
    // The system hands out a free port and the server is closed at the end of the block, so the
    // connection in the first case is refused at once.
    quint16 port;
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        port = closed.serverPort();
    }
    struct Case {
        QUrl url;
        platform::HttpError expected;
    } cases[] = {
        {QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), platform::HttpError::network},
        {QUrl(), platform::HttpError::invalidRequest},
        {QUrl(QStringLiteral("/relative")), platform::HttpError::invalidRequest},
    };
    for (const Case& c : cases) {
        platform::HttpRequest req;
        req.url = c.url;
        const platform::HttpResponse res = await(http.send(req));
        EXPECT_EQ(res.error, c.expected) << c.url.toString().toStdString();
        EXPECT_FALSE(res.errorText.isEmpty());
        // Status 0 marks that no reply came, so callers should look at error before status.
        EXPECT_EQ(res.status, 0);
    }
}
