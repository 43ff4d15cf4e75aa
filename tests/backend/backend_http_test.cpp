/*
 * Talks to the back end through a raw socket client and checks statuses and headers as they
 * arrive. Raw requests make it possible to declare a body that is never sent or to use a method
 * the route does not take.
 */
#include "backend_fixture.h"
#include "raw_http_client.h"

#include <QUrl>

TEST_F(BackendTest, Http_BodyLimitAndMethodsAnsweredBeforeAnyHandler) {
    const quint16 port = quint16(QUrl(server->apiBaseUrl()).port());
    struct Case {
        const char* name;
        QByteArray request;
        int status;
        QByteArray inReply;
    };
    const std::vector<Case> cases = {
        // Refused on its declared length: none of the 300 MB is ever sent.
        {"huge declared body", "POST /api/send-code HTTP/1.1\r\nHost: x\r\nContent-Length: 300000000\r\n\r\n", 413,
         "body_too_large"},
        {"wrong method on a known route", "GET /api/send-code HTTP/1.1\r\nHost: x\r\n\r\n", 405, "Allow: POST"},
        {"wrong method on the user route", "GET /api/user/1@x.test HTTP/1.1\r\nHost: x\r\n\r\n", 405, "Allow: DELETE"},
        {"unknown route", "POST /api/nowhere HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 404, "not_found"},
    };
    for (const Case& c : cases) {
        RawHttpClient client(port);
        ASSERT_TRUE(client.connected) << c.name;
        client.send(c.request);
        EXPECT_EQ(client.status(), c.status) << c.name;
        EXPECT_TRUE(client.received.contains(c.inReply)) << c.name << ": " << client.received.toStdString();
    }
    // A handled send-code would have printed its code to the console, so an empty console shows
    // that no code was issued.
    EXPECT_TRUE(console.isEmpty());
}

TEST_F(BackendTest, Http_LimitRepliesCarryRetryAfter) {
    // This first code starts the waiting time for the number. The test does not move the fake
    // clock afterwards, so the second request can expect exactly 30 seconds in Retry-After.
    ASSERT_EQ(sendCode("+224620000000").status, 200);
    const quint16 port = quint16(QUrl(server->apiBaseUrl()).port());
    RawHttpClient client(port);
    const QByteArray body = R"({"phone_number":"+224620000000"})";
    client.send("POST /api/send-code HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(client.status(), 429);
    EXPECT_TRUE(client.received.contains("Retry-After: 30\r\n")) << client.received.toStdString();
}
