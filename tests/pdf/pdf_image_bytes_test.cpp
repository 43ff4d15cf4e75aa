/*
 * Checks how an image value, whether a data URL, Base64 text, raw bytes, a list of numbers or a
 * web address, is turned into PNG bytes. prepare() gives the PNG or nothing, and loadLogo()
 * replaces nothing with the fallback logo. Downloads go to ImageHost, a small server on the
 * loopback that lives in the same event loop as the test, so it answers only while events are
 * processed. The download timeout follows the clock of TestWorld, which the test moves by hand.
 */
#include "pdf/pdf_image_bytes.h"
#include "clock/clock.h"
#include "platform/http_client.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// A single flat colour is enough, because the tests compare sizes and signatures, not pixels.
QByteArray encoded(int w, int h, const char* format) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(20, 120, 200));
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return out;
}

// With no image the result is the default QSize, -1 by -1, which equals none of the expected
// sizes. The signature check shows that JPEG input also leaves as PNG.
QSize pngSize(const std::optional<QByteArray>& png) {
    if (!png) return {};
    EXPECT_TRUE(png->startsWith("\x89PNG"));
    return QImage::fromData(*png).size();
}

// A loopback stand-in for an image host: answers every request with one reply, or never.
class ImageHost {
public:
    explicit ImageHost(QByteArray reply) : reply_(std::move(reply)) {
        // Port 0 lets the system pick a free port, which url() reads back afterwards.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                ++connections;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    request += s->readAll();
                    // A request can arrive in pieces, so nothing is sent before the blank line
                    // that ends its headers. An empty reply_ makes a host that accepts and then
                    // stays silent.
                    if (!request.contains("\r\n\r\n") || reply_.isEmpty()) return;
                    s->write(reply_);
                    // Closes once the written bytes are out, so the reply is not cut short.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/logo.png").arg(server_.serverPort()); }
    QByteArray request;
    int connections = 0;

private:
    QTcpServer server_;
    QByteArray reply_;
};

QByteArray httpReply(int status, const QByteArray& body) {
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

template <typename F>
::testing::AssertionResult until(F cond) {
    return waitUntil(cond, "the image bytes");
}

class PdfImageBytesTest : public ::testing::Test {
protected:
    TestWorld world;
    // Must stay declared before http, which is built from it: members are constructed in order of
    // declaration.
    platform::SystemClock httpClock;
    platform::NetworkHttpClient http{httpClock};
    std::optional<QByteArray> prepared(PdfImageBytes::ImageValue v) {
        return await(PdfImageBytes::prepare(http, std::move(v)));
    }
};

}  // namespace

TEST_F(PdfImageBytesTest, DataUrlAndBareBase64GiveSameSizePngs) {
    const QByteArray png = encoded(120, 80, "PNG");
    const QByteArray jpeg = encoded(300, 200, "JPEG");
    const QString dataUrl = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    EXPECT_EQ(pngSize(prepared(docdb::Value(dataUrl))), QSize(120, 80));
    EXPECT_EQ(pngSize(prepared(docdb::Value(QString::fromLatin1(jpeg.toBase64())))), QSize(300, 200));
    EXPECT_EQ(pngSize(prepared(docdb::Value(jpeg))), QSize(300, 200));  // stored bytes
    QList<int> typed;
    // The first PNG byte is 137 and becomes 393, whose low 8 bits are 137 again. The cast to uchar
    // keeps bytes above 127 from turning negative first.
    for (char c : png) typed << int(uchar(c)) + 256;  // only the low 8 bits count
    EXPECT_EQ(pngSize(prepared(typed)), QSize(120, 80));
}

TEST_F(PdfImageBytesTest, LargeImagesAreRescaledTo512Wide) {
    // 300 by 1000 is narrower than 512 and still becomes 512 wide; its height is 1000 * 512 / 300
    // = 1706.7, rounded to 1707. For 513 by 10 the height of 9.98 rounds back to 10.
    const std::pair<QSize, QSize> cases[] = {
        {{2000, 1000}, {512, 256}}, {{300, 1000}, {512, 1707}}, {{512, 512}, {512, 512}}, {{513, 10}, {512, 10}}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(pngSize(PdfImageBytes::sanitize(encoded(in.width(), in.height(), "PNG"))), out) << in.width();
}

TEST_F(PdfImageBytesTest, ValuesThatAreNoImageGiveNoneAndTheLogoFallsBack) {
    QByteArray pdf("%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF");
    const PdfImageBytes::ImageValue none[] = {
        std::monostate{},
        docdb::Value(),
        QByteArray(),
        QList<int>{},
        docdb::Value(QStringLiteral("   ")),
        docdb::Value(QStringLiteral("%%% not base64 %%%")),
        docdb::Value(docdb::Array{docdb::Value(137), docdb::Value(80), docdb::Value(78)}),  // read from the database
        docdb::Value(pdf),
        docdb::Value(QStringLiteral("HTTPS://example.invalid/logo.png")),  // upper case: Base64, and not that
    };
    for (const auto& v : none) EXPECT_FALSE(prepared(v).has_value());
    // "nope" is well-formed Base64, so decoding succeeds and it is the decoded bytes that turn out
    // to be no image.
    const QByteArray logo = await(PdfImageBytes::loadLogo(http, docdb::Value(QStringLiteral("nope"))));
    EXPECT_EQ(logo, PdfImageBytes::fallbackLogo());
    EXPECT_EQ(QImage::fromData(logo).size(), QSize(256, 256));
}

TEST_F(PdfImageBytesTest, WebAddressesAreFetchedWithBlanksBeforeThem) {
    ImageHost host(httpReply(200, encoded(64, 32, "PNG")));
    EXPECT_TRUE(PdfImageBytes::isHttpUrl(QStringLiteral("  https://x")));
    EXPECT_FALSE(PdfImageBytes::isHttpUrl(QStringLiteral("Http://x")));
    EXPECT_EQ(pngSize(prepared(docdb::Value(QStringLiteral("  ") + host.url()))), QSize(64, 32));
    // The path arrives intact, so the blanks were removed from the address before the request and
    // did not end up in it.
    EXPECT_TRUE(host.request.startsWith("GET /logo.png"));
}

TEST_F(PdfImageBytesTest, NotFoundEmptyAndSlowAnswersGiveTheFallbackLogo) {
    // The 404 carries a perfectly good PNG, so it is the status that rejects it; the 200 is
    // rejected for its empty body.
    for (const QByteArray& reply : {httpReply(404, encoded(10, 10, "PNG")), httpReply(200, QByteArray())}) {
        ImageHost host(reply);
        EXPECT_EQ(await(PdfImageBytes::loadLogo(http, docdb::Value(host.url()))), PdfImageBytes::fallbackLogo());
    }
    ImageHost silent{QByteArray()};
    auto loading = PdfImageBytes::loadLogo(http, docdb::Value(silent.url()));
    // The clock may move only once the request has reached the host; otherwise the time could pass
    // before the download is under way.
    ASSERT_TRUE(until([&] { return !silent.request.isEmpty(); }));
    // One millisecond short of the limit the download must still be waiting; the next advance(1)
    // completes the limit exactly.
    world.clock.advance(PdfImageBytes::kDownloadTimeoutMs - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(loading.isReady());
    world.clock.advance(1);
    EXPECT_EQ(await(std::move(loading)), PdfImageBytes::fallbackLogo());
}

TEST_F(PdfImageBytesTest, AnswerLargerThanTheLimitIsDropped) {
    // One byte over the limit. download() is called directly, without the image check, so the size
    // alone can be the reason for dropping the answer.
    ImageHost host(httpReply(200, QByteArray(PdfImageBytes::kMaxDownloadBytes + 1, 'x')));
    EXPECT_FALSE(await(PdfImageBytes::download(http, host.url())).has_value());
}
