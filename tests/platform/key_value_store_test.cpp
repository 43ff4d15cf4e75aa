/*
 * Checks persistence from three sides: the codec that turns entries into bytes and back, the store
 * working through its data file and backup, and opening over damaged, missing or earlier files.
 * The fixture gives each test its own temporary folder and one store, which tests close and open
 * again to show that a value came from disk. A write is visible in memory at once but reaches the
 * file through flush or a turn of the event loop, so tests flush before they reopen. Saves are
 * counted with savesOf on the data file, which shows whether and how often writes were committed.
 */
#include "clock/clock.h"
#include "platform/key_value_codec.h"
#include "platform/key_value_file.h"
#include "platform/key_value_store.h"
#include "support/file_modes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <sqlite3.h>

using docdb::Map;
using docdb::Value;

namespace {
// A file that can't be opened reads as empty, so a comparison with empty bytes can't tell a
// missing file from an empty one.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeBytes(const QString& path, const QByteArray& b) {
    QFile f(path);
    // A failed ASSERT leaves only this helper: the calling test records the failure and runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}

// Warnings of the store, as the log shows them.
QStringList& logged() {
    // One list for the whole process, so a test has to clear it before it records.
    static QStringList lines;
    return lines;
}
// Qt takes a plain function pointer as message handler, which can't carry a list of its own; the
// lines go to the shared one instead.
void keepLog(QtMsgType, const QMessageLogContext&, const QString& msg) { logged() << msg; }
}  // namespace

class KeyValueStoreTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT in the test body too, so the store is closed before the folder is
    // deleted.
    void TearDown() override { store().close(); }
    platform::KeyValueStore& store() { return store_; }
    QString dataPath() const { return QDir(dir.path()).filePath(platform::KeyValueStore::dataFileName()); }
    QString backupPath() const { return QDir(dir.path()).filePath(platform::KeyValueStore::backupFileName()); }
    void reopen() {
        // Closing drops a save that is still queued. Call flush first when the last writes must be
        // there after the reopening.
        store().close();
        store().open(dir.path());
    }
    // The files of the folder whose name starts with prefix (not the -wal / -shm beside them).
    QStringList filesStartingWith(const QString& prefix) const {
        QStringList out;
        // The filter is a wildcard pattern, so a prefix such as ".damaged-" after the file name
        // matches whatever follows it.
        for (const QString& f : QDir(dir.path()).entryList({prefix + "*"}, QDir::Files, QDir::Name))
            if (!f.endsWith("-wal") && !f.endsWith("-shm")) out << f;
        return out;
    }
    // A store with k=1 in its data file and its backup, closed.
    void makeStoreWithBackup() {
        store().open(dir.path());
        store().write("k", Value(1));
        store().write("cart", Value(Map{{"p1", 2}}));
        store().flush();
        reopen();  // the backup catches up at open
        store().close();
        // Equal save counts show that the backup holds the last save and not an older state, so a
        // test may expect both values from it.
        ASSERT_EQ(platform::kvfile::savesOf(backupPath()), platform::kvfile::savesOf(dataPath()));
    }
    // Members are destroyed in reverse order: the store goes before the clock it was built with,
    // and the folder is deleted last. Keep this order when adding members.
    QTemporaryDir dir;
    platform::SystemClock clock_;
    platform::KeyValueStore store_{clock_};
};

TEST(KeyValueCodec, KindsAndOrderSurviveARoundTrip) {
    // Neither level has its keys in alphabetical order, so a codec that sorted them would be
    // caught. The values 1 and 1.0 sit side by side to show that integer and real stay apart.
    const Map nested{{"z", 1}, {"a", 1.0}, {"m", Value(Map{{"b", true}, {"a", Value()}})}};
    // 5.0 has no fraction and would turn into an integer if its kind were not kept. The bytes need
    // their explicit length of 2, because the first one is zero and would end a C string.
    const platform::kvcodec::Entries entries = {
        {"int", Value(qint64(9007199254740993))},  // beyond a double's exact range
        {"real", Value(5.0)},
        {"text", Value("Riz 25 kg")},
        {"list", Value(docdb::Array{Value(1), Value("x"), Value(nested)})},
        {"map", Value(nested)},
        {"ts", Value(docdb::Timestamp{-12, 345678901})},
        {"bytes", Value(QByteArray("\x00\xff", 2))},
        {"ref", Value::reference("produits/p1")},
        {"null", Value()},
    };
    const auto back = platform::kvcodec::decode(platform::kvcodec::encode(entries));
    // Fatal, because the loop below indexes the decoded entries by the positions of the originals.
    ASSERT_EQ(back.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(back[i].first, entries[i].first);
        // The kind is compared by itself, so 5.0 coming back as the integer 5 fails here whatever
        // equality makes of the two.
        EXPECT_EQ(back[i].second.type(), entries[i].second.type()) << i;
        EXPECT_EQ(back[i].second, entries[i].second) << i;
    }
    EXPECT_EQ(back[4].second.toMap().keys(), (QStringList{"z", "a", "m"}));
    EXPECT_TRUE(back[1].second.isDouble());
}

TEST(KeyValueCodec, NonFiniteRealsSurvive) {
    // JSON has no number for NaN or infinity, so these two must travel in some other form.
    const auto back = platform::kvcodec::decode(platform::kvcodec::encode(
        {{"nan", Value(std::numeric_limits<double>::quiet_NaN())}, {"inf", Value(-std::numeric_limits<double>::infinity())}}));
    // NaN is unequal even to itself, so EXPECT_EQ would fail on a correct result.
    EXPECT_TRUE(std::isnan(back[0].second.toDouble()));
    EXPECT_EQ(back[1].second.toDouble(), -std::numeric_limits<double>::infinity());
}

TEST(KeyValueCodec, ForeignOrDamagedBytesAreRefused) {
    // In turn: cut-off JSON, an array in place of the object, another format name, a value tagged
    // i whose text is 1.5, and a bare 12 where the entry before it has a pair. The last two have a
    // correct header, so the entries themselves must be checked.
    for (const QByteArray& bad : {QByteArray("{"), QByteArray("[]"), QByteArray(R"({"format":"other"})"),
                                  QByteArray(R"({"format":"dorvik-kv","version":1,"entries":[["k",["i","1.5"]]]})"),
                                  QByteArray(R"({"format":"dorvik-kv","version":1,"entries":[["k",12]]})")})
        EXPECT_THROW(platform::kvcodec::decode(bad), std::runtime_error) << bad.constData();
}

TEST_F(KeyValueStoreTest, WritesAreVisibleAtOnceAndSavedTogetherAfterTheEventLoopTurns) {
    store().open(dir.path());
    // Opening may count saves of its own, so the test compares with this number and not with zero.
    const int before = platform::kvfile::savesOf(dataPath());
    store().write("caisse", Value(true));
    store().write("caisse_initial", Value(qint64(150000)));
    EXPECT_EQ(store().read("caisse"), Value(true));
    EXPECT_EQ(platform::kvfile::savesOf(dataPath()), before);  // one coalesced save, after this turn
    QCoreApplication::processEvents();
    // Two writes in one turn raise the count by one, not by two.
    EXPECT_EQ(platform::kvfile::savesOf(dataPath()), before + 1);
    reopen();
    EXPECT_EQ(store().read("caisse_initial"), Value(qint64(150000)));
    EXPECT_TRUE(store().read("caisse_initial").isInt());
}

TEST_F(KeyValueStoreTest, HasData_IsPresentAndNotNull) {
    store().open(dir.path());
    // A null is still a stored key: hasData denies it, yet "a" is the one key left after the
    // reopening at the end.
    store().write("a", Value());
    store().write("b", Value(""));
    EXPECT_FALSE(store().hasData("a"));
    EXPECT_FALSE(store().hasData("never"));
    EXPECT_TRUE(store().hasData("b"));
    store().remove("b");
    EXPECT_FALSE(store().hasData("b"));
    EXPECT_FALSE(store().keys().contains("b"));
    store().flush();
    reopen();
    EXPECT_EQ(store().keys(), QStringList{"a"});
}

TEST_F(KeyValueStoreTest, KeysKeepTheirOrder_ARewriteKeepsItsPlace_AReAddedKeyGoesLast) {
    store().open(dir.path());
    for (const char* k : {"z", "a", "m", "b"}) store().write(k, Value(k));
    store().flush();
    // From z, a, m, b: rewriting a leaves it second, while removing and adding m moves it behind
    // b, giving z, a, b, m. The removal and the new write fall into the same save, so the file
    // must take over the new place of a key it already held.
    store().write("a", Value(2));
    store().remove("m");
    store().write("m", Value(3));
    store().flush();
    const QStringList expected{"z", "a", "b", "m"};
    EXPECT_EQ(store().keys(), expected);
    reopen();
    EXPECT_EQ(store().keys(), expected);
    EXPECT_EQ(store().read("a"), Value(2));
}

TEST_F(KeyValueStoreTest, ASaveWritesOnlyTheChangedKey_NotTheLargeValueBesideIt) {
    store().open(dir.path());
    store().write("produits", Value(QString(4 * 1024 * 1024, QLatin1Char('p'))));
    store().flush();
    reopen();  // the large value now sits in the data file itself
    const QString wal = dataPath() + "-wal";
    // QFileInfo gives size 0 for a missing file, so the baseline holds whether or not a -wal file
    // exists at this point.
    const qint64 walBefore = QFileInfo(wal).size();
    store().write("panier", Value(Map{{"p1", 2}}));
    store().flush();
    // Writing the large value again would add at least its 4 MiB to the log; 64 KiB leaves ample
    // room for the small map.
    EXPECT_LT(QFileInfo(wal).size() - walBefore, 64 * 1024);
    EXPECT_EQ(store().read("produits").toString().size(), 4 * 1024 * 1024);
}

// The statements of a save are kept from one save to the next: each save still writes its
// keys, its removals and its count, and the file closes and reopens with the last of them.
TEST_F(KeyValueStoreTest, SavesInARowEachWriteTheirKeysAndAreCounted) {
    store().open(dir.path());
    // Anything still pending from the open is saved before the baseline is taken, so the five
    // rounds are counted alone.
    store().flush();
    const int first = platform::kvfile::savesOf(dataPath());
    for (int i = 1; i <= 5; ++i) {
        store().write("n", Value(i));
        store().write(QStringLiteral("k%1").arg(i), Value(QStringLiteral("v%1").arg(i)));
        // Each round removes the key of the round before: round 3 writes k3 and removes k2. After
        // round 5 only n and k5 remain.
        if (i > 1) store().remove(QStringLiteral("k%1").arg(i - 1));
        store().flush();
    }
    EXPECT_EQ(platform::kvfile::savesOf(dataPath()), first + 5);
    reopen();
    EXPECT_EQ(store().read("n"), Value(5));
    EXPECT_EQ(store().keys(), (QStringList{"n", "k5"}));
    store().write("n", Value(6));
    store().flush();
    reopen();
    EXPECT_EQ(store().read("n"), Value(6));
}

TEST_F(KeyValueStoreTest, UnreadableDataFile_BackupLoaded_DamagedFileKeptAside_Logged) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray foreignDb;
    {
        QTemporaryDir other;
        const QString path = QDir(other.path()).filePath("other.sqlite");
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
        // Closed before the file is read, so that its bytes are the complete database.
        sqlite3_close(db);
        // Read inside the block, because the temporary folder is deleted where the block ends.
        foreignDb = fileBytes(path);
    }
    const std::vector<Case> cases = {
        {"garbage", QByteArray("not a database at all")},
        {"empty file", QByteArray()},
        {"another program's database", foreignDb},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty folder at the same path, so a file kept aside by the case
        // before can't be counted in this one.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        makeStoreWithBackup();
        const QByteArray backupBytes = fileBytes(backupPath());
        // The helper has closed the store, so the bytes are replaced while nothing holds the file
        // open.
        writeBytes(dataPath(), c.bytes);
        logged().clear();
        // The handler is in place for the open alone: it records what opening logs, and the checks
        // below print through the previous one again.
        const auto previous = qInstallMessageHandler(keepLog);
        store().open(dir.path());
        qInstallMessageHandler(previous);
        EXPECT_EQ(store().read("k"), Value(1)) << c.name;
        EXPECT_EQ(store().read("cart").toMap(), (Map{{"p1", 2}})) << c.name;
        const QStringList aside = filesStartingWith(platform::KeyValueStore::dataFileName() + ".damaged-");
        // Fatal, because aside[0] is read next.
        ASSERT_EQ(aside.size(), 1) << c.name;
        EXPECT_EQ(fileBytes(QDir(dir.path()).filePath(aside[0])), c.bytes) << c.name;
        EXPECT_EQ(fileBytes(backupPath()), backupBytes) << c.name;  // the intact backup stays
        EXPECT_TRUE(logged().join("\n").contains(aside[0])) << c.name << ": " << logged().join("\n").toStdString();
        store().write("after", Value(true));  // the restored store takes writes again
        store().flush();
        reopen();
        EXPECT_TRUE(store().hasData("after")) << c.name;
        // The next case deletes the folder, so the store must have let go of its files by then.
        store().close();
    }
}

TEST_F(KeyValueStoreTest, DataFileMissing_BackupLoaded) {
    makeStoreWithBackup();
    // With the data file gone, the value can only come from the backup.
    QFile::remove(dataPath());
    store().open(dir.path());
    EXPECT_EQ(store().read("k"), Value(1));
}

TEST_F(KeyValueStoreTest, BothFilesUnreadable_OpensEmpty_BothKeptAside) {
    // The hex escape stops at g, which is no hex digit, so this is the byte 1 followed by the word
    // garbage.
    writeBytes(dataPath(), "\x01garbage");
    writeBytes(backupPath(), "older garbage");
    store().open(dir.path());
    EXPECT_TRUE(store().keys().isEmpty());
    EXPECT_EQ(filesStartingWith(platform::KeyValueStore::dataFileName() + ".damaged-").size(), 1);
    EXPECT_EQ(filesStartingWith(platform::KeyValueStore::backupFileName() + ".damaged-").size(), 1);
    EXPECT_TRUE(QFile::exists(backupPath()));  // a fresh backup of the fresh store
}

TEST_F(KeyValueStoreTest, EarlierJsonFile_TakenOverWithOrderAndKinds_ThenKeptAsMigrated) {
    const platform::kvcodec::Entries entries = {
        {"user", Value(R"({"id":"u1"})")},
        {"caisse_initial", Value(qint64(9007199254740993))},
        {"favoris", Value(Map{{"z", 1}, {"a", 2.5}})},
    };
    // The earlier file has the codec's own format, so encode can produce it here.
    writeBytes(QDir(dir.path()).filePath("dorvik_store.json"), platform::kvcodec::encode(entries));
    store().open(dir.path());
    EXPECT_EQ(store().keys(), (QStringList{"user", "caisse_initial", "favoris"}));
    EXPECT_EQ(store().read("caisse_initial"), Value(qint64(9007199254740993)));
    EXPECT_EQ(store().read("favoris").toMap().keys(), (QStringList{"z", "a"}));
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("dorvik_store.json")));
    EXPECT_EQ(filesStartingWith("dorvik_store.json.migrated-").size(), 1);
    // The new value differs from the one in the JSON file, so taking that file over a second time
    // would show as the old user record.
    store().write("user", Value("changed"));
    store().flush();
    reopen();  // taken over once: the new file wins from now on
    EXPECT_EQ(store().read("user"), Value("changed"));
}

TEST_F(KeyValueStoreTest, EarlierJsonFileDamaged_ItsBackupTakenOver) {
    // An empty file is not valid JSON, so it counts as damaged and is kept aside while 7 comes
    // from the .bak file.
    writeBytes(QDir(dir.path()).filePath("dorvik_store.json"), QByteArray());
    writeBytes(QDir(dir.path()).filePath("dorvik_store.json.bak"), platform::kvcodec::encode({{"k", Value(7)}}));
    store().open(dir.path());
    EXPECT_EQ(store().read("k"), Value(7));
    EXPECT_EQ(filesStartingWith("dorvik_store.json.damaged-").size(), 1);
}

TEST_F(KeyValueStoreTest, Close_DropsAQueuedSave) {
    store().open(dir.path());
    store().write("k", Value(1));
    store().flush();
    const int saves = platform::kvfile::savesOf(dataPath());
    store().write("k", Value(2));
    store().close();
    // Gives a save that had survived the close its chance to run; the unchanged count shows that
    // none did.
    QCoreApplication::processEvents();
    EXPECT_EQ(platform::kvfile::savesOf(dataPath()), saves);
}

TEST_F(KeyValueStoreTest, DataAndBackupFilesAreOwnerOnly) {
    // Under this mask an ordinary new file may be readable by group and others, so mode 0600 must
    // come from the store and not from the environment. The mask belongs to the whole process and
    // is put back before the checks.
    const mode_t previous = ::umask(022);
    store().open(dir.path());
    store().write("k", Value(1));
    store().flush();
    reopen();
    ::umask(previous);
    // No name filter here, so any -wal and -shm files present are held to the same mode.
    for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
        EXPECT_EQ(fileModeOf(QDir(dir.path()).filePath(f)), 0600) << f.toStdString();
    EXPECT_TRUE(QFile::exists(backupPath()));
}
