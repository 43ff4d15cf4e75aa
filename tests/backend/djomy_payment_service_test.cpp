/*
 * Exercises the payment client in two ways: against a local HTTP server that plays the provider,
 * and against a scripted client that records the requests. A payment first asks for a token, then
 * sends the order with it; a status question uses the token already held, or gets one first. The
 * client keeps the token and the last payment reference between calls, so the order of calls
 * within a test matters. Refusals by the provider come back as responses, while transport failures
 * and unreadable replies throw.
 */
#include "backend/djomy_payment_service.h"
#include "backend/djomy_stand_in/djomy_stand_in.h"

#include "docdb/json.h"
#include "fake_http_client.h"
#include "support/test_world.h"
#include "test_util.h"

#include <gtest/gtest.h>

using backend::DjomyPaymentService;
using docdb::Map;

namespace {

const QString kId = QStringLiteral("client-42");
const QString kSecret = QStringLiteral("s3cr3t-value");
const QString kDomain = QStringLiteral("pay.dorvik.test");

TEST(DjomyPaymentService, SignatureAndHeaders) {
    // The message comes first and the key second. The expected text is the widely used HMAC-SHA256
    // example for this sentence and the key "key", in lower-case hex.
    EXPECT_EQ(DjomyPaymentService::signature("The quick brown fox jumps over the lazy dog", "key"),
              "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8");
    FakeHttpClient http;  // nothing is sent
    DjomyPaymentService client(kId, kSecret, kDomain, "https://api.example.test/v1", http);
    // Headers are an ordered list of pairs, so comparing the names checks their order as well as
    // their presence.
    const auto names = [](const platform::HttpHeaders& h) {
        QList<QByteArray> out;
        for (const auto& [name, value] : h) out << name;
        return out;
    };
    const platform::HttpHeaders h = client.headers();
    EXPECT_EQ(names(h), (QList<QByteArray>{"X-API-KEY", "X-PARTNER-DOMAIN", "Content-Type"}));  // no token yet
    // The value is the client id, a colon, and the id signed with the secret; the secret itself
    // does not appear in it.
    EXPECT_EQ(h[0].second, (kId + ":" + DjomyPaymentService::signature(kId, kSecret)).toUtf8());
    EXPECT_EQ(h[1].second, kDomain.toUtf8());
    EXPECT_EQ(h[2].second, "application/json");
}

TEST(DjomyPaymentService, OnlyHttpsOrThisMachine) {
    struct Case {
        QString url;
        bool safe;
    };
    const std::vector<Case> cases = {
        {"https://api.example.test", true}, {"http://127.0.0.1:8080", true}, {"http://localhost:1", true},
        {"http://[::1]:9", true},           {"http://api.example.test", false}, {"http://10.0.0.1", false},
        {"ftp://127.0.0.1", false},         {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(DjomyPaymentService::isSafeBase(c.url), c.safe) << c.url.toStdString();
}

class DjomyClientTest : public ::testing::Test {
protected:
    // The server must listen before client() asks for its address. A fatal failure in SetUp makes
    // the test framework skip the test body, so no client is pointed at a server that did not
    // start.
    void SetUp() override { ASSERT_NE(standIn.listen(), 0); }
    // Each call builds a client that holds no token yet, which lets a test decide when the first
    // authentication happens.
    DjomyPaymentService client() { return DjomyPaymentService(kId, kSecret, kDomain, standIn.host() + "/v1", world.http()); }
    TestWorld world;
    DjomyStandIn standIn{kId, kSecret, kDomain};
};

TEST_F(DjomyClientTest, CreatesAPaymentWithAFreshTokenAndFollowsIt) {
    DjomyPaymentService c = client();
    const DjomyPaymentResponse created = await(c.createPayment(15000, "Vente Chez Awa", "OM", "621234567", "M-1"));
    EXPECT_TRUE(created.success);
    EXPECT_EQ(created.transactionId, "TX-1");
    EXPECT_EQ(c.paymentReference(), "TX-1");
    EXPECT_EQ(standIn.lastPaymentBody, R"({"paymentMethod":"OM","payerIdentifier":"621234567","amount":15000,)"
                                       R"("countryCode":"GN","description":"Vente Chez Awa","merchantPaymentReference":"M-1"})");
    EXPECT_EQ(c.accessToken(), "tok-1");
    await(c.createPayment(2000, "Vente", "MOMO", "661234567", "M-2"));
    EXPECT_EQ(c.accessToken(), "tok-2");  // every payment authenticates again
    EXPECT_EQ(standIn.authCalls, 2);

    // Each status question uses up one step, in order: a word gives a status, a 503 gives an empty
    // result, and a body that is not JSON throws.
    standIn.steps = {DjomyStandIn::Step::word("PENDING"), DjomyStandIn::Step::error(503), DjomyStandIn::Step::notJson()};
    EXPECT_EQ(await(c.checkPaymentStatus("TX-2"))->status, "PENDING");
    EXPECT_EQ(standIn.lastStatusReference, "TX-2");
    EXPECT_FALSE(await(c.checkPaymentStatus("TX-2")));
    EXPECT_THROW(await(c.checkPaymentStatus("TX-2")), dorvik::Error);
    EXPECT_EQ(standIn.authCalls, 2);  // the token held is used

    // A status question without a token authenticates first.
    DjomyPaymentService fresh = client();
    standIn.steps = {DjomyStandIn::Step::word("SUCCESS")};
    EXPECT_TRUE(await(fresh.checkPaymentStatus("TX-2"))->isSuccess());
    EXPECT_EQ(standIn.authCalls, 3);
}

TEST_F(DjomyClientTest, RefusalsComeBackAsResponses) {
    standIn.refuseAuth = true;
    DjomyPaymentService c = client();
    const DjomyPaymentResponse r = await(c.createPayment(1000, "Vente", "OM", "621234567", "M-1"));
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, "Échec de l'authentification");
    EXPECT_EQ(r.error->message, "Impossible d'obtenir le token d'authentification");
    EXPECT_EQ(standIn.paymentCalls, 0);
    EXPECT_FALSE(await(c.checkPaymentStatus("TX-1")));

    // A wrong secret signs differently and is refused the same way.
    standIn.refuseAuth = false;
    DjomyPaymentService wrong(kId, "other", kDomain, standIn.host() + "/v1", world.http());
    EXPECT_EQ(await(wrong.createPayment(1000, "Vente", "OM", "621234567", "M-1")).message, "Échec de l'authentification");

    // Authentication succeeds here and the order itself is turned down, so the error carries the
    // provider's message and no payment reference is remembered.
    standIn.createStatus = 400;
    DjomyPaymentService refused = client();
    const DjomyPaymentResponse no = await(refused.createPayment(1000, "Vente", "OM", "621234567", "M-1"));
    EXPECT_FALSE(no.success);
    EXPECT_EQ(no.error->message, "Paiement refusé");
    EXPECT_FALSE(refused.paymentReference());
}

TEST(DjomyPaymentService, RemembersTheMerchantReferenceWithoutTransactionId) {
    TestWorld world;
    FakeHttpClient http;
    DjomyPaymentService c(kId, kSecret, kDomain, "https://api.example.test/v1", http);
    // Replies are handed out in the order they are scripted, so each payment needs two: one for
    // the token and one for the order.
    http.script(200, R"({"data": {"accessToken": "t"}})");
    // This reply has no transaction id, so the client falls back to the merchant reference as the
    // one to follow the payment by.
    http.script(201, R"({"data": {"merchantPaymentReference": "M-9", "status": "CREATED"}})");
    const DjomyPaymentResponse r = await(c.createPayment(1000, "Vente", "OM", "621234567", "M-9"));
    EXPECT_TRUE(r.success);
    EXPECT_EQ(c.paymentReference(), "M-9");
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(http.requests[0].url.toString(), "https://api.example.test/v1/auth");
    EXPECT_TRUE(http.requests[0].body.isEmpty());
    // Authorization is added after the fixed headers, which is why looking at the last one is
    // enough here and in the check for its absence below.
    EXPECT_EQ(http.requests[1].headers.back().first, "Authorization");
    EXPECT_EQ(http.requests[1].headers.back().second, "Bearer t");

    // 200 on "/auth" without a token: the payment goes out with no Authorization header.
    http.script(200, R"({"data": {}})");
    http.script(401, R"({"message": "no token"})");
    EXPECT_EQ(await(c.createPayment(1000, "Vente", "OM", "621234567", "M-10")).message, "no token");
    // The client still held "t" from the first payment. Its absence shows that an authentication
    // without a token does not let the earlier one be used again.
    EXPECT_NE(http.requests.back().headers.back().first, "Authorization");

    // The failure strikes the token request, the first of the two. Unlike an HTTP refusal it
    // reaches the caller as an exception.
    http.scriptFailure(platform::HttpError::network);
    EXPECT_THROW(await(c.createPayment(1000, "Vente", "OM", "621234567", "M-11")), dorvik::Error);
}

}  // namespace
