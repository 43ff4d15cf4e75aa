/*
 * Checks how ApiService sends a form to the back end and turns the reply into a callback or a
 * readable message. Most tests that send something start an HTTP server on loopback, point the
 * service's base URL at it and program the status and body it should answer with. The service
 * reports its progress to a recording feedback object, so the order of wait, close and error can
 * be compared as a list. The base URL and the locale are shared by the process, so whoever changes
 * them has to restore them at the end.
 */
#include "session/api_service.h"

#include "clock/clock.h"
#include "docdb/json.h"
#include "foundation/app_translations.h"
#include "platform/http_client.h"
#include "test_util.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QTcpServer>

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// The network itself, on the system's clock, for the stand-ins on loopback.
struct Network {
    // Declared before the client, which is constructed with it: members are initialised in
    // declaration order.
    platform::SystemClock clock;
    platform::NetworkHttpClient http{clock};
};

// Keeps the calls in the order they come in, so that a test can see the wait indicator closed
// before an error appears.
struct ApiRecordingFeedback : ApiFeedback {
    QStringList calls;
    QString message, title;
    void showWait() override { calls << "wait"; }
    void closeWait() override { calls << "close"; }
    void showError(const QString& m, const QString& t) override {
        calls << "error";
        message = m;
        title = t;
    }
};

// A local stand-in of the back end answering every POST with a programmed status and body.
class StandIn {
public:
    StandIn() {
        // Status, body and type are read when a request arrives and not when the route is set up,
        // so a test can change them between two calls on the same server.
        auto answer = [this](const QString& path, const QHttpServerRequest& req) {
            lastPath = path;
            lastBody = req.body();
            lastAuth = req.value("Authorization");
            return QHttpServerResponse(contentType, body, QHttpServerResponse::StatusCode(status));
        };
        server.route("/api/<arg>", answer);
        // A route argument stands for one path segment, so "user/logout" does not match the route
        // above. This one puts the "user/" back, so lastPath holds the path as the caller wrote
        // it.
        server.route("/api/user/<arg>", [answer](const QString& path, const QHttpServerRequest& req) {
            return answer(QStringLiteral("user/") + path, req);
        });
        // Port 0 lets the system pick a free port, so test runs side by side do not collide.
        port = server.listen(QHostAddress::LocalHost, 0);
        ApiService::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(port));
    }
    // The base URL is static and would otherwise point later tests at a server that is gone.
    ~StandIn() { ApiService::setBaseUrl({}); }
    QHttpServer server;
    int port = 0;
    int status = 200;
    QByteArray body = "{}";
    QByteArray contentType = "application/json";
    QString lastPath;
    QByteArray lastBody, lastAuth;
};

}  // namespace

TEST(ApiService, UrlSeamCollapsesDoubledSlash) {
    ApiService::setBaseUrl("https://x.example/api/");
    // The base ends in a slash and this path begins with one; simply joined they would give
    // "api//send-code".
    EXPECT_EQ(ApiService::urlFor("/send-code"), "https://x.example/api/send-code");
    EXPECT_EQ(ApiService::urlFor("send-code"), "https://x.example/api/send-code");
    ApiService::setBaseUrl({});
}

TEST(ApiService, FriendlyErrorTable) {
    struct Case {
        const char* json;
        QString expected;
    };
    const QString notFound = tr("error_account_not_found_phone");
    const QString inUse = tr("error_email_already_in_use");
    const QString badCode = tr("error_invalid_phone_code");
    const QString resetFailed = tr("error_password_reset_failed");
    // A known error code wins, in upper or lower case. With an unknown code the message is looked
    // at: a recognised sentence becomes a translated text, another is shown as it stands, and an
    // empty or absent one gives the fallback.
    const std::vector<Case> cases = {
        {R"({"error":"PHONE_ALREADY_TAKEN"})", inUse},
        {R"({"error":"account_not_found"})", notFound},
        {R"({"error":"weird","message":"Aucun compte pour ce numéro"})", notFound},
        {R"({"message":"The password confirmation does not match."})", "The password confirmation does not match."},
        {R"({"message":"Invalid verification code"})", badCode},
        {R"("  \"Quoted\" text ")", "Quoted text"},
        {R"({"message":"Unable to reset the password"})", resetFailed},
        {R"({"message":""})", resetFailed},
        {"null", resetFailed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApiService::friendlyApiError(docdb::json::read(QByteArray(c.json))), c.expected) << c.json;
    // The fallback names the action that failed.
    EXPECT_EQ(ApiService::friendlyApiError(Value(), "error_unknown"), tr("error_unknown"));
}

TEST(ApiService, SubmitFormShowsServerReasonOnlyFor400_401_422_429AndAMissingSmsAccount) {
    StandIn standIn;
    struct Case {
        int status;
        QByteArray body;
        QString expected;
    };
    // The 500 carries a code the table above knows and still gets the general text, because its
    // status is not one whose reason is shown. Of the two 503 replies the one naming
    // sms_not_configured gets through. A retry_after of 90 seconds is rounded up to 2 minutes.
    const std::vector<Case> cases = {
        {500, R"({"error":"phone_already_taken"})", tr("error_unknown")},
        {422, R"({"message":"The password confirmation does not match."})", "The password confirmation does not match."},
        {400, "", tr("error_unknown")},
        {401, R"({"error":"x","message":"aucun compte"})", tr("error_account_not_found_phone")},
        {429, R"({"error":"too_many_requests","retry_after":90})", trParams("error_too_many_requests", {{"minutes", "2"}})},
        {503, R"({"error":"sms_not_configured","message":"x"})", tr("error_sms_not_configured")},
        {503, R"({"error":"unavailable"})", tr("error_unknown")},
    };
    for (const auto& c : cases) {
        standIn.status = c.status;
        standIn.body = c.body;
        ApiRecordingFeedback fb;
        bool called = false;
        Network net;
        ApiService api(net.http);
        await(api.submitForm(Map{{"phone_number", "+224620000001"}}, "send-code", [&](const Value&) { called = true; }, fb,
                             "error_unknown"));
        EXPECT_FALSE(called) << c.status;
        // The wait indicator closes before the error shows, so the two are not on screen together.
        EXPECT_EQ(fb.calls, QStringList({"wait", "close", "error"})) << c.status;
        EXPECT_EQ(fb.message, c.expected) << c.status;
        EXPECT_EQ(fb.title, tr("error"));
    }
}

TEST(ApiService, LimitRepliesSayHowLongToWaitInBothLanguages) {
    struct Case {
        const char* json;
        const char* fr;
        const char* en;
    };
    // Seconds become whole minutes, rounded up: 30 gives 1 and 3600 gives 60. Without a
    // retry_after the text still says 1 minute.
    const std::vector<Case> cases = {
        {R"({"error":"too_many_requests","retry_after":30})", "Trop de demandes de code. Réessayez dans 1 min.",
         "Too many code requests. Try again in 1 min."},
        {R"({"error":"phone_locked","retry_after":3600,"message":"x"})",
         "Trop de codes erronés pour ce numéro. Réessayez dans 60 min.",
         "Too many wrong codes for this number. Try again in 60 min."},
        {R"({"error":"TOO_MANY_REQUESTS"})", "Trop de demandes de code. Réessayez dans 1 min.",
         "Too many code requests. Try again in 1 min."},
    };
    for (const Case& c : cases) {
        // The text is translated at the moment of the call, so the same reply is converted once
        // under each locale.
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        EXPECT_EQ(ApiService::friendlyApiError(docdb::json::read(QByteArray(c.json))), QString::fromUtf8(c.fr)) << c.json;
        AppTranslations::setLocale(AppTranslations::englishLocale);
        EXPECT_EQ(ApiService::friendlyApiError(docdb::json::read(QByteArray(c.json))), QString::fromUtf8(c.en)) << c.json;
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

TEST(ApiService, SubmitFormSuccessRunsActionWithBodyAndSkipsEmptyReplies) {
    StandIn standIn;
    standIn.body = R"({"user":{"phone_number":"+224620000001"}})";
    ApiRecordingFeedback fb;
    Value got;
    Network net;
    ApiService api(net.http);
    await(api.submitForm(Map{{"phone_number", "+224620000001"}}, "/send-code", [&](const Value& v) { got = v; }, fb));
    EXPECT_EQ(standIn.lastPath, "send-code");
    EXPECT_EQ(docdb::json::read(standIn.lastBody).toMap().value("phone_number").toString(), "+224620000001");
    EXPECT_EQ(got.toMap().value("user").toMap().value("phone_number").toString(), "+224620000001");
    EXPECT_EQ(fb.calls, QStringList({"wait", "close"}));

    // An empty body with status 200 is no error, but there is nothing to hand on: the action is
    // skipped and the wait indicator is still closed.
    standIn.body = "";
    bool called = false;
    ApiRecordingFeedback fb2;
    await(api.submitForm(Map{}, "send-code", [&](const Value&) { called = true; }, fb2));
    EXPECT_FALSE(called);
    EXPECT_EQ(fb2.calls, QStringList({"wait", "close"}));
}

TEST(ApiService, NoServerMeansNoReplyAndTheActionsFallback) {
    // Listening and closing again yields a port number that was free a moment ago, so the request
    // meets a refused connection and not some running service.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int deadPort = probe.serverPort();
    probe.close();
    ApiService::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(deadPort));
    ApiRecordingFeedback fb;
    Network net;
    ApiService api(net.http);
    // No fallback key is passed, so the default one applies, the password reset text. The empty
    // action does no harm because without a reply it is not reached.
    await(api.submitForm(Map{}, "user/reset-password", {}, fb));
    EXPECT_EQ(fb.message, tr("error_password_reset_failed"));
    ApiService::setBaseUrl({});
}

TEST(ApiService, BearerTokenTravelsInAuthorizationHeader) {
    StandIn standIn;
    Network net;
    ApiService api(net.http);
    await(api.post("user/logout", Map{{"user", "u1"}, {"status", false}}, "tok123"));
    // The caller passes the bare token; post adds the "Bearer " prefix.
    EXPECT_EQ(standIn.lastAuth, "Bearer tok123");
}
