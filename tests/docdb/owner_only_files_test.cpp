/*
 * Makes folders, single files and a database under a temporary folder and reads their permission
 * bits back from disk. Both creation and the narrowing of what already exists with wider modes are
 * checked. The fixture fixes the umask for each test, so results do not depend on the shell that
 * started the run.
 */
#include "docdb/local_client.h"
#include "docdb/owner_only_files.h"

#include "support/file_modes.h"
#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace owner_only = docdb::owner_only;

namespace {

// The usual desktop umask, which would give 0755 / 0644 to anything created without care.
class OwnerOnlyFiles : public ::testing::Test {
protected:
    void SetUp() override { previous = ::umask(022); }
    // The umask belongs to the whole process, so tests that run later would inherit 022 without
    // this.
    void TearDown() override { ::umask(previous); }
    QString at(const QString& rel) const { return QDir(dir.path()).filePath(rel); }
    QTemporaryDir dir;
    mode_t previous = 0;
};

}  // namespace

TEST_F(OwnerOnlyFiles, FoldersAre0700_NewParentsToo_AnOldWideOneIsNarrowed) {
    ASSERT_TRUE(owner_only::makeFolder(at("a/b/c")));
    for (const char* rel : {"a", "a/b", "a/b/c"}) EXPECT_EQ(fileModeOf(at(rel)), 0700) << rel;
    ASSERT_TRUE(QDir().mkpath(at("old")));
    ::chmod(QFile::encodeName(at("old")).constData(), 0755);
    ASSERT_TRUE(owner_only::makeFolder(at("old")));
    EXPECT_EQ(fileModeOf(at("old")), 0700);
    QFile(at("file")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(owner_only::makeFolder(at("file")));  // a file in the way is no folder
}

TEST_F(OwnerOnlyFiles, FilesAre0600_CreateRefusesAnExistingOne_ReplaceKeepsTheMode) {
    ASSERT_TRUE(owner_only::createFile(at("key"), "k1"));
    EXPECT_EQ(fileModeOf(at("key")), 0600);
    EXPECT_FALSE(owner_only::createFile(at("key"), "k2"));
    ASSERT_TRUE(owner_only::replaceFile(at("key"), "k3"));
    EXPECT_EQ(fileModeOf(at("key")), 0600);
    QFile f(at("key"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "k3");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"key"});  // no temporary left
}

TEST_F(OwnerOnlyFiles, Database_FileWalAndShmAre0600_OldWideOnesNarrowed) {
    const QString file = at("data/dorvik.sqlite");
    {
        platform::SystemClock clock;
        auto db = docdb::LocalClient::open(file, clock);
        docdb::Write w;
        w.path = QStringLiteral("boutiques/b1");
        w.data = docdb::Map{{"nom", docdb::Value("Kaloum")}};
        await(db->commit({w}, docdb::newOperationId()));
        EXPECT_EQ(fileModeOf(at("data")), 0700);
        // Checked while the client is still open, because SQLite normally removes the -wal and
        // -shm files when the last connection closes.
        for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(fileModeOf(file + suffix), 0600) << suffix;
    }
    for (const char* suffix : {"", "-wal", "-shm"}) ::chmod(QFile::encodeName(file + suffix).constData(), 0644);
    // Closing may have removed the -wal, in which case this makes it anew, with 0644 under the
    // fixture's umask. Nothing makes the -shm again, so the last check leaves it out.
    QFile(file + "-wal").open(QIODevice::Append);  // a -wal left by a killed process
    ASSERT_TRUE(owner_only::prepareDatabaseFile(file));
    for (const char* suffix : {"", "-wal"}) EXPECT_EQ(fileModeOf(file + suffix), 0600) << suffix;
}
