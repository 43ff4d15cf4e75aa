// What the DNS check keeps of a resolver's raw answer.
#include "foundation/storefront_dns_check.h"

#include <gtest/gtest.h>

TEST(StorefrontDnsCheck, ARawAnswerIsCutAfter280Characters) {
    const QString at = QString(279, 'a') + QChar(0x00e9);
    EXPECT_EQ(StorefrontDnsCheck::truncateRaw(at), at) << "280 characters stay whole";
    const QString longer = at + 'z';
    EXPECT_EQ(StorefrontDnsCheck::truncateRaw(longer), at + QString::fromUtf8("…"));
    EXPECT_EQ(StorefrontDnsCheck::truncateRaw(""), "");
}

TEST(StorefrontDnsCheck, OnlyAJsonObjectBodyIsRead) {
    EXPECT_EQ(DohDnsResolver::parseResponseBody("  {\"Status\": 0}\n"), (docdb::Map{{"Status", 0}}));
    for (const QByteArray body : {QByteArray(), QByteArray("   "), QByteArray("<html>busy</html>"), QByteArray("[1, 2]"), QByteArray("\"text\"")})
        EXPECT_FALSE(DohDnsResolver::parseResponseBody(body).has_value()) << body.toStdString();
}
