/*
 * Runs the shared storage against a real folder on disk and checks both what it returns and the
 * raw bytes it leaves. Folder gives each case a private directory whose helpers go around the
 * storage, so a write is judged by the file itself and a damaged file can be planted for a read.
 * The environment case changes variables of the whole process, which is why it holds guards that
 * put them back. The last case starts a second process and reads while that one writes, since a
 * file replaced in one step can only be shown from outside the writer.
 */
#include "platform/dorvik_shared_storage.h"

#include "docdb/json.h"
#include "errors/error.h"
#include "shared_file_writer_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using platform::DorvikSharedStorage;
using platform::SharedFileRead;
using platform::SharedJsonRead;

namespace {

// The shared folder lies two levels below the temporary directory and does not exist until put or
// a write makes it, so a case can tell whether missing parents get created.
struct Folder {
    QTemporaryDir dir;
    QString shared() const { return dir.path() + QStringLiteral("/a/b/shared"); }
    DorvikSharedStorage storage() const { return DorvikSharedStorage(shared()); }
    // Writes around the storage, so bytes the storage would not produce can be planted. A failed
    // open ends only this helper; the calling test goes on.
    void put(const QString& name, const QByteArray& bytes) const {
        QDir().mkpath(shared());
        QFile f(shared() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A missing file and an empty one both give an empty array, so compare with non-empty bytes
    // when the file must exist.
    QByteArray bytes(const QString& name) const {
        QFile f(shared() + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Puts an environment variable back as it was when the test ends.
struct EnvVar {
    QByteArray name;
    QByteArray saved;
    // qgetenv gives an empty array both for an unset variable and for one set to nothing. This
    // flag keeps the two apart, so the destructor unsets the first and sets the second.
    bool had;
    explicit EnvVar(const char* n) : name(n), saved(qgetenv(n)), had(qEnvironmentVariableIsSet(n)) {}
    ~EnvVar() {
        if (had) qputenv(name.constData(), saved);
        else qunsetenv(name.constData());
    }
};

// Gives an empty string when the step throws nothing, so comparing with a non-empty detail also
// proves that it threw. An exception of another type passes through and fails the test.
QString detailOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const dorvik::Error& e) {
        return e.detail();
    }
    return QString();
}

}  // namespace

TEST(SharedStorage, ANameNeverWrittenIsMissingAndTheFirstWriteMakesTheFolder) {
    Folder f;
    const DorvikSharedStorage s = f.storage();
    EXPECT_EQ(s.read("customer_display_live").state, SharedFileRead::State::missing);
    EXPECT_EQ(s.readJson("customer_display_live").state, SharedJsonRead::State::missing);
    // Has to come before the first write, which creates this same folder.
    EXPECT_FALSE(QDir(f.dir.path() + "/a").exists()) << "a read creates nothing";
    s.writeSync("customer_display_live", docdb::Value("hello"));
    EXPECT_TRUE(QDir(f.shared()).exists());
    const SharedFileRead r = s.read("customer_display_live");
    EXPECT_EQ(r.state, SharedFileRead::State::text);
    EXPECT_EQ(r.text, "hello");
    // Surrounding spaces of the path are dropped before the file is opened.
    EXPECT_EQ(s.read("customer_display_live \n").text, "hello");
}

TEST(SharedStorage, AValueIsStoredAsItsTextAndARewriteReplacesItWhole) {
    Folder f;
    const DorvikSharedStorage s = f.storage();
    struct Case {
        docdb::Value value;
        QByteArray stored;
    };
    // All cases go to one name in this order, so each write replaces the one before. Text is
    // stored bare, without JSON quotes, while a map becomes compact JSON with its keys in the
    // order given: b stays ahead of a. The last case puts 1 byte over 12, so any leftover tail
    // would show.
    const std::vector<Case> cases{
        {docdb::Value(qint64(0)), "0"},
        {docdb::Value(docdb::Map{{"b", 1}, {"a", "é"}}), R"({"b":1,"a":"é"})"},
        {docdb::Value("plain \"text\""), "plain \"text\""},
        {docdb::Value("x"), "x"},  // shorter than the one before: nothing of it is left
    };
    for (const Case& c : cases) {
        s.writeSync("f", c.value);
        EXPECT_EQ(f.bytes("f"), c.stored);
    }
    QCoro::waitFor(s.write("f", "async"));
    EXPECT_EQ(f.bytes("f"), "async");
    // No temporary file stays behind.
    EXPECT_EQ(QDir(f.shared()).entryList(QDir::Files | QDir::Hidden), QStringList{"f"});
}

TEST(SharedStorage, EachBadFileHasItsStateAndJsonObjectsCarryTheirVersion) {
    Folder f;
    const DorvikSharedStorage s = f.storage();
    using J = SharedJsonRead::State;
    struct Case {
        QByteArray bytes;
        SharedFileRead::State text;
        J json;
    };
    // Each row gives the state of the plain read and of the JSON read. The 2,097,152 spaces are
    // valid UTF-8, so it is their size that makes them unreadable. An empty file is good text but
    // not JSON, and version 2 is already newer than this code accepts.
    const std::vector<Case> cases{
        {QByteArray("{\"a\":\"\xff\xfe\"}"), SharedFileRead::State::unreadable, J::unreadable},
        {QByteArray(2 * 1024 * 1024, ' '), SharedFileRead::State::unreadable, J::unreadable},
        {R"({"mode":"cart","items":[{"nom":"Ri)", SharedFileRead::State::text, J::notJson},
        {"", SharedFileRead::State::text, J::notJson},
        {"[1,2]", SharedFileRead::State::text, J::notObject},
        {R"({"mode":"cart","schema_version":2})", SharedFileRead::State::text, J::newer},
        {R"({"mode":"cart","schema_version":1})", SharedFileRead::State::text, J::object},
        {R"({"mode":"cart"})", SharedFileRead::State::text, J::object},  // no version is the first
    };
    for (const Case& c : cases) {
        f.put("f", c.bytes);
        EXPECT_EQ(s.read("f").state, c.text) << c.bytes.left(40).constData();
        EXPECT_EQ(s.readJson("f").state, c.json) << c.bytes.left(40).constData();
    }
    // The caller's version 7 is dropped and the storage's own 1 is written as the last key. Had 7
    // been kept, the read below would answer newer instead of object.
    s.writeJson("f", docdb::Map{{"schema_version", 7}, {"mode", "idle"}});
    EXPECT_EQ(f.bytes("f"), R"({"mode":"idle","schema_version":1})");
    const SharedJsonRead back = s.readJson("f");
    ASSERT_EQ(back.state, J::object);
    EXPECT_EQ(back.object.value("mode").toString(), "idle");
}

TEST(SharedStorage, TheFolderIsTheOverrideElseTheDataPlaceUnderHomeAndNoHomeFails) {
    // Both guards are made before anything is changed, so the values found at the start come back
    // even when an expectation fails.
    EnvVar home("HOME"), xdg("XDG_DATA_HOME");
    const QString id = DorvikSharedStorage::bundleIdentifier();
    EXPECT_FALSE(id.isEmpty());
    qputenv("HOME", "/home/awa");
    qunsetenv("XDG_DATA_HOME");
#ifdef Q_OS_MACOS
    EXPECT_EQ(DorvikSharedStorage().sharedDirectory(), "/home/awa/Library/Application Support/" + id);
#else
    EXPECT_EQ(DorvikSharedStorage().sharedDirectory(), "/home/awa/.local/share/" + id);
    qputenv("XDG_DATA_HOME", "/data/awa");
    EXPECT_EQ(DorvikSharedStorage().sharedDirectory(), "/data/awa/" + id);
    qputenv("XDG_DATA_HOME", "relative/data");  // not a place by the rules of the variable
    EXPECT_EQ(DorvikSharedStorage().sharedDirectory(), "/home/awa/.local/share/" + id);
#endif
    // An override is taken as it stands, with no bundle identifier added.
    EXPECT_EQ(DorvikSharedStorage("/srv/shared").sharedDirectory(), "/srv/shared");

    qunsetenv("HOME");
    // Building the storage without HOME does not throw; the error comes with each use. This line
    // stands outside detailOf and relies on that.
    const DorvikSharedStorage none;
    EXPECT_EQ(detailOf([&] { none.read("f"); }), "HOME not set");
    EXPECT_EQ(detailOf([&] { none.writeSync("f", docdb::Value(1)); }), "HOME not set");
    EXPECT_EQ(detailOf([&] { none.readJson("f"); }), "HOME not set");
    Folder f;
    EXPECT_EQ(f.storage().read("f").state, SharedFileRead::State::missing) << "an override needs no HOME";
}

TEST(SharedStorage, AReaderRacingAnotherProcessesWritesNeverSeesAPartialText) {
    Folder f;
    const DorvikSharedStorage s = f.storage();
    QProcess writer;
    ASSERT_TRUE(startSharedFileWriter(writer, f.shared(), {"race", "customer_display_live", "10000"}));
    int reads = 0, partial = 0, objects = 0;
    while (writer.state() != QProcess::NotRunning) {
        const SharedJsonRead r = s.readJson("customer_display_live");
        ++reads;
        // A missing file is no failure, as the first reads may come before the writer's first
        // file. Any other state than object or missing means that a read met a half-written or
        // damaged text.
        if (r.state == SharedJsonRead::State::object) ++objects;
        else if (r.state != SharedJsonRead::State::missing) {
            ++partial;
            ADD_FAILURE() << "state " << int(r.state) << ": " << r.text.left(60).toStdString();
        }
        // Lets QProcess notice the writer's exit without an event loop. Without this call the
        // state would stay at running and the loop would not end.
        writer.waitForFinished(0);
    }
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().constData();
    EXPECT_EQ(partial, 0) << "of " << reads << " reads";
    // Without a single object read, a run that saw nothing but a missing file would pass and prove
    // nothing.
    EXPECT_GT(objects, 0);
    EXPECT_EQ(QDir(f.shared()).entryList(QDir::Files | QDir::Hidden), QStringList{"customer_display_live"});
}
