#include "foundation/dorvik_key_value_store.h"
#include "platform/key_value_store.h"
#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class DorvikStore : public ::testing::Test {
protected:
    void SetUp() override {
        folder = QDir(tmp.path()).filePath("missing/parents/Dorvik");
        DorvikKeyValueStore::resetForTests();
        DorvikKeyValueStore::setStorageDirectoryOverride(folder);
    }
    void TearDown() override {
        DorvikKeyValueStore::resetForTests();
        DorvikKeyValueStore::setStorageDirectoryOverride(QString());
    }
    QString file(const QString& name) const { return QDir(folder).filePath(name); }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir tmp;
    QString folder;
};

TEST_F(DorvikStore, InitTwice_OpensOnce_AndCreatesAMissingFolder) {
    await(DorvikKeyValueStore::init());
    await(DorvikKeyValueStore::init());
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(DorvikKeyValueStore::isInitialized());
    EXPECT_EQ(DorvikKeyValueStore::openCount(), 1);
    EXPECT_EQ(platform::KeyValueStore::instance().folder(), folder);
}

TEST_F(DorvikStore, CorruptDataFile_BothFilesDeletedAndTheStoreOpensEmpty) {
    QDir().mkpath(folder);
    write(file(platform::KeyValueStore::dataFileName()), "\x01garbage");
    write(file(platform::KeyValueStore::backupFileName()), "older garbage");
    await(DorvikKeyValueStore::init());
    auto& store = platform::KeyValueStore::instance();
    EXPECT_TRUE(store.isOpen());
    EXPECT_TRUE(store.keys().isEmpty());
    EXPECT_FALSE(store.hasData("user"));
    EXPECT_FALSE(QFile::exists(file(platform::KeyValueStore::dataFileName())));
    EXPECT_FALSE(QFile::exists(file(platform::KeyValueStore::backupFileName())));
}

TEST_F(DorvikStore, KeptDataSurvivesARestart) {
    await(DorvikKeyValueStore::init());
    platform::KeyValueStore::instance().write("connected", docdb::Value(true));
    platform::KeyValueStore::instance().flush();
    DorvikKeyValueStore::resetForTests();
    await(DorvikKeyValueStore::init());
    EXPECT_TRUE(platform::KeyValueStore::instance().hasData("connected"));
}

TEST_F(DorvikStore, DefaultFolder_IsTheDocumentsFolderWithTheAppSubfolder) {
    DorvikKeyValueStore::setStorageDirectoryOverride(QString());
    const QString path = await(DorvikKeyValueStore::storageDirectoryPath());
    EXPECT_TRUE(path.endsWith("/" + DorvikKeyValueStore::kSubfolder));
}
