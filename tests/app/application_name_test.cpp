// A renamed executable keeps the shop: the folders follow the application's name, not the file's.

#include "app/app_entry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

TEST(ApplicationName, TheFoldersDoNotFollowTheExecutablesName) {
    const QString before = QCoreApplication::applicationName();
    const QString organisation = QCoreApplication::organizationName();
    QCoreApplication::setApplicationName(QStringLiteral("dorvik-renamed"));  // as the file name would make it
    nameApplication();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QCoreApplication::setApplicationName(before);
    QCoreApplication::setOrganizationName(organisation);
    // The folders tills in the field already have: no organisation folder above them.
    const std::pair<QString, QStandardPaths::StandardLocation> folders[] = {
        {data, QStandardPaths::GenericDataLocation}, {config, QStandardPaths::GenericConfigLocation}};
    for (const auto& [folder, generic] : folders)
        EXPECT_EQ(folder, QDir(QStandardPaths::writableLocation(generic)).filePath(QStringLiteral("dorvik")));
}
