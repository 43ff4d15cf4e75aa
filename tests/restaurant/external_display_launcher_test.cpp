// The kitchen companion is started only from where the deployment or the system installed it.
#include "restaurant/external_display_launcher.h"
#include "support/test_util.h"
#include "support/wait_until.h"

#include <QDir>
#include <functional>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The stand-in copied to path, executable by its owner alone.
void install(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(QStringLiteral(DORVIK_KITCHEN_COMPANION_EXE), path));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

::testing::AssertionResult startedIn(const QString& folder) {
    const QString mark = folder + "/started";
    ::testing::AssertionResult started = waitUntil([&] { return QFile::exists(mark); }, "the companion's start mark");
    if (started) QTest::qWait(100);  // its few lines written
    return started;
}

// Nothing started there within ms: a short settle, then a look for the mark.
bool nothingStartedIn(const QString& folder, int ms) {
    settleFor(ms);
    return !QFile::exists(folder + "/started");
}

class CompanionLaunch : public ::testing::Test {
protected:
    QTemporaryDir dir;  // 0700: writable by its owner only
    const QString bin = dir.path() + "/bin";
};

}  // namespace

TEST_F(CompanionLaunch, AConfiguredProgramThatPassesTheChecksStartsInItsFolderWithNoArgument) {
    install(bin + "/cuisine");
    const ExternalDisplayLauncher launcher(bin + "/cuisine", {});
    EXPECT_TRUE(await(launcher.openCuisine()));
    ASSERT_TRUE(startedIn(bin));
    QFile mark(bin + "/started");
    ASSERT_TRUE(mark.open(QIODevice::ReadOnly));
    // Its own folder as the working one, and no argument after it.
    EXPECT_EQ(QString::fromUtf8(mark.readAll()), QFileInfo(bin).canonicalFilePath() + "\n");
}

TEST_F(CompanionLaunch, AProgramInTheSystemFoldersIsFoundByItsNameWhenNoneIsConfigured) {
    install(bin + "/dorvik-cuisine");
    const ExternalDisplayLauncher launcher(QString(), {dir.path() + "/missing", bin});
    EXPECT_EQ(launcher.companionProgram(), QFileInfo(bin + "/dorvik-cuisine").canonicalFilePath());
    EXPECT_TRUE(await(launcher.openCuisine()));
    EXPECT_TRUE(startedIn(bin));
}

TEST_F(CompanionLaunch, AProgramAnyoneCouldHaveChangedIsNeverStarted) {
    const QString shared = dir.path() + "/shared";
    const struct {
        const char* what;
        QString configured;
        QString folder;  // where a wrong start would leave its mark
        std::function<void()> arrange;
    } cases[] = {
        {"a relative path", "bin/cuisine", bin, [&] { install(bin + "/cuisine"); }},
        {"a missing file", bin + "/absent", bin, [] {}},
        {"a folder", bin, bin, [&] { QDir().mkpath(bin); }},
        {"a file writable by others", bin + "/cuisine", bin,
         [&] {
             install(bin + "/cuisine");
             QFile::setPermissions(bin + "/cuisine", QFile::permissions(bin + "/cuisine") | QFileDevice::WriteOther);
         }},
        {"a file writable by its group", bin + "/cuisine", bin,
         [&] {
             install(bin + "/cuisine");
             QFile::setPermissions(bin + "/cuisine", QFile::permissions(bin + "/cuisine") | QFileDevice::WriteGroup);
         }},
        {"a file in a folder writable by others", shared + "/cuisine", shared,
         [&] {
             install(shared + "/cuisine");
             QFile::setPermissions(shared, QFile::permissions(shared) | QFileDevice::WriteOther | QFileDevice::ExeOther);
         }},
        {"a link in a folder writable by others to a sound program", shared + "/link", bin,
         [&] {
             install(bin + "/cuisine");
             QDir().mkpath(shared);
             QFile::link(bin + "/cuisine", shared + "/link");
             QFile::setPermissions(shared, QFile::permissions(shared) | QFileDevice::WriteOther | QFileDevice::ExeOther);
         }},
        {"a file that cannot run", bin + "/cuisine", bin,
         [&] {
             install(bin + "/cuisine");
             QFile::setPermissions(bin + "/cuisine", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
         }},
    };
    for (const auto& c : cases) {
        QDir(bin).removeRecursively();
        QDir(shared).removeRecursively();
        c.arrange();
        // The system folders hold a sound program: a refused configured path never falls back.
        install(dir.path() + "/system/dorvik-cuisine");
        const ExternalDisplayLauncher launcher(c.configured, {dir.path() + "/system"});
        EXPECT_FALSE(launcher.companionProgram()) << c.what;
        EXPECT_FALSE(await(launcher.openCuisine())) << c.what;
        EXPECT_TRUE(nothingStartedIn(c.folder, 300)) << c.what;
        EXPECT_TRUE(nothingStartedIn(dir.path() + "/system", 0)) << c.what;
    }
}

TEST_F(CompanionLaunch, NothingUnderHomeOrOnThePathIsRun) {
    const QString home = dir.path() + "/home";
    // A source project with an application bundle and a program in its build folder, and the
    // program's name on PATH: none of them is the installed companion.
    const QString build = home + "/Documents/GitHubs/dorvik_cuisine/build/macos/Build/Products/Debug";
    QDir().mkpath(build + "/Dorvik Cuisine.app");
    install(build + "/dorvik-cuisine");
    install(home + "/Documents/GitHubs/dorvik_cuisine/dorvik-cuisine");
    install(home + "/bin/dorvik-cuisine");
    const QByteArray oldHome = qgetenv("HOME"), oldPath = qgetenv("PATH");
    qputenv("HOME", home.toUtf8());
    qputenv("PATH", (home + "/bin:" + build).toUtf8() + ":" + oldPath);
    const ExternalDisplayLauncher launcher(QString(), {dir.path() + "/usr-local-bin", dir.path() + "/usr-bin"});
    const bool opened = await(launcher.openCuisine());
    qputenv("HOME", oldHome);
    qputenv("PATH", oldPath);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(nothingStartedIn(build, 300));
    EXPECT_TRUE(nothingStartedIn(home + "/bin", 0));
    EXPECT_TRUE(nothingStartedIn(home + "/Documents/GitHubs/dorvik_cuisine", 0));
}
