/*
 * Checks that a startup failure's message carries its step, its file and the underlying error, and
 * that the window showing it reports the exit code only once it is closed.
 */
#include "app/startup_failure.h"

#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

TEST(StartupFailure, SaysWhatIsWrongAndWhereTheFileIs) {
    struct Case {
        StartupFailure::Step step;
        QString file;
        const char* says;
    };
    const std::vector<Case> cases = {
        {StartupFailure::Step::LocalStore, "/home/awa/Documents/Dorvik/dorvik_store.sqlite", "réglages locaux"},
        {StartupFailure::Step::Database, "/home/awa/.local/share/Dorvik/dorvik.sqlite", "base de données"},
        {StartupFailure::Step::Services, QString(), "service"},
    };
    for (const auto& c : cases) {
        const StartupFailure f = describeStartupFailure(c.step, c.file, "file is not a database");
        EXPECT_TRUE(f.message.contains(QString::fromUtf8(c.says))) << f.message.toStdString();
        EXPECT_TRUE(f.message.contains("file is not a database"));
        // Services has no file, so its message must drop the file line altogether instead of
        // showing an empty path.
        if (!c.file.isEmpty()) EXPECT_TRUE(f.message.contains(c.file)) << f.message.toStdString();
        else EXPECT_FALSE(f.message.contains("Fichier"));
        EXPECT_NE(f.exitCode, 0);
        EXPECT_FALSE(f.title.isEmpty());
    }
}

TEST(StartupFailure, WindowShowsTheMessage_ClosingItExitsWithTheFailureCode) {
    const StartupFailure f = describeStartupFailure(StartupFailure::Step::Database, "/data/dorvik.sqlite", "damaged");
    int exitedWith = -1;
    showStartupFailure(f, [&](int code) { exitedWith = code; });
    QMessageBox* box = nullptr;
    // The box is looked up by object name among the visible top-level widgets, since the test
    // holds no pointer to it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "startupFailure" && w->isVisible()) box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), f.message);
    EXPECT_EQ(exitedWith, -1);  // nothing ends while the window is up
    box->close();
    EXPECT_EQ(exitedWith, f.exitCode);
    // The setting is application-wide, so it is put back to Qt's default for the tests that
    // follow.
    QApplication::setQuitOnLastWindowClosed(true);
}
