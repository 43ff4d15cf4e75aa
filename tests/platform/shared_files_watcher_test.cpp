/*
 * Checks that the watcher reports the name of a changed file through its changed signal, whether
 * another process, the storage in this process or a plain in-place write changed it. Each test
 * sets up the watcher and the spy before the write that counts, then lets the spy's wait run the
 * event loop until a notice arrives. Names are compared as whole lists where a duplicate or a
 * stray temporary file must fail the test.
 */
#include "platform/shared_files_watcher.h"

#include "clock/clock.h"
#include "platform/dorvik_shared_storage.h"
#include "shared_file_writer_process.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList names(const QSignalSpy& spy) {
    QStringList out;
    for (const QList<QVariant>& args : spy) out << args.at(0).toString();
    return out;
}

}  // namespace

TEST(SharedFilesWatcher, AWriteOfAnotherProcessIsToldWithin200Ms) {
    QTemporaryDir dir;
    platform::SystemClock clock;
    platform::DorvikSharedStorage(dir.path()).writeSync("customer_display_screen", docdb::Value("{}"));
    platform::SharedFilesWatcher watcher(dir.path(), clock);
    QSignalSpy spy(&watcher, &platform::SharedFilesWatcher::changed);
    qint64 toldAt = 0;
    QObject::connect(&watcher, &platform::SharedFilesWatcher::changed, [&] {
        // Keeps the time of the first notice only, so a later one can't stretch the measured
        // delay.
        if (!toldAt) toldAt = QDateTime::currentMSecsSinceEpoch();
    });
    QProcess writer;
    ASSERT_TRUE(startSharedFileWriter(writer, dir.path(), {"once", "customer_display_live", "{\"mode\":\"idle\"}"}));
    ASSERT_TRUE(spy.wait(5000));
    // The writer may have ended during the wait above, and waitForFinished returns false for a
    // process that no longer runs; hence the state is asked first.
    ASSERT_TRUE(writer.state() == QProcess::NotRunning || writer.waitForFinished(5000));
    const qint64 writtenAt = writer.readAllStandardOutput().trimmed().toLongLong();
    ASSERT_GT(writtenAt, 0);
    // Both times are wall-clock milliseconds of the same machine, taken in two processes.
    EXPECT_LT(toldAt - writtenAt, 200);
    EXPECT_EQ(names(spy), QStringList{"customer_display_live"}) << "one notice for the rename, its temporary file unseen";
}

TEST(SharedFilesWatcher, ABurstIsOneNoticePerNameAndAnInPlaceWriteIsSeenToo) {
    QTemporaryDir dir;
    platform::SystemClock clock;
    const platform::DorvikSharedStorage storage(dir.path());
    storage.writeSync("kitchen_display_state", docdb::Value("{}"));
    platform::SharedFilesWatcher watcher(dir.path(), clock);
    QSignalSpy spy(&watcher, &platform::SharedFilesWatcher::changed);
    for (int i = 0; i < 5; ++i) storage.writeSync("customer_display_live", docdb::Value(i));
    // Tells the watcher directly of a name the folder already shows as changed; the two routes
    // together must still give one notice.
    watcher.notifyWritten("customer_display_live");
    ASSERT_TRUE(spy.wait(2000));
    QTest::qWait(200);  // let any late notice of the burst come out
    EXPECT_EQ(names(spy), QStringList{"customer_display_live"});

    spy.clear();
    // A companion application truncating and writing in place.
    QFile f(dir.path() + "/kitchen_display_state");
    // Unlike a write followed by a rename, this changes the existing file itself and leaves the
    // folder's list of names as it was.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("{\"tickets\":[]}");
    f.close();
    ASSERT_TRUE(spy.wait(2000));
    QTest::qWait(200);
    EXPECT_EQ(names(spy), QStringList{"kitchen_display_state"});
}

TEST(SharedFilesWatcher, AFolderMadeLaterIsWatchedOnceItExists) {
    QTemporaryDir dir;
    platform::SystemClock clock;
    const QString folder = dir.path() + "/later";
    platform::SharedFilesWatcher watcher(folder, clock);
    QSignalSpy spy(&watcher, &platform::SharedFilesWatcher::changed);
    // The folder doesn't exist when the watcher is built, so the first write has to be noticed
    // along with the folder's appearance.
    platform::DorvikSharedStorage(folder).writeSync("customer_display_live", docdb::Value("{}"));
    ASSERT_TRUE(spy.wait(3000));
    EXPECT_EQ(names(spy).first(), "customer_display_live");
}
