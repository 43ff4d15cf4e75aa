#include "app/app_entry.h"
#include "platform/deployment_settings.h"
#include "support/test_util.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using platform::DeploymentSettings;
namespace Setting = platform::Setting;

TEST(AppEntry, TheCustomerDisplayProcessReadsTheDeploymentProfile) {
    const QByteArray config = qgetenv("DORVIK_CONFIG");
    qputenv("DORVIK_CONFIG", "/nonexistent/dorvik.ini");
    // The display beats into the shared folder: this test's own.
    QTemporaryDir shared;
    qputenv("DORVIK_SHARED_FOLDER", shared.path().toUtf8());
    DeploymentSettings::setProfile(QString());
    ASSERT_TRUE(DeploymentSettings::instance().value(Setting::storagePublicBase).isEmpty());

    await(dorvikMain({QStringLiteral("--customer-display")}));
    EXPECT_EQ(DeploymentSettings::instance().value(Setting::storagePublicBase), QStringLiteral("dorvik-storage://local/"));
    EXPECT_EQ(DeploymentSettings::instance().value(Setting::signInEmailDomain), QStringLiteral("comptes.dorvik.local"));

    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    DeploymentSettings::setProfile(QString());
    qunsetenv("DORVIK_SHARED_FOLDER");
    if (config.isNull()) qunsetenv("DORVIK_CONFIG");
    else qputenv("DORVIK_CONFIG", config);
}
