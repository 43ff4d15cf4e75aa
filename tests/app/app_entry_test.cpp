/*
 * Runs the application's entry point as the customer display and checks that values of the
 * embedded profile reach the services' settings. The environment has to be in place before the
 * settings load, and is put back only after the windows and then the services are gone.
 */
#include "app/app_entry.h"
#include "app/app_services.h"
#include "platform/deployment_settings.h"
#include "support/test_util.h"
#include "support/wait_until.h"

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
    // The control: loaded without the profile, this setting is empty, so the value found later
    // does not come from the defaults.
    DeploymentSettings plain;
    plain.load();
    ASSERT_TRUE(plain.value(Setting::storagePublicBase).isEmpty());

    auto services = std::make_unique<AppServices>(embeddedProfile());
    await(dorvikMain(*services, {QStringLiteral("--customer-display")}));
    EXPECT_EQ(services->settings().value(Setting::storagePublicBase), QStringLiteral("dorvik-storage://local/"));
    EXPECT_EQ(services->settings().value(Setting::signInEmailDomain), QStringLiteral("comptes.dorvik.local"));

    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    // The display window goes on a later turn; it holds the services' clock until then.
    settlePosted();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    services.reset();
    qunsetenv("DORVIK_SHARED_FOLDER");
    // A null array means the variable was not set at all, so it is unset again rather than left
    // empty.
    if (config.isNull()) qunsetenv("DORVIK_CONFIG");
    else qputenv("DORVIK_CONFIG", config);
}
