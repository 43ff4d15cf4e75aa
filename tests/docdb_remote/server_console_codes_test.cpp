// The shared server as its own process, without an SMS account: the verification codes it
// would send stay out of its console unless it is started as a development server.
#include "docdb/local_client.h"
#include "clock/clock.h"
#include "platform/http_client.h"
#include "support/pg_test_cluster.h"
#include "support/test_util.h"
#include "support/wait_until.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The port the server reports it bound: asking it for port 0 leaves no window in which another
// test could take a port picked beforehand.
quint16 boundPort(const QByteArray& console) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("listening on \\S+ port (\\d+)")).match(QString::fromUtf8(console));
    return m.hasMatch() ? quint16(m.captured(1).toUInt()) : 0;
}

struct SentCode {
    int status = 0;
    QByteArray console;  // the server's standard output
};

// Starts dorvik-server with the extra settings, asks a code for a number, stops it.
SentCode sendCodeThroughServer(const QTemporaryDir& dir, const docdb::store::PgSettings& pg, const QStringList& extra) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys())
        if (key.startsWith("DORVIK_")) env.remove(key);
    env.insert("DORVIK_CONFIG", dir.filePath("none.ini"));
    env.insert("DORVIK_SERVER_DATABASE", pg.conninfo);
    env.insert("DORVIK_SERVER_SCHEMA", pg.schema);
    env.insert("DORVIK_SERVER_LISTEN", "127.0.0.1");
    env.insert("DORVIK_SERVER_PORT", "0");
    env.insert("DORVIK_SERVER_FEED_PORT", "0");
    env.insert("DORVIK_SIGNIN_EMAIL_DOMAIN", "dorvik.test");
    for (const QString& setting : extra) env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    QProcess server;
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(DORVIK_SERVER_EXE), {"--data", dir.filePath("data")});
    SentCode out;
    if (!server.waitForStarted()) return out;
    // A slow machine may take a while to prepare the schema: wait for the line, not for any output.
    const bool listening = waitUntil(
        [&] {
            out.console += server.readAllStandardOutput();
            return out.console.contains("dorvik-server listening") || server.state() != QProcess::Running;
        },
        "the server's listening line", 120);
    const quint16 port = boundPort(out.console);
    if (!listening || port == 0) return out;
    platform::SystemClock httpClock;
    platform::NetworkHttpClient http{httpClock};
    platform::HttpRequest req;
    req.method = "POST";
    req.url = QUrl(QStringLiteral("http://127.0.0.1:%1/api/send-code").arg(port));
    req.headers = {{"Content-Type", "application/json"}};
    req.body = R"({"phone_number":"+224620000000"})";
    out.status = await(http.send(std::move(req))).status;
    // A console line, when there is one, is flushed before the reply: it is in the pipe by now.
    server.terminate();
    if (!server.waitForFinished(30'000)) server.kill();
    server.waitForFinished();
    out.console += server.readAllStandardOutput();
    return out;
}

}  // namespace

TEST(SharedServerConsole, CodesReachTheConsoleOnlyOnADevelopmentServer) {
    if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
    QTemporaryDir dir;
    const docdb::store::PgSettings pg = testpg::freshSchema();
    platform::SystemClock clock;
    docdb::LocalClient::openShared(pg, clock);

    const SentCode plain = sendCodeThroughServer(dir, pg, {});
    EXPECT_EQ(plain.status, 503);
    EXPECT_FALSE(plain.console.contains("+224620000000")) << plain.console.toStdString();
    ASSERT_TRUE(plain.console.contains("dorvik-server listening")) << "the server started";

    const SentCode development = sendCodeThroughServer(dir, pg, {"DORVIK_SERVER_DEVELOPMENT_CONSOLE_CODES=true"});
    EXPECT_EQ(development.status, 200);
    EXPECT_TRUE(development.console.contains("+224620000000: ")) << development.console.toStdString();
}
