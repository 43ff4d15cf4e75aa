// The bounded read of an outside address: only http(s), within its bounds, the body of a 200
// and nothing else.
#include "foundation/web_fetch.h"

#include "support/fake_http_client.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

TEST(WebFetch, OnlyA200OfAWebAddressGivesItsBodyWithinTheBounds) {
    FakeHttpClient http;
    http.script(200, "contenu");
    // The address has a space at each end and is still fetched.
    EXPECT_EQ(await(WebFetch::get(http, " https://docs.example.com/a.pdf ")), QByteArray("contenu"));
    ASSERT_EQ(http.requests.size(), 1u);
    const platform::HttpRequest& sent = http.requests.front();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.maxRedirects, WebFetch::kMaxRedirects);
    EXPECT_EQ(sent.timeoutMs, WebFetch::kTimeoutMs);
    EXPECT_EQ(sent.maxBodyBytes, WebFetch::kMaxBytes);

    // Four answers are queued, and the loop below uses them in this order, one fetch each. A 200
    // with an empty body counts as no result, just like the 404 and the two failures.
    http.script(404, "absent");
    http.script(200, "");
    http.scriptFailure(platform::HttpError::timeout);
    http.scriptFailure(platform::HttpError::network);
    for (const char* what : {"a 404", "an empty body", "a late answer", "no answer"})
        EXPECT_FALSE(await(WebFetch::get(http, "http://docs.example.com/b.pdf"))) << what;
    for (const char* refused : {"file:///etc/passwd", "ftp://docs.example.com/a", "javascript:alert(1)", "", "docs.example.com/a"})
        EXPECT_FALSE(await(WebFetch::get(http, QString::fromLatin1(refused)))) << refused;
    // One request from the first fetch plus four from the failing ones make five, so the five
    // refused addresses were turned away before the client was asked.
    EXPECT_EQ(http.requests.size(), 5u) << "a refused address sends nothing";
}
