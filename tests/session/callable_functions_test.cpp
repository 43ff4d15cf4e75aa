/*
 * Runs the callable-function client against scripted HTTP answers: first the request it posts,
 * then how it reads a result, a named error and a failed transport. The base URL is shared state,
 * set for the test and cleared at its end.
 */
#include "session/api_service.h"
#include "session/callable_functions.h"
#include "support/fake_http_client.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

using docdb::Map;

TEST(CallableFunctions, PostsTheRequestWithTheCallersTokenAndReadsTheAnswer) {
    TestWorld world;
    FakeHttpClient http;
    ApiService::setBaseUrl("http://127.0.0.1:9/api/");
    ApiCallableFunctions callable(http, []() -> QCoro::Task<QString> { co_return QStringLiteral("caller-token"); });
    // The answer is scripted before the call that will consume it.
    http.script(200, R"({"result": {"jobId": "j1"}})");
    EXPECT_EQ(await(callable.call("startProductAiAssist", Map{{"productName", "Savon"}})), (Map{{"jobId", "j1"}}));
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].url.path(), "/api/callable/startProductAiAssist");
    EXPECT_TRUE(http.requests[0].body.contains(R"("data")"));
    bool bearer = false;
    for (const auto& [k, v] : http.requests[0].headers) bearer |= k == "Authorization" && v == "Bearer caller-token";
    EXPECT_TRUE(bearer);

    http.script(200, R"({"result": "done"})");
    // A result that is not a map reads as an empty map and is no error.
    EXPECT_TRUE(await(callable.call("x", {})).isEmpty());
    // A body with an error object becomes a CallableError that keeps its code, message and
    // details; the plain-text 502 below becomes a CallableTransportError instead.
    http.script(404, R"({"error": {"code": "not-found", "message": "unknown function", "details": {"name": "x"}}})");
    try {
        await(callable.call("x", {}));
        ADD_FAILURE() << "no error";
    } catch (const CallableError& e) {
        EXPECT_EQ(e.code(), "not-found");
        EXPECT_EQ(e.message(), "unknown function");
        EXPECT_TRUE(e.details().isMap());
    }
    http.script(502, "Bad Gateway");
    EXPECT_THROW(await(callable.call("x", {})), CallableTransportError);
    ApiService::setBaseUrl(QString());
}
