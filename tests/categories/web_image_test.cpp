/*
 * Checks how a web picture is searched for and downloaded, against small HTTP servers running on
 * the local machine. The download takes two clocks: the HTTP client runs on the system clock
 * because its traffic is real, while the file name and the time limit follow the world's fake
 * clock. One test covers the search address, one the accepted and refused downloads, and one a
 * server that takes the connection and stays silent.
 */
#include "categories/web_image.h"

#include "categories/categories_fixture.h"

#include "clock/clock.h"
#include "platform/http_client.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <QBuffer>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImage>
#include <QImageReader>
#include <QTcpServer>
#include <QTest>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// The outside web as the download meets it: a picture, a missing one, a page, a body past the
// limit, redirect chains of any length and, on its own port, a server that never answers.
struct WebStandIn {
    WebStandIn() {
        // Wider than the 1200 pixels a download keeps, so that narrowing can be seen.
        picture = pngBytes(1600, 800);
        server.route("/p.png", [this] { return QHttpServerResponse("image/png", picture); });
        server.route("/page.html", [] { return QHttpServerResponse("text/html", QByteArray("<html><body>pas une image</body></html>")); });
        server.route("/huge", [] { return QHttpServerResponse("image/png", QByteArray(WebImage::kMaxBytes + 1024, 'x')); });
        // The number in the path is the count of redirects still to come: /r/2 leads to /r/1, then
        // to /r/0, which answers with the picture.
        server.route("/r/<arg>", [this](int hops) {
            if (hops <= 0) return QHttpServerResponse("image/png", picture);
            QHttpServerResponse r(QHttpServerResponse::StatusCode::Found);
            r.setHeader("Location", url(QStringLiteral("/r/%1").arg(hops - 1)).toUtf8());
            return r;
        });
        // Added last because rules are tried in the order they were added; placed earlier, it
        // would answer for the picture and the page as well.
        server.route("/<arg>", [](const QString&) { return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound); });
        // Port 0 lets the system pick a free one, so parallel runs do not collide. The redirect
        // route calls url() only when a request comes in, by which time the port is known.
        port = server.listen(QHostAddress::LocalHost, 0);
        stall.listen(QHostAddress::LocalHost, 0);
        // The sockets stay children of the server, which deletes them with itself; held only shows
        // a test that a request has arrived.
        QObject::connect(&stall, &QTcpServer::newConnection, &stall, [this] {
            while (QTcpSocket* s = stall.nextPendingConnection()) held.push_back(s);  // read nothing, answer nothing
        });
    }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path); }
    QString stalled() const { return QStringLiteral("http://127.0.0.1:%1/slow.png").arg(stall.serverPort()); }

    QHttpServer server;
    QTcpServer stall;
    std::vector<QTcpSocket*> held;
    QByteArray picture;
    int port = 0;
};

}  // namespace

TEST(WebImage, TheSearchAddressCarriesTheWholeNameAndTheImageTab) {
    const auto url = WebImage::searchUrl(QStringLiteral("https://images.example.com/search"), QStringLiteral("Boissons & jus #1"));
    ASSERT_TRUE(url);
    // A bare & would end the parameter and a bare # would start the fragment, so both have to be
    // escaped for the whole name to arrive. The word PNG is added to the name.
    EXPECT_EQ(url->query(QUrl::FullyEncoded), QStringLiteral("q=Boissons%20%26%20jus%20%231%20PNG&tbm=isch"));
    EXPECT_EQ(url->host(), QStringLiteral("images.example.com"));
    // Blank pages and schemes other than http and https give no address at all.
    for (const char* page : {"", "   ", "file:///tmp/search", "javascript:alert(1)", "ftp://x/search"})
        EXPECT_FALSE(WebImage::searchUrl(QString::fromLatin1(page), QStringLiteral("Riz"))) << page;
}

TEST(WebImage, OnlyAPictureFromAWebAddressBecomesAJpegFile) {
    TestWorld world;
    platform::SystemClock httpClock;
    platform::NetworkHttpClient http{httpClock};
    WebStandIn web;
    ASSERT_GT(web.port, 0);
    const QString folder = world.folder() + QStringLiteral("/downloads");

    const std::optional<QString> file = await(WebImage::download(http, world.clock, web.url("/p.png"), folder));
    ASSERT_TRUE(file);
    // The name comes from the fake clock, which stands still here, so it can be predicted.
    EXPECT_EQ(*file, folder + QStringLiteral("/image_%1.jpg").arg(world.clock.nowMs()));
    QImageReader reader(*file);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    // 1600 by 800 shrinks by 1200/1600, so the height becomes 600.
    EXPECT_EQ(reader.size(), QSize(1200, 600)) << "narrowed to 1200 wide, proportions kept";
    EXPECT_TRUE(await(WebImage::download(http, world.clock, web.url("/r/5"), folder))) << "five redirects are followed";

    struct Case {
        const char* name;
        QString address;
    };
    // Each entry fails for its own reason, and each must end in an empty result. /r/6 is one hop
    // more than the /r/5 accepted above, which pins the limit at exactly five.
    const std::vector<Case> refused{
        {"a 404", web.url("/missing.png")},
        {"an HTML page", web.url("/page.html")},
        {"a body above 10 MB", web.url("/huge")},
        {"a sixth redirect", web.url("/r/6")},
        {"ftp", QStringLiteral("ftp://x")},
        {"a local file", QStringLiteral("file:///etc/passwd")},
        {"no address", QStringLiteral("not an address")},
    };
    for (const Case& c : refused) EXPECT_FALSE(await(WebImage::download(http, world.clock, c.address, folder))) << c.name;
}

TEST(WebImage, AStalledAnswerGivesNoneAfterFifteenSeconds) {
    TestWorld world;
    platform::SystemClock httpClock;
    platform::NetworkHttpClient http{httpClock};
    WebStandIn web;
    auto task = WebImage::download(http, world.clock, web.stalled(), world.folder());
    // The clock may move only once the request is waiting at the server; otherwise the test would
    // not show that an unanswered request is given up.
    EXPECT_TRUE(waitUntil([&] { return !web.held.empty(); }, "the held request"));
    ASSERT_FALSE(web.held.empty()) << "the request reached the stand-in";
    // The whole time limit passes in one step of the fake clock, so the test does not wait fifteen
    // real seconds.
    world.clock.advance(WebImage::kTimeoutMs);
    EXPECT_FALSE(await(std::move(task)));
}
