/*
 * Builds connection limits from deployment settings and checks that a usable number replaces the
 * default, an empty value keeps it, and a bad value throws an error naming its setting.
 */
#include "backend/connection_limits.h"

#include "platform/deployment_settings.h"
#include "platform/server_deployment_settings.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

namespace S = platform::Setting;

TEST(ConnectionLimits, DeploymentSettingsTuneTheLimitsAndBadValuesAreRefusedByName) {
    TestWorld world;
    world.setSetting(S::serverMaxConnectionsPerAddress, QStringLiteral("8"));
    // The blanks around the number are part of the case: they must not make it a bad value.
    world.setSetting(S::serverFeedHelloTimeoutMs, QStringLiteral(" 2000 "));
    world.setSetting(S::serverMaxConnections, QString());  // empty: the default
    const auto limits = backend::ConnectionLimits::fromSettings(world.settings());
    EXPECT_EQ(limits.http.maxConnectionsPerAddress, 8);
    EXPECT_EQ(limits.feed.helloTimeoutMs, 2000);
    // Compared with a default-constructed object, so the test holds when the default changes.
    EXPECT_EQ(limits.http.maxConnections, backend::ConnectionLimits{}.http.maxConnections);

    // The last value is numeric but exceeds 2,147,483,647, the largest 32-bit signed integer.
    for (const QString& bad : {QStringLiteral("0"), QStringLiteral("-3"), QStringLiteral("many"), QStringLiteral("99999999999")}) {
        world.setSetting(S::serverFeedMaxDevicesPerAddress, bad);
        try {
            backend::ConnectionLimits::fromSettings(world.settings());
            ADD_FAILURE() << "accepted " << bad.toStdString();
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString(e.what()).contains(S::serverFeedMaxDevicesPerAddress)) << e.what();
        }
    }
}
