/*
 * Checks what a document request does when its id token must be renewed first. Each test signs in
 * through the auth service against a loopback HTTP server, then moves a fake clock an hour on so
 * that the token is due. Requests run as detached coroutines that record their end in a shared
 * outcome, while the test turns the event loop until it appears. Deadlines follow the fake clock
 * but sockets need the event loop, so a test has to advance one and wait on the other.
 */
#include "clock/clock.h"
#include "docdb/remote/remote_transport.h"
#include "docdb/value_codec.h"
#include "platform/http_client.h"
#include "platform/remote_auth_service.h"
#include "support/test_util.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace docdb;

namespace {

// The sign-in routes and the document API of a shared server on loopback, as a stand-in that
// counts token posts and, frozen, reads requests and never answers them.
class ServerStandIn {
public:
    ServerStandIn() {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { read(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system pick a free port, so apiBase() and root() give a usable address
        // once this call has been made.
        server_.listen(QHostAddress::LocalHost, 0);
    }
    QString apiBase() const { return QStringLiteral("http://127.0.0.1:%1/api/").arg(server_.serverPort()); }
    QUrl root() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort())); }

    bool frozen = false;
    int tokenPosts = 0;
    // Answers what came while frozen, as a server that comes back does.
    void thaw() {
        // The flag drops first and the exchange empties held_ before the loop, so no held request
        // is answered twice. A socket deleted in the meantime reads as null through its QPointer
        // and is skipped.
        frozen = false;
        for (const auto& [s, path] : std::exchange(held_, {}))
            if (s) answer(s, path);
    }

private:
    // Bytes collect per socket because a request may come in pieces, or several in one read. With
    // 100 bytes before the blank line and a Content-Length of 20, a request is complete at 124
    // bytes; with fewer the method returns until the next readyRead, and what lies beyond stays
    // for the next turn of the loop.
    void read(QTcpSocket* s) {
        QByteArray& buffer = buffers_[s];
        buffer += s->readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0) return;
            const QByteArray head = buffer.left(end);
            qsizetype length = 0;
            for (const QByteArray& line : head.split('\n'))
                if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
            if (buffer.size() < end + 4 + length) return;
            const QByteArray path = head.split(' ').value(1);
            buffer.remove(0, end + 4 + length);
            // Counted before the frozen check, so a test can see a token post that has no answer
            // yet.
            if (path == "/api/auth/token") ++tokenPosts;
            if (frozen) held_.emplace_back(s, path);
            else answer(s, path);
        }
    }
    void answer(QPointer<QTcpSocket> s, const QByteArray& path) {
        QByteArray body;
        QByteArray type = "application/json";
        if (path.startsWith("/api/auth/")) {
            const QJsonObject tokens{{"uid", "u1"},
                                     {"email", "caisse@dorvik.test"},
                                     {"id_token", QStringLiteral("id-%1").arg(++issued_)},
                                     {"refresh_token", "refresh-1"},
                                     {"expires_in", 3600}};
            body = QJsonDocument(tokens).toJson(QJsonDocument::Compact);
        } else {
            Map m;
            m.insert(QStringLiteral("version"), Value(qint64(1)));
            body = codec::encodeWire(Value(std::move(m)));
            type = "application/octet-stream";
        }
        s->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                 "\r\n\r\n" + body);
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    std::vector<std::pair<QPointer<QTcpSocket>, QByteArray>> held_;
    int issued_ = 0;
};

class TokenDeadlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        platform::RemoteAuthService::Options o;
        o.folder = dir.path();
        o.apiBase = stand.apiBase();
        auth = std::make_unique<platform::RemoteAuthService>(o, http, fake);
        await(auth->signIn(QStringLiteral("caisse@dorvik.test"), QStringLiteral("secret-1")));
        transport = std::make_unique<remote::HttpTransport>(
            stand.root(), remote::HttpTransport::TokenSource([this] { return auth->idToken(); }), fake);
        // The sign-in's id token is past its renewal time: the next request asks for one.
        fake.advance(3600 * 1000);
        // Zeroed after the sign-in so that the tests count renewals alone.
        stand.tokenPosts = 0;
    }

    // A request left running, with what became of it.
    struct Outcome {
        bool done = false;
        QString code;
    };
    // The coroutine holds its own copy of out, which keeps the outcome alive after start() lets
    // the task go. An Error leaves its code and still reaches done, so an empty code means success
    // once done is set.
    QCoro::Task<void> get(std::shared_ptr<Outcome> out, int timeoutMs) {
        Map body;
        body.insert(QStringLiteral("path"), Value(QStringLiteral("boutiques/b1")));
        try {
            auto call = transport->call(QStringLiteral("get"), std::move(body), timeoutMs);
            co_await call;
        } catch (const dorvik::Error& e) {
            out->code = e.code();
        }
        out->done = true;
    }
    std::shared_ptr<Outcome> start(int timeoutMs = 5'000) {
        auto out = std::make_shared<Outcome>();
        auto task = get(out, timeoutMs);
        (void)task;
        return out;
    }

    // Each member is declared after what it uses and so destroyed before it: http takes the clock,
    // auth takes http, and the transport's token source reads auth.
    platform::FakeClock fake;
    platform::NetworkHttpClient http{fake};
    QTemporaryDir dir;
    ServerStandIn stand;
    std::unique_ptr<platform::RemoteAuthService> auth;
    std::unique_ptr<remote::HttpTransport> transport;
};

TEST_F(TokenDeadlineTest, ManyRequestsTogetherAndInTurnPostForOneToken) {
    std::vector<std::shared_ptr<Outcome>> together;
    // All five start before the event loop turns, so they meet the same overdue token together;
    // the eight that follow run one at a time.
    for (int i = 0; i < 5; ++i) together.push_back(start());
    ASSERT_TRUE(waitUntil([&] { return std::all_of(together.begin(), together.end(), [](auto& o) { return o->done; }); }, "the five requests"));
    for (int i = 0; i < 8; ++i) {
        auto one = start();
        ASSERT_TRUE(waitUntil([&] { return one->done; }, "the request"));
        EXPECT_EQ(one->code, QString()) << "request " << i;
    }
    for (const auto& o : together) EXPECT_EQ(o->code, QString());
    EXPECT_EQ(stand.tokenPosts, 1);
}

TEST_F(TokenDeadlineTest, AFrozenServerCostsARequestItsOwnDeadlineTokenIncluded) {
    stand.frozen = true;
    auto frozen = start(2'000);
    ASSERT_TRUE(waitUntil([&] { return stand.tokenPosts == 1; }, "the token post"));
    // At 1,999 of its 2,000 ms the request must still be pending, and processEvents() gives a
    // timeout that fired too early the chance to show. One more millisecond ends it, though the
    // token post is still unanswered.
    fake.advance(1'999);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frozen->done);
    fake.advance(1);
    ASSERT_TRUE(waitUntil([&] { return frozen->done; }, "the frozen request's end")) << "the token's own 20 s held the request";
    EXPECT_EQ(frozen->code, QString(Code::Unavailable));

    // The server comes back: the late token is kept, and the next request is served with it.
    stand.thaw();
    auto after = start();
    ASSERT_TRUE(waitUntil([&] { return after->done; }, "the request after the thaw"));
    EXPECT_EQ(after->code, QString());
    // Still one post: the reply released by thaw() supplied the token, so the second request
    // renewed nothing.
    EXPECT_EQ(stand.tokenPosts, 1);
}

}  // namespace
