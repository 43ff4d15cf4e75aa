/*
 * Runs DorvikKeyValueStore on real files in a temporary folder: first opening, damaged files,
 * folder permissions and a restart. Its state and its directory override are static, so the
 * fixture resets both around each test. init then opens the fixture's own KeyValueStore, which the
 * tests inspect directly.
 */
#include "foundation/dorvik_key_value_store.h"
#include "clock/clock.h"
#include "platform/key_value_store.h"
#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class DorvikStore : public ::testing::Test {
protected:
    void SetUp() override {
        // None of these parent folders exists, so init has to create the whole chain, and a test
        // that plants files first must call mkpath itself.
        folder = QDir(tmp.path()).filePath("missing/parents/Dorvik");
        DorvikKeyValueStore::resetForTests(store);
        DorvikKeyValueStore::setStorageDirectoryOverride(folder);
    }
    void TearDown() override {
        DorvikKeyValueStore::resetForTests(store);
        DorvikKeyValueStore::setStorageDirectoryOverride(QString());
    }
    QString file(const QString& name) const { return QDir(folder).filePath(name); }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        // A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Declared first so that it is destroyed last, after the store that uses files inside it.
    QTemporaryDir tmp;
    QString folder;
    platform::SystemClock clock;
    platform::KeyValueStore store{clock};
};

TEST_F(DorvikStore, InitTwice_OpensOnce_AndCreatesAMissingFolder) {
    await(DorvikKeyValueStore::init(store, clock));
    await(DorvikKeyValueStore::init(store, clock));
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(DorvikKeyValueStore::isInitialized());
    EXPECT_EQ(DorvikKeyValueStore::openCount(), 1);
    EXPECT_EQ(store.folder(), folder);
}

TEST_F(DorvikStore, CorruptDataAndBackup_BothKeptAsideAndTheStoreOpensEmpty) {
    QDir().mkpath(folder);
    write(file(platform::KeyValueStore::dataFileName()), "\x01garbage");
    write(file(platform::KeyValueStore::backupFileName()), "older garbage");
    await(DorvikKeyValueStore::init(store, clock));
    EXPECT_TRUE(store.isOpen());
    EXPECT_TRUE(store.keys().isEmpty());
    EXPECT_FALSE(store.hasData("user"));
    const QStringList aside = QDir(folder).entryList({"*.damaged-*"}, QDir::Files);
    // The wildcard above matches both files. The anchored patterns tell them apart, since
    // ".damaged-" must directly follow ".sqlite" here and ".bak" in the next one.
    EXPECT_EQ(aside.filter(QRegularExpression("^dorvik_store\\.sqlite\\.damaged-[0-9-]+$")).size(), 1) << aside.join(",").toStdString();
    EXPECT_EQ(aside.filter(QRegularExpression("^dorvik_store\\.sqlite\\.bak\\.damaged-[0-9-]+$")).size(), 1) << aside.join(",").toStdString();
}

TEST_F(DorvikStore, DocumentsFolderIsOwnerOnly) {
    await(DorvikKeyValueStore::init(store, clock));
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());
}

TEST_F(DorvikStore, KeptDataSurvivesARestart) {
    await(DorvikKeyValueStore::init(store, clock));
    store.write("connected", docdb::Value(true));
    // Puts the value on disk before the reset, so that the second init has to read it back from
    // there.
    store.flush();
    DorvikKeyValueStore::resetForTests(store);
    await(DorvikKeyValueStore::init(store, clock));
    EXPECT_TRUE(store.hasData("connected"));
}

TEST_F(DorvikStore, DefaultFolder_IsTheDocumentsFolderWithTheAppSubfolder) {
    DorvikKeyValueStore::setStorageDirectoryOverride(QString());
    const QString path = await(DorvikKeyValueStore::storageDirectoryPath());
    // Only the ending is compared, as the start depends on the account running the test.
    EXPECT_TRUE(path.endsWith("/" + DorvikKeyValueStore::kSubfolder));
}
