/*
 * Checks that a data folder has one holder at a time, that a refused second start can reach that
 * holder, and that the folder is free again once the holder is destroyed.
 */
#include "platform/single_instance.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::SingleInstance;

TEST(SingleInstance, ASecondStartOnTheFolderIsRefusedAndBringsTheFirstForward) {
    QTemporaryDir dir;
    SingleInstance first(dir.path() + QStringLiteral("/data"));
    ASSERT_TRUE(first.acquire());
    EXPECT_EQ(QFileInfo(first.lockFilePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    SingleInstance second(dir.path() + QStringLiteral("/data"));
    EXPECT_FALSE(second.acquire());

    QSignalSpy activated(&first, &SingleInstance::activationRequested);
    EXPECT_TRUE(second.notifyRunning());
    // wait counts only signals that arrive while it runs, so the request must come in through the
    // event loop after notifyRunning has returned.
    EXPECT_TRUE(activated.wait(5000));
}

TEST(SingleInstance, OtherFoldersAndAReleasedLockAreFree) {
    QTemporaryDir dir;
    {
        SingleInstance a(dir.path() + QStringLiteral("/a"));
        ASSERT_TRUE(a.acquire());
        // Taken while a still holds its own folder, which shows that the lock belongs to the
        // folder and not to the program.
        SingleInstance b(dir.path() + QStringLiteral("/b"));
        EXPECT_TRUE(b.acquire());
    }
    // The first holder has gone: its folder can be taken again.
    SingleInstance again(dir.path() + QStringLiteral("/a"));
    EXPECT_TRUE(again.acquire());
}

TEST(SingleInstance, NobodyToNotifyWhenNothingRuns) {
    QTemporaryDir dir;
    SingleInstance lone(dir.path() + QStringLiteral("/idle"));
    EXPECT_FALSE(lone.notifyRunning(500));
}
