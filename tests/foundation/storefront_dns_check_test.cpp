// What the DNS check keeps of a resolver's raw answer.
#include "foundation/storefront_dns_check.h"

#include "support/fake_http_client.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

TEST(StorefrontDnsCheck, ARawAnswerIsCutAfter280Characters) {
    // The limit counts characters, not bytes: the closing é takes two bytes in UTF-8, yet the text
    // still fits.
    const QString at = QString(279, 'a') + QChar(0x00e9);
    EXPECT_EQ(StorefrontDnsCheck::truncateRaw(at), at) << "280 characters stay whole";
    const QString longer = at + 'z';
    // The ellipsis comes on top of the 280 characters kept, so a cut text is 281 long.
    EXPECT_EQ(StorefrontDnsCheck::truncateRaw(longer), at + QString::fromUtf8("…"));
    EXPECT_EQ(StorefrontDnsCheck::truncateRaw(""), "");
}

TEST(StorefrontDnsCheck, OnlyAJsonObjectBodyIsRead) {
    EXPECT_EQ(DohDnsResolver::parseResponseBody("  {\"Status\": 0}\n"), (docdb::Map{{"Status", 0}}));
    // The array and the quoted text are valid JSON, but only an object is accepted; the rest gives
    // no value rather than an empty map.
    for (const QByteArray body : {QByteArray(), QByteArray("   "), QByteArray("<html>busy</html>"), QByteArray("[1, 2]"), QByteArray("\"text\"")})
        EXPECT_FALSE(DohDnsResolver::parseResponseBody(body).has_value()) << body.toStdString();
}

TEST(StorefrontDnsCheck, TheResolverAsksByNameAndTypeAndReadsTheAnswersData) {
    FakeHttpClient http;
    DohDnsResolver dns(http, "https://dns.example.test/resolve");
    http.script(200, R"({"Status": 0, "Answer": [{"data": "\"dorvik-verify=abc\""}, {"type": 16}, {"data": 7}]})");
    // The quotes inside a TXT value are kept, the entry without data is skipped, and the number 7
    // comes back as text.
    EXPECT_EQ(await(dns.resolve("_dorvik-verify.shop.test", "TXT")), (QStringList{"\"dorvik-verify=abc\"", "7"}));
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].url.toString(), "https://dns.example.test/resolve?name=_dorvik-verify.shop.test&type=TXT");
    // The body holds a usable address, which shows that the status alone is enough to discard it.
    http.script(503, R"({"Answer": [{"data": "1.2.3.4"}]})");
    EXPECT_TRUE(await(dns.resolve("shop.test", "A")).isEmpty()) << "a failing resolver answers nothing";

    // Answers in clear only from this machine; none from an address that is no resolver.
    for (const char* url : {"http://dns.example.test/resolve", "", "ftp://dns.example.test/resolve"})
        EXPECT_TRUE(await(DohDnsResolver(http, url).resolve("shop.test", "A")).isEmpty()) << url;
    EXPECT_EQ(http.requests.size(), 2u) << "nothing sent";
    http.script(200, R"({"Answer": [{"data": "203.0.113.7"}]})");
    // Plain http is accepted here because the host is the loopback address.
    EXPECT_EQ(await(DohDnsResolver(http, "http://127.0.0.1:8053/resolve").resolve("shop.test", "A")), QStringList{"203.0.113.7"});
}
