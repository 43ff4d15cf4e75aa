// The shared server over TLS, with a certificate made for the test: the API and the live
// feed take only encrypted connections and present that certificate.
#include "backend/backend_server.h"
#include "backend_fixture.h"
#include "docdb/value_codec.h"
#include "raw_http_client.h"

#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStandardPaths>
#include <QWebSocket>

using namespace docdb;

// Starts a back-end server on a certificate that openssl has just written to a temporary folder,
// then connects clients to it with and without TLS. SetUp creates the files, loads them into the
// server and keeps the certificate, which trusting() gives to the clients that should get through.
// Connections are asynchronous: signal handlers set flags, and spinUntil() waits for success or
// failure, so a refused connection can end the wait too. The last test needs no connection and
// calls loadTls() directly with bad files.
class TlsTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A skip in SetUp also keeps the test body from running, so a machine without openssl or
        // Qt TLS reports a skip and not a failure.
        if (QStandardPaths::findExecutable("openssl").isEmpty()) GTEST_SKIP() << "openssl is not installed";
        if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "Qt has no TLS backend here";
        certFile = dir.filePath("server.pem");
        keyFile = dir.filePath("server.key");
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                                  "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", keyFile, "-out", certFile});
        ASSERT_TRUE(openssl.waitForFinished(60000));
        ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
        // value(0) gives a null certificate when the file yields none, instead of reading past an
        // empty list; the next line catches that.
        certificate = QSslCertificate::fromPath(certFile).value(0);
        ASSERT_FALSE(certificate.isNull());

        backend::BackendDeps deps;

        deps.clock = &world.clock;
        deps.dataFolder = world.folder();
        deps.settings = &world.settings();
        deps.db = db;
        deps.auth = admin;
        deps.console = [this](const QString& line) { console << line; };
        deps.documentFeed = true;
        deps.tls = std::make_shared<const QSslConfiguration>(backend::BackendServer::loadTls(certFile, keyFile));
        tlsServer = std::make_unique<backend::BackendServer>(deps);
        // The port is known only once listen() returns, and 0 counts as a failure to listen.
        port = tlsServer->listen();
        ASSERT_NE(port, 0);
        user = makeUser("a@dorvik.test", "secret-a", "A");
    }

    // Setting the list replaces the default authorities, so the test certificate is the only one
    // trusted. Being self-signed, it serves as its own authority.
    QSslConfiguration trusting() const {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.setCaCertificates({certificate});
        return c;
    }

    // The folder is deleted with this object. The server is declared after it and so is destroyed
    // first, while its files still exist.
    QTemporaryDir dir;
    QString certFile, keyFile;
    QSslCertificate certificate;
    std::unique_ptr<backend::BackendServer> tlsServer;
    quint16 port = 0;
    platform::AuthUser user;
};

TEST_F(TlsTest, TheApiAnswersOnlyOverTlsWithItsCertificate) {
    EXPECT_TRUE(tlsServer->apiBaseUrl().startsWith(QStringLiteral("https://127.0.0.1:%1/").arg(port)));

    QSslSocket client;
    client.setSslConfiguration(trusting());
    QByteArray received;
    bool encrypted = false, failed = false;
    QObject::connect(&client, &QSslSocket::encrypted, [&] { encrypted = true; });
    QObject::connect(&client, &QSslSocket::sslErrors, [&] { failed = true; });
    QObject::connect(&client, &QSslSocket::readyRead, [&] { received += client.readAll(); });
    client.connectToHostEncrypted("127.0.0.1", port);
    ASSERT_TRUE(spinUntil([&] { return encrypted || failed; }));
    ASSERT_TRUE(encrypted);
    EXPECT_EQ(client.peerCertificate(), certificate);
    // The request carries no token, so 401 is the expected answer. It is enough to show that the
    // API itself replied through the encrypted connection.
    client.write("POST /db/get HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
    ASSERT_TRUE(spinUntil([&] { return received.contains("\r\n\r\n"); }));
    EXPECT_TRUE(received.startsWith("HTTP/1.1 401")) << received.left(40).toStdString();

    // A client that does not trust the certificate does not get through the handshake.
    QSslSocket stranger;
    // This socket keeps the default configuration, which does not know the self-signed
    // certificate. Nothing calls ignoreSslErrors(), so Qt gives up the connection after reporting
    // the errors.
    bool refused = false, through = false;
    QObject::connect(&stranger, &QSslSocket::sslErrors, [&] { refused = true; });
    QObject::connect(&stranger, &QSslSocket::encrypted, [&] { through = true; });
    stranger.connectToHostEncrypted("127.0.0.1", port);
    ASSERT_TRUE(spinUntil([&] { return refused || through; }));
    EXPECT_TRUE(refused);
    EXPECT_FALSE(through);

    // Plain HTTP gets no answer.
    ::RawHttpClient plain(port);
    plain.send("POST /db/get HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
    plain.waitClosed();
    // The check allows for an empty reply or a few TLS bytes; what must not come back is an HTTP
    // response.
    EXPECT_FALSE(plain.received.startsWith("HTTP/1.1")) << plain.received.left(40).toStdString();
}

TEST_F(TlsTest, TheLiveFeedIsASecureWebSocket) {
    QWebSocket device;
    device.setSslConfiguration(trusting());
    Map answer;
    bool connected = false, closed = false;
    QObject::connect(&device, &QWebSocket::connected, [&] { connected = true; });
    QObject::connect(&device, &QWebSocket::disconnected, [&] { closed = true; });
    QObject::connect(&device, &QWebSocket::binaryMessageReceived, [&](const QByteArray& m) {
        // Only a map counts as the answer. Any other message leaves it empty and the wait below
        // goes on.
        const Value v = codec::decodeWire(m);
        if (v.isMap()) answer = v.toMap();
    });
    device.open(QUrl(QStringLiteral("wss://127.0.0.1:%1/db/feed").arg(tlsServer->feedPort())));
    ASSERT_TRUE(spinUntil([&] { return connected || closed; }));
    ASSERT_TRUE(connected);
    // The device says who it is after connecting, in its first message. The token is signed by
    // this server's own issuer.
    device.sendBinaryMessage(codec::encodeWire(Value(Map{{"token", tlsServer->tokenIssuer()->sign(user)}, {"after", qint64(-1)}})));
    ASSERT_TRUE(spinUntil([&] { return !answer.isEmpty() || closed; }));
    EXPECT_EQ(answer.value("hello"), Value(true));

    // The same port without TLS does not upgrade.
    QWebSocket plain;
    bool plainConnected = false, plainClosed = false;
    QObject::connect(&plain, &QWebSocket::connected, [&] { plainConnected = true; });
    QObject::connect(&plain, &QWebSocket::disconnected, [&] { plainClosed = true; });
    plain.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/db/feed").arg(tlsServer->feedPort())));
    // The result of the wait is not checked: running out of time is as good as a close here, as
    // long as the socket never connected.
    spinUntil([&] { return plainConnected || plainClosed; });
    EXPECT_FALSE(plainConnected);
}

TEST_F(TlsTest, UnusableCertificateOrKeyFilesAreRefusedNamingThem) {
    QFile junk(dir.filePath("junk.pem"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a certificate");
    // Closing writes the buffered text to disk before loadTls() reads the file.
    junk.close();
    // Each pair has one bad half: a missing certificate, a junk certificate, a junk key, and a
    // valid certificate file given where the key belongs.
    for (const auto& [cert, key] : std::vector<std::pair<QString, QString>>{
             {dir.filePath("absent.pem"), keyFile}, {junk.fileName(), keyFile}, {certFile, junk.fileName()}, {certFile, certFile}}) {
        try {
            backend::BackendServer::loadTls(cert, key);
            ADD_FAILURE() << "accepted " << cert.toStdString() << " " << key.toStdString();
        } catch (const std::runtime_error& e) {
            // The message must name the file at fault, which is the key when the certificate is
            // the good one. So {certFile, junk.pem} expects "junk.pem", and {absent.pem, keyFile}
            // expects "absent.pem".
            EXPECT_TRUE(QString(e.what()).contains(QFileInfo(cert == certFile ? key : cert).fileName())) << e.what();
        }
    }
}
